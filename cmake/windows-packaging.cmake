# The Windows delivery: an NSIS installer (Program Files, a Start-menu shortcut 指纹管理, an
# uninstaller) and a zip, both made by `cpack -G "NSIS;ZIP"`. The program is installed as
# 指纹仪管理软件.exe, the file name its version record gives, so its message boxes carry
# 指纹仪管理软件 as their caption. The simulator and the sample-database maker come along in
# demo/ (an installer component that is off unless chosen).
#
# What is delivered is built Release and stripped whatever this tree's build type: a Release
# tree builds the three executables itself; any other tree builds them in a Release tree of its
# own (delivery-release/ inside it) and delivers those.
#
# Both packages hold exactly the components named here: the build's other install rules (the
# executables under their build names) are not part of the delivery.
foreach(target kestrel kestrel-sim kestrel-sampledb)
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-s>)
endforeach()

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(KESTREL_DELIVERY_BUILD_DIR ${CMAKE_BINARY_DIR})
  set(KESTREL_DELIVERED_PROGRAM $<TARGET_FILE:kestrel>)
  set(KESTREL_DELIVERED_SIM $<TARGET_FILE:kestrel-sim>)
  set(KESTREL_DELIVERED_SAMPLEDB $<TARGET_FILE:kestrel-sampledb>)
else()
  include(ExternalProject)
  set(KESTREL_DELIVERY_BUILD_DIR ${CMAKE_BINARY_DIR}/delivery-release)
  set(KESTREL_DELIVERED_PROGRAM ${KESTREL_DELIVERY_BUILD_DIR}/src/app/kestrel.exe)
  set(KESTREL_DELIVERED_SIM ${KESTREL_DELIVERY_BUILD_DIR}/src/app/kestrel-sim.exe)
  set(KESTREL_DELIVERED_SAMPLEDB ${KESTREL_DELIVERY_BUILD_DIR}/tools/kestrel-sampledb.exe)
  # Built with every build of this tree (its own build decides what is out of date), two jobs
  # at most as everything here.
  ExternalProject_Add(kestrel_delivery_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${KESTREL_DELIVERY_BUILD_DIR}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
               -DKESTREL_SQLITE_DIR=${KESTREL_SQLITE_DIR} -DKESTREL_WERROR=${KESTREL_WERROR}
               -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j2
                  --target kestrel kestrel-sim kestrel-sampledb
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${KESTREL_DELIVERED_PROGRAM} ${KESTREL_DELIVERED_SIM}
                     ${KESTREL_DELIVERED_SAMPLEDB})
endif()
# The program's file name and its shortcut's title, named once for the install rules and the
# installer script.
set(CPACK_KESTREL_PROGRAM "指纹仪管理软件.exe")
set(CPACK_KESTREL_PROGRAM_TITLE "指纹管理")
install(PROGRAMS ${KESTREL_DELIVERED_PROGRAM} DESTINATION . RENAME ${CPACK_KESTREL_PROGRAM}
        COMPONENT delivered_program)
install(PROGRAMS ${KESTREL_DELIVERED_SIM} ${KESTREL_DELIVERED_SAMPLEDB} DESTINATION demo
        COMPONENT delivered_demo)

set(CPACK_PACKAGE_NAME Kestrel)
set(CPACK_PACKAGE_VENDOR "Kestrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "指纹管理：管理可用指纹使用扫描仪的用户")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kestrel")
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_COMPONENTS_ALL delivered_program delivered_demo)
# Named once for CPack and for the tests of the packages (include(CPack) changes
# CPACK_PACKAGE_FILE_NAME when it writes the source-package configuration).
set(KESTREL_WINDOWS_PACKAGE "Kestrel-${PROJECT_VERSION}-win32")
set(CPACK_PACKAGE_FILE_NAME ${KESTREL_WINDOWS_PACKAGE})

# The installer, from this project's own script (cmake/nsis/NSIS.template.in): Unicode, in
# Simplified Chinese, no licence page, a finish page that can start the program, a version
# record of its own. The script writes the Start-menu shortcut itself (CPACK_KESTREL_PROGRAM_TITLE
# to CPACK_KESTREL_PROGRAM, in the installation folder itself).
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)
set(CPACK_NSIS_DISPLAY_NAME "Kestrel 指纹管理")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
set(CPACK_NSIS_MUI_ICON "${CMAKE_BINARY_DIR}/src/win32/kestrel.ico")
set(CPACK_NSIS_MUI_UNIICON "${CMAKE_BINARY_DIR}/src/win32/kestrel.ico")
set(CPACK_KESTREL_UNINSTALL_SHORTCUT "卸载指纹管理")
set(CPACK_KESTREL_INSTALLER_DESCRIPTION "指纹管理 安装程序")
set(CPACK_COMPONENT_DELIVERED_PROGRAM_DISPLAY_NAME ${CPACK_KESTREL_PROGRAM_TITLE})
set(CPACK_COMPONENT_DELIVERED_PROGRAM_DESCRIPTION
    "指纹管理程序：管理可用指纹使用扫描仪的用户。")
set(CPACK_COMPONENT_DELIVERED_PROGRAM_REQUIRED ON)
set(CPACK_COMPONENT_DELIVERED_DEMO_DISPLAY_NAME "演示：模拟指纹仪和示例数据库")
set(CPACK_COMPONENT_DELIVERED_DEMO_DESCRIPTION
    "不接指纹仪也能试用的模拟版程序，以及生成示例数据库的工具，装在 demo 文件夹中。")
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
