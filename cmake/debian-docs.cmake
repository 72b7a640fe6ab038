# What a Debian package carries beside the program: its copyright file in
# Debian's machine-readable format, its changelog and a manual page, the
# last two compressed as Debian wants them (gzip -9n: no name, no time).

# The copyright file, made from LICENSE: each line of the licence indented by
# one blank, an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "\n+$" "" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
string(REPLACE "\n \n" "\n .\n" license_text "${license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: mwu-calc

Files: *
Copyright: ${MWU_YEAR} The mwu-calc developers
License: Expat
${license_text}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

file(WRITE ${PROJECT_BINARY_DIR}/changelog
"mwu-calc (${PROJECT_VERSION}) unstable; urgency=medium

  * First release: the Mann-Whitney U test on two unpaired samples, with
    exact P values, effect sizes and the Hodges-Lehmann shift.

 -- ${CPACK_PACKAGE_CONTACT}  Sun, 13 Dec 2026 12:00:00 +0000
")

find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT changelog.gz mwu-calc.1.gz
  COMMAND ${GZIP} -9nc ${PROJECT_BINARY_DIR}/changelog > changelog.gz
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/window/mwu-calc.1 > mwu-calc.1.gz
  DEPENDS ${PROJECT_BINARY_DIR}/changelog ${PROJECT_SOURCE_DIR}/window/mwu-calc.1
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
add_custom_target(debian_docs ALL DEPENDS changelog.gz mwu-calc.1.gz)

include(GNUInstallDirs)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_BINARY_DIR}/mwu-calc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
