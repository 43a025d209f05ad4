// Connections to the board's database, shared by the threads that answer
// requests: each takes one for a request and gives it back. A connection
// that was lost is dropped, and the next request opens a new one, so the
// board comes back by itself when its database does.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/database.hpp"

namespace poprange::board {

class DatabasePool {
 public:
  explicit DatabasePool(std::string url) : url_(std::move(url)) {}

  class Lease {
   public:
    Lease(DatabasePool& pool, std::unique_ptr<Database> db) : pool_(pool), db_(std::move(db)) {}
    ~Lease() {
      if (db_) pool_.GiveBack(std::move(db_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Database& operator*() { return *db_; }
    Database* operator->() { return db_.get(); }
    // The connection is lost: not given back.
    void Drop() { db_.reset(); }

   private:
    DatabasePool& pool_;
    std::unique_ptr<Database> db_;
  };

  // One kept from before, or a new one; throws DatabaseError when none can
  // be opened.
  Lease Take();
  const std::string& Url() const { return url_; }

 private:
  void GiveBack(std::unique_ptr<Database> db);

  std::string url_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
};

// Runs work(db) on a connection of the pool. A lost connection is dropped
// and the work tried once more on a new one (a kept connection may have
// died with a server that has come back since); the board's writes are
// safe to repeat. Throws the error when that fails too.
template <typename Work>
auto WithDatabase(DatabasePool& pool, Work&& work) {
  for (int attempt = 0;; ++attempt) {
    DatabasePool::Lease db = pool.Take();
    try {
      return work(*db);
    } catch (const DatabaseError& e) {
      if (!e.Gone()) throw;
      db.Drop();
      if (attempt == 1) throw;
    }
  }
}

}  // namespace poprange::board
