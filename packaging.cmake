# Installation and the Debian packages. Component "program" (package kestrel): the program,
# its desktop entry, icon, AppStream metainfo, manual page and Debian docs. Component
# "simulator" (package kestrel-demo): kestrel-sim and kestrel-sampledb with their manual pages
# and docs, so the tool can be tried without the scanner's software; a plain install leaves it
# out.
include(GNUInstallDirs)

set(kestrel_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(kestrel_gz_dir ${PROJECT_BINARY_DIR}/packaging)
set(kestrel_doc ${CMAKE_INSTALL_DATADIR}/doc)
set(kestrel_man1 ${CMAKE_INSTALL_MANDIR}/man1)

# Compresses a file from packaging/ into the build tree at configure time, the way Debian
# ships changelogs and manual pages: gzip -9n, no name or time stamp, so builds are
# reproducible. Editing the source re-runs the configure step.
function(kestrel_gzip name)
  find_program(KESTREL_GZIP gzip REQUIRED)
  file(MAKE_DIRECTORY ${kestrel_gz_dir})
  execute_process(COMMAND ${KESTREL_GZIP} -9n -c ${kestrel_packaging}/${name}
                  OUTPUT_FILE ${kestrel_gz_dir}/${name}.gz
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of packaging/${name} failed: ${status}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kestrel_packaging}/${name})
endfunction()
foreach(name changelog kestrel.1 kestrel-sim.1 kestrel-sampledb.1)
  kestrel_gzip(${name})
endforeach()

install(FILES res/app.kestrel.kestrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(FILES res/app.kestrel.kestrel.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
install(FILES res/kestrel.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps COMPONENT program)
install(FILES ${kestrel_gz_dir}/kestrel.1.gz DESTINATION ${kestrel_man1} COMPONENT program)
install(FILES ${kestrel_packaging}/copyright ${kestrel_gz_dir}/changelog.gz
        DESTINATION ${kestrel_doc}/kestrel COMPONENT program)

# Every package carries its own copyright file and changelog (Debian wants them per package).
install(FILES ${kestrel_gz_dir}/kestrel-sim.1.gz ${kestrel_gz_dir}/kestrel-sampledb.1.gz
        DESTINATION ${kestrel_man1} COMPONENT simulator EXCLUDE_FROM_ALL)
install(FILES ${kestrel_packaging}/copyright ${kestrel_gz_dir}/changelog.gz
        DESTINATION ${kestrel_doc}/kestrel-demo COMPONENT simulator EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VENDOR "Kestrel developers")
set(CPACK_PACKAGE_CONTACT "Kestrel developers <developers@kestrel.app>")
set(CPACK_GENERATOR DEB)
# Installed binaries are stripped: no debug symbols are shipped.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program simulator)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from what each binary links; the CJK font is needed for the texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")

# The first line of each description is the synopsis; CPack indents the rest and turns
# blank lines into paragraph breaks.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME kestrel)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "manage who may use the document scanner by fingerprint
Kestrel sits beside a document scanner's own software and works on that
software's database file. An administrator logs in with the name and
password kept there (and can change them), switches fingerprint scanning
on or off, lists the fingerprint users, enrols a new user by capturing one
finger twice on the USB fingerprint module, and deletes one user or all of
them. Every text it shows is Chinese.

This package holds the program for the real reader: it loads the module's
library libSynoAPIEx.so, which is not part of the package, and finds the
reader through SCSI pass-through. To try the tool without the hardware,
install kestrel-demo.")

set(CPACK_DEBIAN_SIMULATOR_PACKAGE_NAME kestrel-demo)
set(CPACK_DEBIAN_SIMULATOR_DESCRIPTION "try the fingerprint-user manager without the scanner
Kestrel manages who may use a document scanner by fingerprint: an
administrator logs in, switches fingerprint scanning on or off, enrols
users by capturing one finger twice and deletes them.

This package lets anyone try it without the scanner's software or the
fingerprint module: kestrel-sim is the same program linked with a
simulated reader that plays a scriptable user, and kestrel-sampledb
writes a sample database to work on.")

include(CPack)
