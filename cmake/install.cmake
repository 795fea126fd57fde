# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, and the Debian package that CPack builds
# from the same rules (`cpack -G DEB` in a Release build tree).
include(GNUInstallDirs)

install(TARGETS zt-kori zt-kori-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped data files that `zt-kori --init` copies into a new working folder.
file(GLOB ZT_DATA_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
install(FILES ${ZT_DATA_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/zt-kori)

# Manual pages and the changelog go out compressed as Debian wants them:
# gzip -9n, so the same page gives the same bytes at every build.
find_program(ZT_GZIP gzip REQUIRED)
function(zt_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ZT_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

set(ZT_COMPRESSED)
foreach(page zt-kori.1 zt-kori-export.1)
  zt_gzip(${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page}.gz)
  list(APPEND ZT_COMPRESSED ${PROJECT_BINARY_DIR}/man/${page}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man ${PROJECT_BINARY_DIR}/doc)

set(ZT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zt-kori)
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.Debian.in
               ${PROJECT_BINARY_DIR}/doc/changelog.Debian @ONLY)
zt_gzip(${PROJECT_BINARY_DIR}/doc/changelog.Debian ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz)
list(APPEND ZT_COMPRESSED ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz)
# The README is the user's manual beside the pages; compressed, as Debian
# wants every document over 4 kB.
zt_gzip(${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/doc/README.md.gz)
list(APPEND ZT_COMPRESSED ${PROJECT_BINARY_DIR}/doc/README.md.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz
              ${PROJECT_BINARY_DIR}/doc/README.md.gz
        DESTINATION ${ZT_DOC_DIR})
add_custom_target(zt_compressed_docs ALL DEPENDS ${ZT_COMPRESSED})

set(CPACK_PACKAGE_NAME zt-kori)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zt-kori authors <zt-kori@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "contest logger and CW keyer for Linux terminals")
set(CPACK_PACKAGE_DESCRIPTION
    "zt-kori logs an amateur radio contest on a text terminal, keys CW on serial\n\
or parallel port lines and exports the log as Cabrillo and ADIF files\n\
(zt-kori-export).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time for the hamlib and rigctld targets only, so the
# dependency scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libhamlib4")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cwdaemon, libhamlib-utils")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
include(CPack)
