# The Windows delivery: an NSIS installer (Program Files, a Start-menu shortcut 指纹管理, an
# uninstaller) and a zip, both made by `cpack -G "NSIS;ZIP"`. The program is installed as
# 指纹仪管理软件.exe, the file name its version record gives, so its message boxes carry
# 指纹仪管理软件 as their caption. The simulator and the sample-database maker come along in
# demo/ (an installer component that is off unless chosen).
#
# Both packages hold exactly the components named here: the build's other install rules (the
# executables under their build names) are not part of the delivery.
install(PROGRAMS $<TARGET_FILE:kestrel> DESTINATION . RENAME "指纹仪管理软件.exe"
        COMPONENT delivered_program)
install(TARGETS kestrel-sim kestrel-sampledb RUNTIME DESTINATION demo COMPONENT delivered_demo)

set(CPACK_PACKAGE_NAME Kestrel)
set(CPACK_PACKAGE_VENDOR "Kestrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "指纹管理: who may use the scanner by fingerprint")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kestrel")
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_COMPONENTS_ALL delivered_program delivered_demo)
# Named once for CPack and for the tests of the packages (include(CPack) changes
# CPACK_PACKAGE_FILE_NAME when it writes the source-package configuration).
set(KESTREL_WINDOWS_PACKAGE "Kestrel-${PROJECT_VERSION}-win32")
set(CPACK_PACKAGE_FILE_NAME ${KESTREL_WINDOWS_PACKAGE})

# The installer. The shortcut's target lies in the installation folder itself, not in bin/.
set(CPACK_PACKAGE_EXECUTABLES "指纹仪管理软件;指纹管理")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_DISPLAY_NAME "Kestrel 指纹管理")
set(CPACK_NSIS_PACKAGE_NAME "Kestrel")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
set(CPACK_NSIS_MUI_ICON "${CMAKE_BINARY_DIR}/src/win32/kestrel.ico")
set(CPACK_NSIS_MUI_UNIICON "${CMAKE_BINARY_DIR}/src/win32/kestrel.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "指纹仪管理软件.exe")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_COMPONENT_DELIVERED_PROGRAM_DISPLAY_NAME "指纹管理")
set(CPACK_COMPONENT_DELIVERED_PROGRAM_REQUIRED ON)
set(CPACK_COMPONENT_DELIVERED_DEMO_DISPLAY_NAME
    "Demo: simulated reader and sample database maker")
set(CPACK_COMPONENT_DELIVERED_DEMO_DISABLED ON)

# The zip: one archive of the same components, under one top folder. The top folder is for
# the zip only (the installer would install into it), so it is set when CPack runs the ZIP
# generator.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackWindowsGenerators.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [[
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
]])
include(CPack)
