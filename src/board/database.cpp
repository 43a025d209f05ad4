/*
 * Turns a database URL into an open connection on SQLite or PostgreSQL, and ties a transaction to
 * a scope on such a connection. A Transaction keeps a reference to its Database, which must
 * outlive it.
 */
#include "board/database.hpp"

#include "board/engines.hpp"

namespace poprange::board {

std::optional<Engine> EngineOf(std::string_view url) {
  if (url.starts_with("sqlite:")) return Engine::Sqlite;
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) return Engine::Postgres;
  return std::nullopt;
}

std::unique_ptr<Database> OpenDatabase(const std::string& url) {
  const std::optional<Engine> engine = EngineOf(url);
  if (!engine) throw DatabaseError("the database \"" + url + "\" is neither sqlite:PATH nor postgresql://...", false);
  if (*engine == Engine::Sqlite) {
    // What follows the seven characters of the prefix, so sqlite:games.db opens games.db.
    const std::string path = url.substr(std::string_view("sqlite:").size());
    if (path.empty()) throw DatabaseError("the database sqlite: names no file", false);
    return OpenSqlite(path);
  }
  return OpenPostgres(url);
}

Transaction::Transaction(Database& db, bool write) : db_(db) {
  db_.Run(db_.Kind() == Engine::Sqlite && write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    db_.Run("ROLLBACK");
  } catch (const DatabaseError&) {
    // A lost connection has rolled it back already.
  }
}

void Transaction::Commit() {
  // open_ is cleared after COMMIT has run: when COMMIT throws, the destructor still rolls back.
  db_.Run("COMMIT");
  open_ = false;
}

}  // namespace poprange::board
