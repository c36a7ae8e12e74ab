# What `cmake --install` puts where, and the Debian package (`cpack -G DEB`
# in the build tree). Only what the programs and the sysop need: the three
# programs, their manual pages, the sample board and the nightly-job examples.
include(GNUInstallDirs)

file(STRINGS ${PROJECT_SOURCE_DIR}/common/version.h version_line REGEX "kDuvVersion = \"")
string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" DUV_VERSION "${version_line}")
set(DUV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/duv)

set(programs duv cfgmigr)
if(TARGET duvuop)
  list(APPEND programs duvuop)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The texts that name installed paths are written for the prefix: once at
# build time for the configured prefix (the build tree's manual pages, which
# the tests lint), and again by the install for the prefix it installs to.
set(texts_script ${PROJECT_SOURCE_DIR}/cmake/installed-texts.cmake)
set(texts_args -DSRC=${PROJECT_SOURCE_DIR} -DBINDIR=${CMAKE_INSTALL_BINDIR} -DDOCDIR=${DUV_DOC_DIR})
file(GLOB text_templates CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.in
     ${PROJECT_SOURCE_DIR}/examples/nightly/*.in)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/texts/man/duv.1.gz
  COMMAND ${CMAKE_COMMAND} ${texts_args} -DOUT=${PROJECT_BINARY_DIR}/texts -DPREFIX=${CMAKE_INSTALL_PREFIX}
          -P ${texts_script}
  DEPENDS ${text_templates} ${texts_script}
  COMMENT "Writing the manual pages and examples for ${CMAKE_INSTALL_PREFIX}"
  VERBATIM)
add_custom_target(installed_texts ALL DEPENDS ${PROJECT_BINARY_DIR}/texts/man/duv.1.gz)
set(staged ${PROJECT_BINARY_DIR}/texts-install)
install(CODE "
  execute_process(COMMAND \${CMAKE_COMMAND} ${texts_args} -DOUT=${staged} -DPREFIX=\${CMAKE_INSTALL_PREFIX}
                          -P ${texts_script} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"the manual pages and examples could not be written\")
  endif()
  file(INSTALL ${staged}/man/duv.1.gz ${staged}/man/cfgmigr.1.gz ${staged}/man/duvuop.1.gz
       DESTINATION \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1)
  file(INSTALL ${staged}/examples/duv.crontab ${staged}/examples/duv-lists.service
               ${PROJECT_SOURCE_DIR}/examples/nightly/duv-lists.timer
       DESTINATION \${CMAKE_INSTALL_PREFIX}/${DUV_DOC_DIR}/examples)
")

if(DEFINED SAMPLE_BOARD_DIST_DIR)
  install(DIRECTORY ${SAMPLE_BOARD_DIST_DIR}/ DESTINATION ${DUV_DOC_DIR}/sample-board)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME duv)
set(CPACK_PACKAGE_VERSION ${DUV_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file area editor and list compiler for ProBoard boards")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "DUV edits the FILES.BBS listings of a ProBoard bulletin board's file areas\n\
in a full-screen text editor and compiles the board's AllFiles, NewFiles,\n\
FREQ, missing-files and orphan-files lists for nightly events. cfgmigr\n\
converts an old DUV.INI into DUV.CFG; duvuop applies queued rewards and\n\
punishments of one user to plain files.")
set(DUV_DEB_MAINTAINER "DUV for Linux Maintainers <maintainers@duv-linux.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DUV_DEB_MAINTAINER})
# Debian revision 1 of the upstream version: the package is not native, so
# its changelog is changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(DUV_DEB_VERSION ${DUV_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The C++ run time and libc, as the binaries need them; the archivers and the
# browser are used when present.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zip, unzip, arj, p7zip-full, lhasa, chromium | chromium-headless-shell")
# copyright (machine-readable, from LICENSE), the Debian changelog and the
# lintian overrides, added to the package's staging tree by CPack.
set(deb_files ${PROJECT_BINARY_DIR}/debian-files)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) )?([^\n]*)\n\n" "" license_text "${license}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
set(license_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" license_text "${license_text}")
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
file(WRITE ${deb_files}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: duv

Files: *
Copyright: ${license_holder}
License: Expat
 ${license_text}
")
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/changelog.Debian.in ${deb_files}/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9 -n -f ${deb_files}/changelog.Debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/lintian-overrides ${deb_files}/lintian/duv COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DUV_DEBIAN_FILES ${deb_files})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb/add-debian-files.cmake)
include(CPack)
