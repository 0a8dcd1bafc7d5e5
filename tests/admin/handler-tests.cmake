# The administrator dialogs' handler tests, run against the fake window system on every
# platform: the Linux tree and the Windows tree each include this file with their own
# kestrel_handler_test().
foreach(name login login_modify)
  kestrel_handler_test(admin_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}_test.cpp
    LIBS kestrel_admin kestrel_test_handler_support)
endforeach()
