# The whole Windows program and its delivery, tested under Wine as a person uses them
# (whole-program.sh: a virtual X server, keys sent with xdotool, the database read with sqlite3,
# the message boxes' texts read from Wine's trace):
#  - windows_whole_program: kestrel-sim.exe on a sample database, every action of the
#    administrator once;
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

add_test(NAME windows_delivery
         COMMAND ${KESTREL_WHOLE_PROGRAM} delivery ${KESTREL_WINE}
                 ${KESTREL_PACKAGES_DIR}/${KESTREL_WINDOWS_PACKAGE}.exe
                 ${CMAKE_CURRENT_BINARY_DIR}/delivery)
set_tests_properties(windows_delivery PROPERTIES
    FIXTURES_REQUIRED "wine_server;windows_packages" ENVIRONMENT "${KESTREL_WINE_ENV}"
    TIMEOUT 300 RESOURCE_LOCK kestrel_wine_database)
