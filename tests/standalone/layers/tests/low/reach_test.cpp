#include "low/down.hpp"
#include "src/high/up.hpp"
