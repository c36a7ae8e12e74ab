# CPack runs this after it installed the package's files into its staging
# tree: the files only a Debian package carries (copyright, the Debian
# changelog, the lintian overrides), made at configure time in
# CPACK_DUV_DEBIAN_FILES. file(COPY), not file(INSTALL): DESTDIR, still set
# to the staging tree here, must not be put in front once more.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(COPY "${CPACK_DUV_DEBIAN_FILES}/copyright" "${CPACK_DUV_DEBIAN_FILES}/changelog.Debian.gz"
     DESTINATION "${root}/share/doc/duv" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY "${CPACK_DUV_DEBIAN_FILES}/lintian/duv" DESTINATION "${root}/share/lintian/overrides"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
