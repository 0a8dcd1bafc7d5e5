# The Windows build (cross-compiled with cmake/toolchain-mingw-i686.cmake): SQLite compiled from
# the amalgamation that scripts/setup-windows makes from Debian's source package, and the
# settings of the Windows API for the project's own code.
enable_language(C)
enable_language(ASM)
enable_language(RC)

set(KESTREL_SQLITE_DIR "" CACHE PATH
    "Folder holding sqlite3.c and sqlite3.h, as printed by scripts/setup-windows")

if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "The Windows build is 32-bit: configure it with "
                      "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake")
endif()

# Settings for the project's own code only; SQLite keeps its upstream flags.
add_library(kestrel_windows_options INTERFACE)
target_compile_definitions(kestrel_windows_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_libraries(kestrel_windows_options INTERFACE kestrel_build_options)

if(NOT EXISTS "${KESTREL_SQLITE_DIR}/sqlite3.c" OR NOT EXISTS "${KESTREL_SQLITE_DIR}/sqlite3.h")
  message(FATAL_ERROR "KESTREL_SQLITE_DIR must name the folder with sqlite3.c and sqlite3.h "
                      "that scripts/setup-windows prints (now: '${KESTREL_SQLITE_DIR}')")
endif()
add_library(kestrel_sqlite STATIC ${KESTREL_SQLITE_DIR}/sqlite3.c)
target_include_directories(kestrel_sqlite SYSTEM PUBLIC ${KESTREL_SQLITE_DIR})
# Upstream's default options; the amalgamation's own warnings are not ours to fix.
target_compile_options(kestrel_sqlite PRIVATE -w)
# The core links SQLite by the name the Linux build finds it under.
add_library(SQLite::SQLite3 ALIAS kestrel_sqlite)
