# The whole Windows program and its delivery, tested under Wine as a person uses them
# (whole-program.sh: a virtual X server, keys sent with xdotool, the database read with sqlite3,
# the message boxes' texts read from Wine's trace):
#  - windows_whole_program: kestrel-sim.exe on a sample database, every action of the
#    administrator once;
#  - windows_whole_program_locked_file: 添加 on a file another process keeps locked, then again
#    once the lock is gone;
#  - windows_packages: `cpack -G "NSIS;ZIP"` and the contents of both packages;
#  - windows_delivery: the installer run silently, the installed program's message-box caption,
#    the uninstaller.
# The tests that need the prefix's database folder take turns through a resource lock.
find_program(KESTREL_XDOTOOL xdotool REQUIRED)
find_program(KESTREL_XMODMAP xmodmap REQUIRED)
find_program(KESTREL_XVFB Xvfb REQUIRED)
find_program(KESTREL_SQLITE3_SHELL sqlite3 REQUIRED)
find_program(KESTREL_UNZIP unzip REQUIRED)
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 KESTREL_WINE)

set(KESTREL_WHOLE_PROGRAM ${CMAKE_CURRENT_SOURCE_DIR}/whole-program.sh)

add_test(NAME windows_whole_program
         COMMAND ${KESTREL_WHOLE_PROGRAM} session ${KESTREL_WINE} $<TARGET_FILE:kestrel-sim>
                 $<TARGET_FILE:kestrel-sampledb> ${CMAKE_CURRENT_BINARY_DIR}/whole-program)
set_tests_properties(windows_whole_program PROPERTIES
    FIXTURES_REQUIRED wine_server ENVIRONMENT "${KESTREL_WINE_ENV}" TIMEOUT 300
    RESOURCE_LOCK kestrel_wine_database)

# After a failed 添加 on a file another Windows process keeps locked (exclusively, then for
# writing), and the lock's release, the next 添加 stores the user. kestrel-lock-holder.exe holds
# the lock under the same Wine server, so the program meets it through the file locks it takes
# itself.
add_executable(kestrel-lock-holder lock_holder.cpp narrow_main.cpp)
target_link_libraries(kestrel-lock-holder PRIVATE kestrel_sqlite kestrel_windows_options)
set_target_properties(kestrel-lock-holder PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                     ${KESTREL_WINDOWS_TEST_DIR})
add_test(NAME windows_whole_program_locked_file
         COMMAND ${KESTREL_WHOLE_PROGRAM} locked-file ${KESTREL_WINE} $<TARGET_FILE:kestrel-sim>
                 $<TARGET_FILE:kestrel-sampledb> $<TARGET_FILE:kestrel-lock-holder>
                 ${CMAKE_CURRENT_BINARY_DIR}/whole-program-locked-file)
set_tests_properties(windows_whole_program_locked_file PROPERTIES
    FIXTURES_REQUIRED wine_server ENVIRONMENT "${KESTREL_WINE_ENV}" TIMEOUT 300
    RESOURCE_LOCK kestrel_wine_database)

# The same session on the ODBC path: kestrel-sim-odbc.exe (main_win32_odbc_standin.cpp, built
# here only) opens the file through the ODBC engine, Wine's odbc32, the host's i386 unixODBC
# and the SQLite ODBC driver. unixODBC's trace, switched on in this run's own odbcinst.ini,
# shows that the program really went that way.
if(KESTREL_WINE_ODBC_SYSINI)
  add_executable(kestrel-sim-odbc WIN32 main_win32_odbc_standin.cpp
                 ${KESTREL_CONTRACT_DIR}/standin_opener.cpp
                 $<TARGET_OBJECTS:kestrel_win32_resources>)
  target_include_directories(kestrel-sim-odbc PRIVATE ${KESTREL_CONTRACT_DIR})
  target_compile_definitions(kestrel-sim-odbc
      PRIVATE KESTREL_ODBC_STANDIN_DRIVER="${KESTREL_ODBC_STANDIN_DRIVER}")
  target_link_libraries(kestrel-sim-odbc
      PRIVATE kestrel_app kestrel_win32_startup kestrel_sim kestrel_odbc)
  set_target_properties(kestrel-sim-odbc PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                    ${CMAKE_CURRENT_BINARY_DIR}/odbc-program)
  # The trace goes to the program's folder, its working folder in the session.
  kestrel_odbc_standin(i386-linux-gnu ${CMAKE_CURRENT_BINARY_DIR}/odbc-traced traced_sysini
                       TRACE odbc.trace)
  set(trace $<TARGET_FILE_DIR:kestrel-sim-odbc>/odbc.trace)
  add_test(NAME windows_whole_program_odbc
           COMMAND ${KESTREL_WHOLE_PROGRAM} session ${KESTREL_WINE}
                   $<TARGET_FILE:kestrel-sim-odbc> $<TARGET_FILE:kestrel-sampledb>
                   ${CMAKE_CURRENT_BINARY_DIR}/whole-program-odbc ${trace})
  set_tests_properties(windows_whole_program_odbc PROPERTIES
      FIXTURES_REQUIRED wine_server TIMEOUT 300 RESOURCE_LOCK kestrel_wine_database
      ENVIRONMENT "${KESTREL_WINE_ENV};ODBCSYSINI=${traced_sysini}")
endif()

set(KESTREL_PACKAGES_DIR ${CMAKE_CURRENT_BINARY_DIR}/packages)
add_test(NAME windows_packages
         COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DOUT=${KESTREL_PACKAGES_DIR} -DPACKAGE=${KESTREL_WINDOWS_PACKAGE}
                 -DPROGRAM=${KESTREL_DELIVERED_PROGRAM} -DSIM=${KESTREL_DELIVERED_SIM}
                 -DSAMPLEDB=${KESTREL_DELIVERED_SAMPLEDB}
                 -DDELIVERY_BUILD_DIR=${KESTREL_DELIVERY_BUILD_DIR} -DOBJDUMP=${CMAKE_OBJDUMP}
                 "-DCHECK_VERSION_RECORDS=${KESTREL_CHECK_VERSION_RECORDS}"
                 -P ${PROJECT_SOURCE_DIR}/cmake/check-windows-packages.cmake)
set_tests_properties(windows_packages PROPERTIES FIXTURES_SETUP windows_packages TIMEOUT 600)

# The Start-menu shortcut is opened as Windows' shell opens it (its item list run), by a helper:
# Wine's own start command runs a shortcut's ANSI path, which under C.UTF-8 names no file.
add_executable(kestrel-open-shortcut open_shortcut.cpp)
target_link_libraries(kestrel-open-shortcut PRIVATE kestrel_windows_options ole32 shell32 uuid)
set_target_properties(kestrel-open-shortcut PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                       ${KESTREL_WINDOWS_TEST_DIR})
add_test(NAME windows_delivery
         COMMAND ${KESTREL_WHOLE_PROGRAM} delivery ${KESTREL_WINE}
                 ${KESTREL_PACKAGES_DIR}/${KESTREL_WINDOWS_PACKAGE}.exe
                 ${CMAKE_CURRENT_BINARY_DIR}/delivery $<TARGET_FILE:kestrel-open-shortcut>)
set_tests_properties(windows_delivery PROPERTIES
    FIXTURES_REQUIRED "wine_server;windows_packages" ENVIRONMENT "${KESTREL_WINE_ENV}"
    TIMEOUT 300 RESOURCE_LOCK kestrel_wine_database)
