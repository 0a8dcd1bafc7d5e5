# The record-set contract suite (tests/contract) as the Windows build compiles it, run under
# Wine with the test runner behind wmain:
#  - windows_contract_sqlite: the SQLite engine the Windows build compiles in;
#  - windows_contract_odbc: the Windows build's ODBC engine through Wine's odbc32, which
#    forwards to the host's i386 unixODBC and the i386 SQLite ODBC driver standing in for the
#    Access driver. Connection strings reach the host's driver untranslated, so the fixture
#    files live under a Unix path, which Wine resolves on the drive of the test's working
#    folder (Z:, the host's root).
#  - windows_odbc_bad_input: the ODBC path's bad input that Wine can show;
#  - windows_jet_suite: the contract suite and the Jet cases on Windows' own Access driver;
#    reported skipped, with its reason, wherever no Access driver is installed (Wine).
set(KESTREL_CONTRACT_DIR ${PROJECT_SOURCE_DIR}/tests/contract)
include(${KESTREL_CONTRACT_DIR}/odbc-standin.cmake)
include(${KESTREL_CONTRACT_DIR}/contract-suite.cmake)
# Compiled once for the three executables that run it; an object library, so that its test
# cases are linked in whole.
add_library(kestrel_windows_contract_suite OBJECT ${KESTREL_CONTRACT_SUITE})
target_include_directories(kestrel_windows_contract_suite PUBLIC ${KESTREL_CONTRACT_DIR})
target_link_libraries(kestrel_windows_contract_suite PUBLIC kestrel_windows_test_main kestrel_db)

kestrel_windows_test(windows_contract_sqlite
    SOURCES ${KESTREL_CONTRACT_DIR}/engine_sqlite.cpp LIBS kestrel_windows_contract_suite)
target_compile_definitions(windows_contract_sqlite
    PRIVATE KESTREL_CONTRACT_FOLDER="${CMAKE_CURRENT_BINARY_DIR}/contract-sqlite.files")

kestrel_odbc_standin(i386-linux-gnu ${CMAKE_CURRENT_BINARY_DIR}/odbc KESTREL_WINE_ODBC_SYSINI)
if(KESTREL_WINE_ODBC_SYSINI)
  kestrel_windows_test(windows_contract_odbc
      SOURCES ${KESTREL_CONTRACT_DIR}/engine_odbc_standin.cpp
              ${KESTREL_CONTRACT_DIR}/standin_opener.cpp
      LIBS kestrel_windows_contract_suite kestrel_odbc)
  target_compile_definitions(windows_contract_odbc PRIVATE
      KESTREL_CONTRACT_FOLDER="${CMAKE_CURRENT_BINARY_DIR}/contract-odbc.files"
      KESTREL_ODBC_STANDIN_DRIVER="${KESTREL_ODBC_STANDIN_DRIVER}")
  set_property(TEST windows_contract_odbc APPEND PROPERTY ENVIRONMENT
               "ODBCSYSINI=${KESTREL_WINE_ODBC_SYSINI}")

  # Bad input on the ODBC path under Wine: no Access driver, Jet-signature files.
  kestrel_windows_test(windows_odbc_bad_input
      SOURCES ${KESTREL_CONTRACT_DIR}/odbc_bad_input.cpp LIBS kestrel_odbc kestrel_sampledb_lib)
  target_include_directories(windows_odbc_bad_input PRIVATE ${KESTREL_CONTRACT_DIR})
  target_compile_definitions(windows_odbc_bad_input
      PRIVATE KESTREL_ODBC_STANDIN_DRIVER="${KESTREL_ODBC_STANDIN_DRIVER}")
  set_property(TEST windows_odbc_bad_input APPEND PROPERTY ENVIRONMENT
               "ODBCSYSINI=${KESTREL_WINE_ODBC_SYSINI}")
endif()

# Its own entry point (jet_main.cpp, whose wmain is linked instead of the runner library's)
# decides whether to run at all: with no Access driver it says why and exits with this code,
# which CTest shows as skipped.
set(KESTREL_JET_SKIPPED 77)
kestrel_windows_test(windows_jet_suite
    SOURCES jet_main.cpp jet_engine.cpp jet_cases.cpp odbc_file_connection.cpp
    LIBS kestrel_windows_contract_suite kestrel_odbc odbc32 odbccp32)
target_compile_definitions(windows_jet_suite PRIVATE KESTREL_JET_SKIPPED=${KESTREL_JET_SKIPPED})
set_tests_properties(windows_jet_suite PROPERTIES SKIP_RETURN_CODE ${KESTREL_JET_SKIPPED})
