/*
 * Runs the board's SQL on a PostgreSQL server through libpq, over one connection that lives as
 * long as its object. Run lays the values out in the arrays libpq takes, sends the statement and
 * passes the result to Rows, which turns binary cells into strings. Failures leave as
 * DatabaseError, whose flag is true when the server is out of reach and false when the statement
 * itself was refused.
 */
#include <libpq-fe.h>

#include <cstring>

#include "board/database.hpp"
#include "board/engines.hpp"

namespace poprange::board {

namespace {

// The type numbers of PostgreSQL's catalogue that come back in binary.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23;

// Builds an integer of 2, 4 or 8 bytes, highest byte first. The two bytes FF FE make n 65534;
// unused is 48, so the shift left brings their sign bit to the top and the signed shift right
// gives -2.
int64_t BigEndian(const char* bytes, int size) {
  uint64_t n = 0;
  for (int i = 0; i < size; ++i) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
  // Sign-extended from its own width.
  const int unused = 64 - 8 * size;
  return unused == 0 ? static_cast<int64_t>(n) : static_cast<int64_t>(n << unused) >> unused;
}

class PostgresDatabase final : public Database {
 public:
  explicit PostgresDatabase(const std::string& url) : connection_(PQconnectdb(url.c_str())) {
    if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
      const std::string why = connection_ != nullptr ? PQerrorMessage(connection_) : "out of memory";
      // The destructor does not run for a constructor that throws, so the connection is closed
      // here, after its message was copied.
      PQfinish(connection_);
      throw DatabaseError("PostgreSQL: " + Trimmed(why), true);
    }
    // Notices (a table that exists already) are no news for the log.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
  }
  ~PostgresDatabase() override { PQfinish(connection_); }
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  Engine Kind() const override { return Engine::Postgres; }
  using Database::Run;

  std::vector<SqlRow> Run(std::string_view sql, std::span<const SqlValue> values) override {
    if (PQstatus(connection_) != CONNECTION_OK) throw DatabaseError("PostgreSQL: the connection is lost", true);
    // Sized once, since the pointers lead into these strings and growth would move them. A null
    // value matches no branch below and keeps its null pointer, which libpq sends as NULL.
    std::vector<std::string> texts(values.size());
    std::vector<const char*> pointers(values.size());
    std::vector<int> lengths(values.size()), formats(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const SqlValue& v = values[i];
      if (const auto* n = std::get_if<int64_t>(&v)) {
        texts[i] = std::to_string(*n);
        pointers[i] = texts[i].c_str();
      } else if (const auto* text = std::get_if<std::string_view>(&v)) {
        texts[i] = std::string(*text);  // libpq wants it ended by a zero
        pointers[i] = texts[i].c_str();
      } else if (const auto* blob = std::get_if<Blob>(&v)) {
        // A null pointer would turn an empty blob into NULL.
        pointers[i] = blob->bytes.data() != nullptr ? blob->bytes.data() : "";
        lengths[i] = static_cast<int>(blob->bytes.size());
        formats[i] = 1;
      }
    }
    const std::string statement(sql);
    // Results in binary: blobs as their bytes, no escaping either way.
    PGresult* result = PQexecParams(connection_, statement.c_str(), static_cast<int>(values.size()), nullptr,
                                    pointers.data(), lengths.data(), formats.data(), 1);
    std::unique_ptr<PGresult, void (*)(PGresult*)> held(result, PQclear);
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const bool gone = PQstatus(connection_) != CONNECTION_OK || IsUnavailable(result);
      throw DatabaseError("PostgreSQL: " + Trimmed(PQerrorMessage(connection_)), gone);
    }
    return Rows(result);
  }

 private:
  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  // The server shutting down, starting up or out of connections: classes 08
  // (connection), 57P (operator intervention), 53 (resources).
  static bool IsUnavailable(const PGresult* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // Failures that libpq raises itself carry no state, a lost connection among them.
    if (state == nullptr) return true;
    // 57P01, a shutdown by the administrator, matches; 57014, a cancelled query, does not.
    return std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P", 3) == 0 || std::strncmp(state, "53", 2) == 0;
  }

  static std::vector<SqlRow> Rows(const PGresult* result) {
    std::vector<SqlRow> rows;
    const int count = PQntuples(result), columns = PQnfields(result);
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
      SqlRow row;
      for (int c = 0; c < columns; ++c) {
        // PQgetvalue gives an empty string for NULL too, so this test keeps the two apart.
        if (PQgetisnull(result, r, c) != 0) {
          row.emplace_back(std::nullopt);
          continue;
        }
        const char* bytes = PQgetvalue(result, r, c);
        const int size = PQgetlength(result, r, c);
        // Integers become decimal text and booleans 1 or 0. Other types pass as their binary
        // bytes, which for text and bytea are the value itself.
        const Oid type = PQftype(result, c);
        if (type == kInt8 || type == kInt4 || type == kInt2)
          row.emplace_back(std::to_string(BigEndian(bytes, size)));
        else if (type == kBool)
          row.emplace_back(bytes[0] != 0 ? "1" : "0");
        else
          row.emplace_back(std::string(bytes, static_cast<std::size_t>(size)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  PGconn* connection_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url) { return std::make_unique<PostgresDatabase>(url); }

}  // namespace poprange::board
