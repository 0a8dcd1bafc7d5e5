# The stand-in ODBC driver the ODBC engine's tests use: the SQLite ODBC driver of the given
# architecture folder (x86_64-linux-gnu natively, i386-linux-gnu for Wine's 32-bit odbc32),
# named in an odbcinst.ini of the build tree that the tests point ODBCSYSINI at. Nothing under
# /etc is read or written, and no Access driver is listed there.
#
# kestrel_odbc_standin(<architecture folder> <output folder> <result variable> [TRACE <file>])
#   Writes <output folder>/odbcinst.ini and sets <result variable> to <output folder>, or to
#   "" when the driver is not installed. With TRACE, the driver manager logs every call there.
#   unixODBC drops a trace file path longer than about 64 characters without a word, so TRACE
#   is best a bare name, which it resolves in the traced program's working folder.
set(KESTREL_ODBC_STANDIN_DRIVER "Kestrel SQLite stand-in")

function(kestrel_odbc_standin architecture folder result)
  cmake_parse_arguments(S "" "TRACE" "" ${ARGN})
  find_file(KESTREL_SQLITE_ODBC_${architecture} libsqlite3odbc.so
            PATHS /usr/lib/${architecture}/odbc NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(driver ${KESTREL_SQLITE_ODBC_${architecture}})
  if(NOT driver)
    message(STATUS "No SQLite ODBC driver in /usr/lib/${architecture}/odbc: the ODBC engine's "
                   "stand-in runs are left out (scripts/setup and scripts/setup-windows install it)")
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  set(trace "")
  if(S_TRACE)
    set(trace "[ODBC]\nTrace=Yes\nTraceFile=${S_TRACE}\n\n")
  endif()
  file(WRITE ${folder}/odbcinst.ini
       "${trace}"
       "[${KESTREL_ODBC_STANDIN_DRIVER}]\n"
       "Description=SQLite 3 files through ODBC, standing in for the Access driver\n"
       "Driver=${driver}\n")
  set(${result} ${folder} PARENT_SCOPE)
endfunction()
