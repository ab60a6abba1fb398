# Cross-compiles for macOS with Zig's C++ compiler, which carries the macOS
# headers and system library stubs, so no Apple SDK is needed. Used by
# scripts/macos-check, which sets LABIRINT_ZIG_TARGET (aarch64-macos,
# x86_64-macos) and puts the zig-c++/zig-ar wrappers on the path.
set(CMAKE_SYSTEM_NAME Darwin)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${LABIRINT_ZIG_TARGET}")
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CMAKE_SYSTEM_PROCESSOR arm64)
endif()

set(CMAKE_CXX_COMPILER zig-c++)
set(CMAKE_AR zig-ar CACHE FILEPATH "")
set(CMAKE_RANLIB zig-ranlib CACHE FILEPATH "")

# No SDK to look for: Zig supplies it. An empty sysroot keeps CMake from
# asking xcrun, which only a Mac has.
set(CMAKE_OSX_SYSROOT "" CACHE PATH "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
