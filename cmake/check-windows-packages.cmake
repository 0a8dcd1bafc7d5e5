# Builds the Windows delivery with CPack (NSIS installer and zip) from a built tree and checks
# what the two packages hold:
#  - the zip (unzip -l): exactly the delivered files under one top folder, each byte for byte
#    the executable built for it;
#  - the delivered executables: built by a Release tree, stripped (no symbols, no debug
#    sections), each with its version record;
#  - the installer: it exists and is a Windows program with a version record; its contents are
#    listed with 7z when p7zip is installed, and the NSIS script CPack generated must install
#    the same files, create the Start-menu shortcuts 指纹管理 (to the program) and 卸载指纹管理,
#    write the uninstaller, be a Unicode installer in Simplified Chinese alone, with no licence
#    page, a finish page that can start the program, a description of each component, and
#    write no registry key but the Programs and Features entry it removes again.
# Usage: cmake -DCPACK=<cpack> -DBUILD_DIR=<build folder> -DOUT=<output folder>
#              -DPACKAGE=<package file name without extension> -DPROGRAM=<kestrel.exe>
#              -DSIM=<kestrel-sim.exe> -DSAMPLEDB=<kestrel-sampledb.exe>
#              -DDELIVERY_BUILD_DIR=<the tree that built them> -DOBJDUMP=<objdump>
#              -DCHECK_VERSION_RECORDS=<command of check-version-records.py>
#              -P check-windows-packages.cmake
cmake_minimum_required(VERSION 3.22)

set(failures "")
# Records a failure unless the condition (the arguments of an if()) holds.
macro(check)
  cmake_parse_arguments(C "" "MESSAGE" "IF" ${ARGN})
  if(NOT (${C_IF}))
    list(APPEND failures "${C_MESSAGE}")
  endif()
endmacro()

# The installed paths (sorted) and, in the same order, the build outputs they must be.
set(delivered "demo/kestrel-sampledb.exe" "demo/kestrel-sim.exe" "指纹仪管理软件.exe")
set(sources ${SAMPLEDB} ${SIM} ${PROGRAM})

file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} -G "NSIS;ZIP" -B ${OUT} --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE log
                ERROR_VARIABLE log)
message(STATUS "${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result})")
endif()
set(zip ${OUT}/${PACKAGE}.zip)
set(installer ${OUT}/${PACKAGE}.exe)

# --- the zip ----------------------------------------------------------------------------------
execute_process(COMMAND unzip -l ${zip} RESULT_VARIABLE result OUTPUT_VARIABLE listing)
check(IF result EQUAL 0 MESSAGE "unzip -l ${zip} failed")
message(STATUS "unzip -l:\n${listing}")
string(REGEX MATCHALL "[0-9]+-[0-9]+-[0-9]+ +[0-9]+:[0-9]+ +[^\n]+" entries "${listing}")
set(zip_files "")
foreach(entry ${entries})
  string(REGEX REPLACE "^[^ ]+ +[^ ]+ +" "" name "${entry}")
  if(NOT name MATCHES "/$") # folders
    list(APPEND zip_files "${name}")
  endif()
endforeach()
list(SORT zip_files)
set(expected_zip "")
foreach(file ${delivered})
  list(APPEND expected_zip "${PACKAGE}/${file}")
endforeach()
check(IF zip_files STREQUAL expected_zip
      MESSAGE "the zip holds [${zip_files}], expected [${expected_zip}]")

set(unpacked ${OUT}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked}
                RESULT_VARIABLE result)
check(IF result EQUAL 0 MESSAGE "the zip does not unpack")
foreach(file source IN ZIP_LISTS delivered sources)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${unpacked}/${PACKAGE}/${file}
                          ${source} RESULT_VARIABLE result)
  check(IF result EQUAL 0 MESSAGE "the zip's ${file} is not ${source}")
endforeach()

# --- what is delivered: Release, stripped, version records -----------------------------------
file(STRINGS ${DELIVERY_BUILD_DIR}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
check(IF build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release"
      MESSAGE "the delivered executables come from a '${build_type}' tree, not a Release one")
foreach(file ${delivered})
  set(path ${unpacked}/${PACKAGE}/${file})
  execute_process(COMMAND ${OBJDUMP} -h ${path} OUTPUT_VARIABLE sections RESULT_VARIABLE result)
  check(IF result EQUAL 0 MESSAGE "objdump -h ${file} failed")
  string(REGEX MATCH "\\.debug_[a-z_]+" debug "${sections}")
  check(IF NOT debug MESSAGE "${file} carries debug sections (${debug})")
  execute_process(COMMAND ${OBJDUMP} -t ${path} OUTPUT_VARIABLE symbols)
  string(FIND "${symbols}" "no symbols" none)
  check(IF none GREATER -1 MESSAGE "${file} is not stripped of its symbols")
endforeach()

# --- the installer ----------------------------------------------------------------------------
check(IF EXISTS ${installer} MESSAGE "no installer ${installer}")
if(EXISTS ${installer})
  file(READ ${installer} head LIMIT 2 HEX)
  check(IF head STREQUAL "4d5a" MESSAGE "the installer is not a Windows program")
endif()

# The version records, read back from the files delivered (the expected strings written out).
set(program_dir ${unpacked}/${PACKAGE})
execute_process(COMMAND ${CHECK_VERSION_RECORDS}
                        ${program_dir}/指纹仪管理软件.exe 指纹管理 指纹仪管理软件.exe 1.2.5
                        ${program_dir}/demo/kestrel-sim.exe 指纹管理（模拟指纹仪） kestrel-sim.exe 1.2.5
                        ${program_dir}/demo/kestrel-sampledb.exe 示例数据库生成工具
                        kestrel-sampledb.exe 1.2.5
                        ${installer} "指纹管理 安装程序" - 1.2.5
                RESULT_VARIABLE result OUTPUT_VARIABLE records ERROR_VARIABLE records)
message(STATUS "version records: ${records}")
check(IF result EQUAL 0 MESSAGE "version records not as expected:\n${records}")

find_program(SEVEN_ZIP 7z) # the full p7zip: 7za and 7zr cannot read installers
if(SEVEN_ZIP)
  execute_process(COMMAND ${SEVEN_ZIP} l ${installer} RESULT_VARIABLE result
                  OUTPUT_VARIABLE listing)
  check(IF result EQUAL 0 MESSAGE "7z l ${installer} failed")
  message(STATUS "7z l:\n${listing}")
  # Entries are the lines after the attribute column; the installer's own plug-ins aside.
  string(REGEX MATCHALL "\\.\\.\\.\\.\\. +[0-9]+ +[0-9]* *[^\n]+" entries "${listing}")
  set(installed "")
  foreach(entry ${entries})
    string(REGEX REPLACE "^\\.\\.\\.\\.\\. +[0-9]+ +([0-9]+ +)?" "" name "${entry}")
    if(NOT name MATCHES "^\\$PLUGINSDIR/")
      list(APPEND installed "${name}")
    endif()
  endforeach()
  list(SORT installed)
  set(expected_installed ${delivered} Uninstall.exe)
  list(SORT expected_installed)
  check(IF installed STREQUAL expected_installed
        MESSAGE "the installer holds [${installed}], expected [${expected_installed}]")
else()
  message(STATUS "7z not found: the installer's contents are checked in its NSIS script only")
endif()

# The script CPack generated: every file is installed from the staged components (and removed
# by the uninstaller), the shortcut points at the program, the uninstaller is written.
set(nsis_dir ${OUT}/_CPack_Packages/win32/NSIS)
file(READ ${nsis_dir}/project.nsi script)
foreach(file ${delivered})
  file(GLOB staged ${nsis_dir}/${PACKAGE}/*/${file})
  check(IF staged MESSAGE "the installer's staging has no ${file}")
  string(REPLACE "/" "\\" windows_path "${file}")
  string(FIND "${script}" "Delete \"$INSTDIR\\${windows_path}\"" at)
  check(IF at GREATER -1 MESSAGE "the NSIS script does not list ${file}")
endforeach()
# CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\指纹管理.lnk" "$INSTDIR\指纹仪管理软件.exe"
set(link "\\$SMPROGRAMS\\\\\\$STARTMENU_FOLDER\\\\指纹管理\\.lnk")
set(target "\\$INSTDIR\\\\指纹仪管理软件\\.exe")
string(REGEX MATCH "CreateShortCut \"${link}\" \"${target}\"" shortcut "${script}")
check(IF shortcut MESSAGE "the NSIS script creates no Start-menu shortcut 指纹管理 to the program")
string(REGEX MATCH "InstallDir \"\\$PROGRAMFILES\\\\Kestrel\"" install_dir "${script}")
check(IF install_dir MESSAGE "the NSIS script does not install into Program Files")
string(FIND "${script}" "!define UNINSTALLER \"Uninstall.exe\"" named)
string(FIND "${script}" "WriteUninstaller \"$INSTDIR\\\${UNINSTALLER}\"" at)
check(IF named GREATER -1 AND at GREATER -1 MESSAGE "the NSIS script writes no uninstaller")
string(REGEX MATCH "CreateShortCut \"\\$SMPROGRAMS\\\\\\$STARTMENU_FOLDER\\\\卸载指纹管理\\.lnk\""
       uninstall_link "${script}")
check(IF uninstall_link MESSAGE "the NSIS script creates no shortcut 卸载指纹管理")
string(REGEX MATCH "(^|\n)Unicode true" unicode "${script}")
check(IF unicode MESSAGE "the installer is not a Unicode installer")
string(REGEX MATCHALL "MUI_LANGUAGE \"[^\"]*\"" languages "${script}")
check(IF languages STREQUAL "MUI_LANGUAGE \"SimpChinese\""
      MESSAGE "the installer's languages are [${languages}], expected Simplified Chinese alone")
string(FIND "${script}" "MUI_PAGE_LICENSE" licence)
check(IF licence EQUAL -1 MESSAGE "the installer shows a licence page")
string(REGEX MATCH "MUI_FINISHPAGE_RUN \"\\$INSTDIR\\\\指纹仪管理软件\\.exe\"" run "${script}")
check(IF run MESSAGE "the finish page cannot start the program")
string(REGEX MATCHALL "MUI_DESCRIPTION_TEXT \\$\\{delivered_[a-z]+\\} \"[^\"]+\"" descriptions
       "${script}")
list(LENGTH descriptions described)
check(IF described EQUAL 2 MESSAGE "the components' descriptions are [${descriptions}]")
string(REGEX MATCHALL "WriteReg[A-Za-z]* [A-Z]+ \"[^\"]*\"" registry_writes "${script}")
list(REMOVE_DUPLICATES registry_writes)
set(only_uninstall_entry OFF)
if(registry_writes STREQUAL "WriteRegStr HKLM \"\${UNINSTALL_KEY}\";WriteRegDWORD HKLM \"\${UNINSTALL_KEY}\"")
  set(only_uninstall_entry ON)
endif()
check(IF only_uninstall_entry
      MESSAGE "the installer writes registry keys besides its uninstall entry: [${registry_writes}]")

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the Windows packages are not right:\n  ${text}")
endif()
message(STATUS "checked: ${zip} and ${installer}")
