# Checks the Windows test binaries with objdump: each is a 32-bit PE (pei-i386) that imports
# only DLLs of Windows itself, and the stdcall stand-in returns with `ret $n` (it pops its
# arguments) while the cdecl one never does.
# Usage: cmake -DOBJDUMP=... -DBINARIES=a;b;... -DSTDCALL=... -DCDECL=... -P check-binaries.cmake
cmake_minimum_required(VERSION 3.22)
set(windows_dlls kernel32.dll msvcrt.dll user32.dll gdi32.dll shell32.dll advapi32.dll
    comctl32.dll comdlg32.dll ole32.dll oleaut32.dll shlwapi.dll version.dll ws2_32.dll
    uxtheme.dll
    # ODBC: the driver manager (the Access engine) and its set-up calls (the Jet suite makes
    # its fresh file with them).
    odbc32.dll odbccp32.dll)

set(failures "")
foreach(binary ${BINARIES})
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND failures "${binary}: objdump failed")
    continue()
  endif()
  if(NOT dump MATCHES "file format pei-i386")
    list(APPEND failures "${binary}: not a 32-bit PE")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  if(NOT imports)
    list(APPEND failures "${binary}: no imports found")
  endif()
  foreach(line ${imports})
    string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll_lower)
    if(NOT dll_lower IN_LIST windows_dlls)
      list(APPEND failures "${binary}: imports ${dll}")
    endif()
  endforeach()
  message(STATUS "${binary}: ${imports}")
endforeach()

# Convention: in the stdcall stand-in each of the six functions ends with `ret $n`, n the bytes
# of its arguments; in the cdecl one with a plain `ret`.
execute_process(COMMAND ${OBJDUMP} -d ${STDCALL} OUTPUT_VARIABLE stdcall_code)
execute_process(COMMAND ${OBJDUMP} -d ${CDECL} OUTPUT_VARIABLE cdecl_code)
foreach(entry PSAutoOpen:0x14 PSGetImage:0x8 PSGenChar:0xc PSRegModule:0x8 PSUpChar:0x14
              PSCloseDeviceEx:0x4)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 function)
  list(GET entry 1 popped)
  string(REGEX MATCH "<_${function}(@[0-9]+)?>:\n([^\n]+\n)+" body "${stdcall_code}")
  if(NOT body MATCHES "ret +\\$${popped}\n")
    list(APPEND failures "${STDCALL}: ${function} does not pop ${popped} bytes")
  endif()
  string(REGEX MATCH "<_${function}>:\n([^\n]+\n)+" body "${cdecl_code}")
  if(NOT body MATCHES "ret *\n" OR body MATCHES "ret +\\$")
    list(APPEND failures "${CDECL}: ${function} does not leave its arguments to the caller")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Windows binaries check failed:\n  ${text}")
endif()
message(STATUS "Windows binaries check passed")
