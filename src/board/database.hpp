// One connection to the board's database, SQLite or PostgreSQL, spoken to in
// one small dialect: statements with $1, $2, ... bound to values (never text
// spliced into SQL), rows of cells as bytes. Integers come back as decimal
// text on both engines, blobs as their bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace poprange::board {

enum class Engine : uint8_t { Sqlite, Postgres };

// Bytes bound as a blob (BLOB, BYTEA) rather than as text.
struct Blob {
  std::string_view bytes;
};
using SqlValue = std::variant<std::nullptr_t, int64_t, std::string_view, Blob>;

using SqlCell = std::optional<std::string>;
using SqlRow = std::vector<SqlCell>;

// A statement that failed. gone: the connection itself is lost (the server
// went away, the file cannot be reached), and a new one may do better.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(const std::string& what, bool gone) : std::runtime_error(what), gone_(gone) {}
  bool Gone() const { return gone_; }

 private:
  bool gone_;
};

class Database {
 public:
  virtual ~Database() = default;
  virtual Engine Kind() const = 0;
  // Runs one statement with its values; the rows it gives, if any.
  virtual std::vector<SqlRow> Run(std::string_view sql, std::span<const SqlValue> values) = 0;
  std::vector<SqlRow> Run(std::string_view sql) { return Run(sql, {}); }
  std::vector<SqlRow> Run(std::string_view sql, std::initializer_list<SqlValue> values) {
    return Run(sql, std::span<const SqlValue>(values.begin(), values.size()));
  }
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."); anything
// else, or a connection that fails, throws DatabaseError.
std::unique_ptr<Database> OpenDatabase(const std::string& url);

// The engine a URL names, or nothing when it names neither.
std::optional<Engine> EngineOf(std::string_view url);

// One transaction: begun here, rolled back unless Commit is called.
class Transaction {
 public:
  // write: takes the write lock at once (SQLite's BEGIN IMMEDIATE), so that
  // two writers never meet halfway.
  Transaction(Database& db, bool write);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& db_;
  bool open_ = true;
};

}  // namespace poprange::board
