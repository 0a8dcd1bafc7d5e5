# The Windows delivery: an NSIS installer (Program Files, a Start-menu shortcut 指纹管理, an
# uninstaller) and a zip. The program is installed as 指纹仪管理软件.exe, the file name its
# version record gives, so its message boxes carry 指纹仪管理软件 as their caption.
install(PROGRAMS $<TARGET_FILE:kestrel> DESTINATION . RENAME "指纹仪管理软件.exe"
        COMPONENT program)
install(TARGETS kestrel-sim kestrel-sampledb RUNTIME DESTINATION demo COMPONENT demo)

set(CPACK_PACKAGE_NAME Kestrel)
set(CPACK_PACKAGE_VENDOR "Kestrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "指纹管理: who may use the scanner by fingerprint")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kestrel")
set(CPACK_PACKAGE_EXECUTABLES "指纹仪管理软件;指纹管理")
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_NSIS_DISPLAY_NAME "Kestrel 指纹管理")
set(CPACK_NSIS_PACKAGE_NAME "Kestrel")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
set(CPACK_NSIS_MUI_ICON "${CMAKE_BINARY_DIR}/src/win32/kestrel.ico")
set(CPACK_NSIS_MUI_UNIICON "${CMAKE_BINARY_DIR}/src/win32/kestrel.ico")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_COMPONENTS_ALL program demo)
set(CPACK_COMPONENT_PROGRAM_DISPLAY_NAME "指纹管理")
set(CPACK_COMPONENT_DEMO_DISPLAY_NAME "Demo: simulated reader and sample database maker")
set(CPACK_COMPONENT_DEMO_DISABLED ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
