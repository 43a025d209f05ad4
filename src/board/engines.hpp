// The two engines behind OpenDatabase.
#pragma once

#include <memory>
#include <string>

#include "board/database.hpp"

namespace poprange::board {

std::unique_ptr<Database> OpenSqlite(const std::string& path);
// A libpq connection string or URL, as PostgreSQL's own tools take it.
std::unique_ptr<Database> OpenPostgres(const std::string& url);

}  // namespace poprange::board
