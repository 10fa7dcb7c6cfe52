# The Debian package: `cmake --build build --target package` lays out every
# install() rule of the project under /usr (the installation values under
# /etc/xdg) and makes voxtide_<version>_<arch>.deb in the build folder, with
# its run-time dependencies computed by dpkg-shlibdeps.

set(VX_PACKAGE_MAINTAINER "Voxtide maintainers <maintainers@voxtide.org>"
    CACHE STRING "Maintainer field of the Debian package (\"Name <address>\")")

# The manual pages (gzipped as Debian wants them), the copyright file and the
# Debian changelog, made in the build folder and installed like the rest.
set(vx_docs_dir "${CMAKE_BINARY_DIR}/share/doc/voxtide")
set(vx_man_dir "${CMAKE_BINARY_DIR}/share/man/man1")
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright ${vx_docs_dir}/copyright @ONLY)
set(VX_DEBIAN_REVISION 1)
set(VX_DEBIAN_VERSION "${PROJECT_VERSION}-${VX_DEBIAN_REVISION}")
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
find_program(VX_GZIP gzip REQUIRED)
set(vx_package_docs ${vx_docs_dir}/changelog.Debian.gz)
add_custom_command(OUTPUT ${vx_docs_dir}/changelog.Debian.gz
  COMMAND ${VX_GZIP} -9n -c ${CMAKE_BINARY_DIR}/debian/changelog.Debian > ${vx_docs_dir}/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian
  COMMENT "Compressing the Debian changelog")
foreach(page vxp.1 vxcard.1)
  add_custom_command(OUTPUT ${vx_man_dir}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${vx_man_dir}
    COMMAND ${VX_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/data/man/${page} > ${vx_man_dir}/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/data/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND vx_package_docs ${vx_man_dir}/${page}.gz)
  install(FILES ${vx_man_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(vx_package_docs ALL DEPENDS ${vx_package_docs})
install(FILES ${vx_docs_dir}/copyright ${vx_docs_dir}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/voxtide)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voxtide)
set(CPACK_PACKAGE_VENDOR "Voxtide developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dictation companion for portable voice recorders")
set(CPACK_PACKAGE_DESCRIPTION
"Voxtide lists the recordings of a connected portable voice recorder,
transfers them, converts each into a mono IMA ADPCM WAVE file that carries
the recording date, time and quality, and files them in a message store on
disk. Its window shows the store as a folder tree and a sortable file list,
plays files with a transport bar, manages files and folders, records
directly to the PC with the recorder as microphone and sets the recorder's
clock. Transfers also run from the command line.
.
The package holds the program vxp, the converter library, a virtual recorder
whose memory card is a folder, and the card tool vxcard. The user interface
is in Japanese.")
# Version 1.0.0-1: the packaging is kept apart from the program (a Debian
# revision), so the changelog is changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VX_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://voxtide.org/")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VX_PACKAGE_MAINTAINER})
# Library dependencies from the binaries (the private libraries of
# /usr/lib/voxtide are found in the build tree); the Japanese fonts are what
# the window needs beyond them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib/voxtide")
# FFmpeg's libraries and libsndfile are opened at run time (dss/libav.h,
# playback/playbackfile.cpp), so the binaries do not name them: the packages
# of the major versions built against are listed here and merged with the
# computed ones.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VX_PACKAGE_LIBAV REQUIRED libavformat libavcodec libavutil)
set(vx_libav_packages "")
foreach(lib IN ITEMS libavformat libavcodec libavutil)
  string(REGEX MATCH "^[0-9]+" vx_major "${VX_PACKAGE_LIBAV_${lib}_VERSION}")
  list(APPEND vx_libav_packages "${lib}${vx_major}")
endforeach()
list(APPEND vx_libav_packages libsndfile1)
list(JOIN vx_libav_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/data/debian/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Everything under /usr: installed through DESTDIR with the prefix /usr, so
# that what the install step writes (the help folder in the installation
# values) names the installed place, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
