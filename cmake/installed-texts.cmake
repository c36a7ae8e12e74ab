# Writes the installed texts that name installed paths (the manual pages,
# gzipped as Debian keeps them, the systemd unit and the crontab example)
# with the paths of one prefix. Run as a script, at build time with the
# configured prefix and again at install time with the prefix of the install
# (cmake --install --prefix, or /usr inside cpack).
#   cmake -DSRC=<source dir> -DOUT=<dir> -DPREFIX=<prefix> -DBINDIR=bin
#         -DDOCDIR=share/doc/duv -P installed-texts.cmake
# Writes OUT/man/<page>.1 and .1.gz and OUT/examples/<file>.
foreach(var SRC OUT PREFIX BINDIR DOCDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "installed-texts.cmake: ${var} is not set")
  endif()
endforeach()

# Absolute unless the directory is given as one already (GNUInstallDirs).
foreach(dir BINDIR DOCDIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(full_${dir} "${${dir}}")
  else()
    set(full_${dir} "${PREFIX}/${${dir}}")
  endif()
endforeach()

# In a manual page a "-" is a hyphen and a "\" starts an escape: paths are
# written with "\-" and "\e".
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${OUT}/man ${OUT}/examples)
roff_text(DUV_DOC_DIR "${full_DOCDIR}")
roff_text(DUV_BIN_DIR "${full_BINDIR}")
foreach(page duv cfgmigr duvuop)
  configure_file(${SRC}/man/${page}.1.in ${OUT}/man/${page}.1 @ONLY)
  # -n: no name or time in the header, so the same page gives the same bytes.
  execute_process(COMMAND gzip -9 -n -c ${OUT}/man/${page}.1 OUTPUT_FILE ${OUT}/man/${page}.1.gz
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${page}.1 failed")
  endif()
endforeach()

set(DUV_DOC_DIR "${full_DOCDIR}")
set(DUV_BIN_DIR "${full_BINDIR}")
# cron's own PATH is /usr/bin:/bin; the programs' directory goes in front.
if(full_BINDIR STREQUAL "/usr/bin" OR full_BINDIR STREQUAL "/bin")
  set(DUV_CRON_PATH "/usr/bin:/bin")
else()
  set(DUV_CRON_PATH "${full_BINDIR}:/usr/bin:/bin")
endif()
foreach(example duv-lists.service duv.crontab)
  configure_file(${SRC}/examples/nightly/${example}.in ${OUT}/examples/${example} @ONLY)
endforeach()
