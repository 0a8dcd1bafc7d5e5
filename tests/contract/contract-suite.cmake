# The record-set contract suite's own files, the same for the Linux and the Windows build; each
# test executable adds one engine's description (engine_*.cpp).
set(KESTREL_CONTRACT_SUITE
    ${CMAKE_CURRENT_LIST_DIR}/record_set_contract.cpp
    ${CMAKE_CURRENT_LIST_DIR}/contract_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sqlite_file.cpp)
