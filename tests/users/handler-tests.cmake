# The main window's handler tests, run against the fake window system on every platform: the
# Linux tree and the Windows tree each include this file with their own kestrel_handler_test().
set(KESTREL_USERS_TESTS ${CMAKE_CURRENT_LIST_DIR})
add_library(kestrel_users_test_rows STATIC ${KESTREL_USERS_TESTS}/user_rows.cpp
  ${KESTREL_USERS_TESTS}/user_rows.h)
target_include_directories(kestrel_users_test_rows PUBLIC ${KESTREL_USERS_TESTS})
target_link_libraries(kestrel_users_test_rows PUBLIC kestrel_users kestrel_test_handler_support)

foreach(name main_window switch delete)
  kestrel_handler_test(users_${name} SOURCES ${KESTREL_USERS_TESTS}/${name}_test.cpp
    LIBS kestrel_users_test_rows)
endforeach()
foreach(name add store_errors)
  kestrel_handler_test(users_${name} SOURCES ${KESTREL_USERS_TESTS}/${name}_test.cpp
    LIBS kestrel_users_test_rows kestrel_sim)
endforeach()
