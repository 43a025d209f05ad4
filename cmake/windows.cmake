# The Windows build (MinGW-w64, cmake/mingw-w64.cmake): one executable that
# needs no DLL beside it, a windowed program, and the zip that ships it.

# Everything linked in, the C and C++ runtimes and winpthread too.
target_link_options(poprange PRIVATE -static -static-libgcc -static-libstdc++
                    # No console window behind the game; it attaches to the
                    # console it was started from (platform/windows_console).
                    -mwindows)
foreach(tool themec poprange_make_manual poprange_make_icon poprange_tests)
  if(TARGET ${tool})
    target_link_options(${tool} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endforeach()
