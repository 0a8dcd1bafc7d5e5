# Cross-compiles the Windows build with Debian's mingw-w64 compilers: 32-bit (i686) because the
# fingerprint module library is a 32-bit DLL, posix threads because GCC's win32 thread model
# lacks std::mutex, statically linked so the executables need only Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KESTREL_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_ASM_COMPILER ${KESTREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_RC_COMPILER ${KESTREL_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${KESTREL_MINGW_PREFIX}-objdump)

# Headers and libraries come from the mingw-w64 tree only; programs (wine, tclsh) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KESTREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -municode: entry points are wmain and wWinMain, so the command line arrives as UTF-16. CMake's
# own compiler checks have a plain main, so they build static libraries and never link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -municode")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test executables run through Wine; Debian's wine runs 32-bit programs with wine32:i386.
find_program(KESTREL_WINE wine)
if(KESTREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTREL_WINE})
endif()
