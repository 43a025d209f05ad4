// clang-format off
#if 1
  #  include   "high/up.hpp"
#endif
