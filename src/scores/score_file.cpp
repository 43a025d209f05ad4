#include "scores/score_file.hpp"

#include <fstream>
#include <system_error>

#include "facts/integer_text.hpp"
#include "files/disk.hpp"
#include "files/path_text.hpp"
#include "files/replacement.hpp"

namespace poprange {

namespace fs = std::filesystem;

namespace {

constexpr int kFields = 2 * static_cast<int>(kTableRows);  // a name and a score a row

// The old game read any byte into a name, a tab or an escape too, and the
// text screen shows it; a zero byte is in no text file, so a file that holds
// one is some other file that a save must not replace.
bool NotText(unsigned char c) { return c == 0; }

// Takes the fields of the table one after the other, counting lines as it
// goes so that an error can say where it is.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

  const std::optional<TableTextError>& Error() const { return error_; }

  bool ReadName(std::string& out) {
    SkipBlanks();
    if (AtEnd()) return Short();
    if (Peek() == '"') {
      ++pos_;
      const std::size_t start = pos_;
      if (!ScanUntil([this] { return Peek() == '"' || AtLineEnd(); })) return false;
      out.assign(bytes_.substr(start, pos_ - start));
      if (!AtEnd() && Peek() == '"') {
        ++pos_;
        // Stray text between the closing quote and the separator is dropped.
        if (!ScanUntil([this] { return Peek() == ',' || AtLineEnd(); })) return false;
      }
    } else {
      const std::size_t start = pos_;
      if (!ScanUntil([this] { return Peek() == ',' || AtLineEnd(); })) return false;
      std::size_t end = pos_;
      while (end > start && bytes_[end - 1] == ' ') --end;
      out.assign(bytes_.substr(start, end - start));
    }
    ConsumeSeparator();
    ++fields_;
    return true;
  }

  bool ReadInteger(int16_t& out) {
    SkipBlanks();
    if (AtEnd()) return Short();
    const std::size_t start = pos_;
    if (!ScanUntil([this] { return Peek() == ' ' || Peek() == ',' || AtLineEnd(); })) return false;
    std::string_view text = bytes_.substr(start, pos_ - start);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
      negative = text.front() == '-';
      text.remove_prefix(1);
    }
    // Like the old reader, a field that is no number reads as its leading
    // digits, or 0: a table read out of step (a name with a comma saved
    // without quotes) still plays, and is saved in step afterwards.
    long value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') break;
      if (value <= 32768) value = value * 10 + (c - '0');  // stops once out of range
    }
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return Fail("holds a score outside -32768 to 32767");
    out = static_cast<int16_t>(value);
    SkipBlanks();
    ConsumeSeparator();
    ++fields_;
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  char Peek() const { return bytes_[pos_]; }
  bool AtLineEnd() const { return Peek() == '\r' || Peek() == '\n'; }

  void SkipBlanks() {
    while (!AtEnd() && Peek() == ' ') ++pos_;
  }

  // Moves on until stop() holds or the bytes end; a zero byte on the way
  // means this is not a text file.
  template <typename Stop>
  bool ScanUntil(Stop stop) {
    while (!AtEnd() && !stop()) {
      if (NotText(static_cast<unsigned char>(Peek()))) return Fail("holds a byte that is not text");
      ++pos_;
    }
    return true;
  }

  // One comma, or one line end (CR LF, LF or a lone CR).
  void ConsumeSeparator() {
    if (AtEnd()) return;
    if (Peek() == ',') {
      ++pos_;
    } else if (Peek() == '\r') {
      ++pos_;
      if (!AtEnd() && Peek() == '\n') ++pos_;
      ++line_;
    } else if (Peek() == '\n') {
      ++pos_;
      ++line_;
    }
  }

  bool Fail(const std::string& what) {
    error_ = TableTextError{line_, "line " + std::to_string(line_) + " " + what};
    return false;
  }

  bool Short() {
    // The last line that has anything on it.
    const bool endsWithLineEnd = !bytes_.empty() && (bytes_.back() == '\n' || bytes_.back() == '\r');
    const int last = endsWithLineEnd ? line_ - 1 : line_;
    error_ = TableTextError{last, "it ends after line " + std::to_string(last) + ", holding only " +
                                      std::to_string(fields_) + " of the 20 names and scores"};
    return false;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int fields_ = 0;
  std::optional<TableTextError> error_;
};

bool NeedsQuotes(std::string_view name) {
  if (name.empty()) return false;
  return name.find(',') != std::string::npos || name.front() == ' ' || name.back() == ' ' || name.front() == '"';
}

std::string ReadProblem(const fs::path& file, const std::string& problem) {
  return "The file " + PathText(file) + " cannot be read: " + problem + ".";
}

std::string WriteProblem(const fs::path& file, const std::string& problem) {
  return "The file " + PathText(file) + " cannot be written: " + problem + ".";
}

}  // namespace

bool TableIsReadOnly(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((status.permissions() & write) == fs::perms::none) return true;
  // Appending nothing changes nothing, but shows whether this user may write.
  const std::ofstream probe = OpenToAppend(file);
  return !probe;
}

HighScoreTable DefaultScoreTable() {
  HighScoreTable table;
  table.highNames.fill("XXXXXXXX");
  table.highScores.fill(0);
  return table;
}

TableParse ParseScoreTable(std::string_view bytes) {
  TableParse parse;
  FieldReader reader(bytes);
  for (std::size_t k = 0; k < kFields / 2; ++k) {
    if (!reader.ReadName(parse.table.highNames[k]) || !reader.ReadInteger(parse.table.highScores[k])) {
      parse.error = reader.Error();
      break;
    }
  }
  return parse;
}

std::string FormatScoreTable(const HighScoreTable& table) {
  std::string out;
  for (std::size_t k = 0; k < table.highNames.size(); ++k) {
    const std::string_view name = std::string_view(table.highNames[k]).substr(0, kMaxNameBytes);
    if (NeedsQuotes(name)) {
      out += '"';
      for (char c : name) out += c == '"' ? '\'' : c;
      out += '"';
    } else {
      out += name;
    }
    out += "\r\n";
    out += IntegerText(table.highScores[k]);
    out += "\r\n";
  }
  return out;
}

TableLoad LoadScoreFile(const fs::path& file) {
  TableLoad load;
  auto broken = [&](const std::string& problem) {
    load.kind = TableLoad::Kind::Broken;
    load.message = ReadProblem(file, problem);
    return load;
  };

  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return load;
  if (ec) return broken(ec.message());
  if (fs::is_directory(status)) return broken("it is a folder");
  // A pipe or a device could block the read or never end.
  if (!fs::is_regular_file(status)) return broken("it is not a regular file");
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return broken(ec.message());
  if (size == 0) return load;
  auto tooBig = [&](std::uintmax_t n) {
    return broken("it is " + std::to_string(n) + " bytes long, too big for a table of ten scores");
  };
  if (size > kMaxScoreFileBytes) return tooBig(size);

  const std::optional<FileStamp> stamp = StampOf(file);
  std::ifstream in = OpenToRead(file);
  if (!in) return broken("it cannot be opened for reading");
  // One byte more than expected shows a file that grew meanwhile.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return broken("reading it failed");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.empty()) return load;
  if (bytes.size() > size) return tooBig(bytes.size());

  TableParse parse = ParseScoreTable(bytes);
  if (parse.error) return broken(parse.error->problem);
  load.kind = TableLoad::Kind::Table;
  load.stamp = stamp;
  load.table = std::move(parse.table);
  return load;
}

std::string SaveScoreFile(const fs::path& file, const HighScoreTable& table) {
  if (TableIsReadOnly(file)) return WriteProblem(file, "it is read-only");
  const std::string problem = ReplaceFileContents(file, FormatScoreTable(table), InPlace::WhenFolderIsShut);
  if (!problem.empty()) return WriteProblem(file, problem);
  return {};
}

}  // namespace poprange
