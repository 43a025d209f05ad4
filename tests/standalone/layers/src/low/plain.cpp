#include "high/up.hpp"
#include "low/down.hpp"
