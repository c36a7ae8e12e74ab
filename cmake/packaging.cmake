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

# Manual pages, compressed as Debian keeps them.
set(man_out "")
foreach(page ${programs})
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1
    COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/man/${page}.1
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND man_out ${gz})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_out})
install(FILES ${man_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(DEFINED SAMPLE_BOARD_DIST_DIR)
  install(DIRECTORY ${SAMPLE_BOARD_DIST_DIR}/ DESTINATION ${DUV_DOC_DIR}/sample-board)
endif()
install(FILES examples/nightly/duv.crontab examples/nightly/duv-lists.service
              examples/nightly/duv-lists.timer
        DESTINATION ${DUV_DOC_DIR}/examples)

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
set(DUV_PACKAGE_MAINTAINER "DUV for Linux <duv@localhost>" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DUV_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The C++ run time and libc, as the binaries need them; the archivers and the
# browser are used when present.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zip, unzip, arj, p7zip-full, lhasa, chromium | chromium-headless-shell")
include(CPack)
