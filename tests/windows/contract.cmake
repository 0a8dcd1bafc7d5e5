# The record-set contract suite (tests/contract) as the Windows build compiles it, run under
# Wine with the test runner behind wmain:
#  - windows_contract_sqlite: the SQLite engine the Windows build compiles in;
#  - windows_contract_odbc: the Windows build's ODBC engine through Wine's odbc32, which
#    forwards to the host's i386 unixODBC and the i386 SQLite ODBC driver standing in for the
#    Access driver (only when the build has the engine, target kestrel_odbc). Connection
#    strings reach the host's driver untranslated, so the fixture files live under a Unix path,
#    which Wine resolves on the drive of the test's working folder (Z:, the host's root).
#  - windows_odbc_bad_input: the ODBC path's bad input that Wine can show;
#  - windows_jet_suite: the contract suite and the Jet cases on Windows' own Access driver;
#    reported skipped, with its reason, wherever no Access driver is installed (Wine).
set(KESTREL_CONTRACT_DIR ${PROJECT_SOURCE_DIR}/tests/contract)
include(${KESTREL_CONTRACT_DIR}/odbc-standin.cmake)
set(KESTREL_CONTRACT_SUITE
    ${KESTREL_CONTRACT_DIR}/record_set_contract.cpp
    ${KESTREL_CONTRACT_DIR}/contract_fixture.cpp
    ${KESTREL_CONTRACT_DIR}/sqlite_file.cpp)

kestrel_windows_test(windows_contract_sqlite
    SOURCES ${KESTREL_CONTRACT_SUITE} ${KESTREL_CONTRACT_DIR}/engine_sqlite.cpp LIBS kestrel_db)
target_include_directories(windows_contract_sqlite PRIVATE ${KESTREL_CONTRACT_DIR})
target_compile_definitions(windows_contract_sqlite
    PRIVATE KESTREL_CONTRACT_FOLDER="${CMAKE_CURRENT_BINARY_DIR}/contract-sqlite.files")

if(TARGET kestrel_odbc)
  kestrel_odbc_standin(i386-linux-gnu ${CMAKE_CURRENT_BINARY_DIR}/odbc KESTREL_WINE_ODBC_SYSINI)
  if(KESTREL_WINE_ODBC_SYSINI)
    kestrel_windows_test(windows_contract_odbc
        SOURCES ${KESTREL_CONTRACT_SUITE} ${KESTREL_CONTRACT_DIR}/engine_odbc_standin.cpp
                ${KESTREL_CONTRACT_DIR}/standin_opener.cpp
        LIBS kestrel_odbc)
    target_include_directories(windows_contract_odbc PRIVATE ${KESTREL_CONTRACT_DIR})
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

  # Its own entry point (jet_main.cpp) decides whether to run at all, so it is built by hand.
  set(KESTREL_JET_SKIPPED 77)
  add_executable(windows_jet_suite ${KESTREL_CONTRACT_SUITE} jet_main.cpp doctest_runner.cpp
                 jet_engine.cpp jet_cases.cpp odbc_file_connection.cpp)
  target_include_directories(windows_jet_suite
      PRIVATE ${KESTREL_CONTRACT_DIR} ${KESTREL_TEST_SUPPORT_DIR})
  target_include_directories(windows_jet_suite SYSTEM PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/doctest)
  target_compile_definitions(windows_jet_suite PRIVATE KESTREL_JET_SKIPPED=${KESTREL_JET_SKIPPED})
  target_link_libraries(windows_jet_suite PRIVATE kestrel_odbc kestrel_windows_options odbc32
                        odbccp32)
  set_target_properties(windows_jet_suite PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                     ${KESTREL_WINDOWS_TEST_DIR})
  add_test(NAME windows_jet_suite COMMAND windows_jet_suite
           WORKING_DIRECTORY ${KESTREL_WINDOWS_TEST_DIR})
  # With no Access driver it says why and exits with this code: CTest shows it skipped.
  set_tests_properties(windows_jet_suite PROPERTIES FIXTURES_REQUIRED wine_server
                       ENVIRONMENT "${KESTREL_WINE_ENV}" TIMEOUT 300
                       SKIP_RETURN_CODE ${KESTREL_JET_SKIPPED})
  list(APPEND KESTREL_WINDOWS_TESTS windows_jet_suite)
endif()
