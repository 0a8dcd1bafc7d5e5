# The handler tests' support, the same on every platform: a window system without windows and
# a scanner database of its own per test. Included by the Linux and the Windows test trees,
# after doctest's include folder is known.
set(KESTREL_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(kestrel_test_handler_support STATIC
  ${KESTREL_SUPPORT_DIR}/fake_window_system.cpp ${KESTREL_SUPPORT_DIR}/fake_window_system.h
  ${KESTREL_SUPPORT_DIR}/recording_services.cpp ${KESTREL_SUPPORT_DIR}/recording_services.h
  ${KESTREL_SUPPORT_DIR}/scanner_folder.cpp ${KESTREL_SUPPORT_DIR}/scanner_folder.h)
target_include_directories(kestrel_test_handler_support PUBLIC ${KESTREL_SUPPORT_DIR})
target_link_libraries(kestrel_test_handler_support
  PUBLIC kestrel_ui kestrel_db kestrel_sampledb_lib SQLite::SQLite3)
