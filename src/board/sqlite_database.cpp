/*
 * Keeps the board's database in a SQLite file, over one connection set up in the constructor. Run
 * prepares a statement, binds its values by name, steps through it and collects the rows that Row
 * turns into strings. Errors while a statement runs go through Fail, which tells a lost database
 * from a refused statement.
 */
#include <sqlite3.h>

#include "board/database.hpp"
#include "board/engines.hpp"

namespace poprange::board {

namespace {

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(const std::string& path) {
    // NOMUTEX takes SQLite's own lock off the connection, so two threads must not use one object
    // at once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      // A failed open usually leaves a handle all the same; it holds the message and has to be
      // closed.
      sqlite3_close(db_);
      throw DatabaseError("the database " + path + " cannot be opened: " + why, true);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Writers from other connections wait their turn rather than fail.
    sqlite3_busy_timeout(db_, 5000);
    Run("PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit, so a committed game survives a power cut.
    Run("PRAGMA synchronous=FULL");
    // Off by default and set per connection, so needed at each open.
    Run("PRAGMA foreign_keys=ON");
  }
  ~SqliteDatabase() override { sqlite3_close(db_); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  Engine Kind() const override { return Engine::Sqlite; }
  using Database::Run;

  std::vector<SqlRow> Run(std::string_view sql, std::span<const SqlValue> values) override {
    sqlite3_stmt* statement = nullptr;
    // Compiles the first statement of the text; anything after it is not run.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) Fail();
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> held(statement, sqlite3_finalize);
    // $N is a name to SQLite: bound by that name, so that each may appear
    // anywhere and more than once, as PostgreSQL's do.
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string name = "$" + std::to_string(i + 1);
      // SQLite numbers names by first appearance: in WHERE b = $2 AND a = $1, $2 has index 1. The
      // index is therefore looked up, not taken from i.
      const int at = sqlite3_bind_parameter_index(statement, name.c_str());
      if (at == 0) throw DatabaseError("SQLite: the statement has no " + name, false);
      Bind(statement, at, values[i]);
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) Fail();
      rows.push_back(Row(statement));
    }
    return rows;
  }

 private:
  [[noreturn]] void Fail() {
    const int code = sqlite3_extended_errcode(db_);
    // The low byte of an extended code is its primary code: 266, a failed read, gives 10,
    // SQLITE_IOERR.
    const int primary = code & 0xff;
    // A file that went away or cannot be written is a lost database; a
    // statement that breaks a rule is the statement's own fault.
    const bool gone = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_CORRUPT ||
                      primary == SQLITE_NOTADB || primary == SQLITE_FULL || primary == SQLITE_BUSY ||
                      primary == SQLITE_READONLY || primary == SQLITE_LOCKED;
    throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db_), gone);
  }

  void Bind(sqlite3_stmt* statement, int at, const SqlValue& value) {
    int result = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      result = sqlite3_bind_null(statement, at);
    } else if (const auto* n = std::get_if<int64_t>(&value)) {
      result = sqlite3_bind_int64(statement, at, *n);
    } else if (const auto* text = std::get_if<std::string_view>(&value)) {
      result = sqlite3_bind_text64(statement, at, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      const std::string_view bytes = std::get<Blob>(value).bytes;
      // A blob of no bytes is still a blob, not a null.
      result = bytes.empty() ? sqlite3_bind_zeroblob(statement, at, 0)
                             : sqlite3_bind_blob64(statement, at, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    if (result != SQLITE_OK) Fail();
  }

  static SqlRow Row(sqlite3_stmt* statement) {
    SqlRow row;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
      // The type belongs to the cell, not the column, so it is asked for anew in each row.
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_NULL:
          row.emplace_back(std::nullopt);
          break;
        case SQLITE_INTEGER:
          row.emplace_back(std::to_string(sqlite3_column_int64(statement, c)));
          break;
        default: {
          // Fetched before the size, since the fetch may convert the value and change its length.
          // A blob of no bytes comes back as a null pointer and becomes an empty string, not a
          // null.
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
          const int size = sqlite3_column_bytes(statement, c);
          row.emplace_back(bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(size)) : std::string());
        }
      }
    }
    return row;
  }

  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path) { return std::make_unique<SqliteDatabase>(path); }

}  // namespace poprange::board
