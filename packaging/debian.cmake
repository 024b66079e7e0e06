# The Debian package, made with `cpack -G DEB` in the build tree, with its
# debugging symbols package beside it. The manual page is compressed and the
# changelog and copyright file are added by deb_files.cmake once CPack has
# staged the installed files; dbgsym_files.cmake finishes the symbols
# package; source_date.cmake gives both their time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the KESTREL developers")
set(CPACK_PACKAGE_CONTACT "KESTREL developers <kestrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the message areas of a bulletin-board network by subject")
set(CPACK_PACKAGE_DESCRIPTION
  "KESTREL searches the list files of a message network's directory (SUBS.1 to
SUBS.5 and SUBS.LST) for a word or phrase, without regard to case, and shows
the host, type, flags and description of each matching message area, seven to
a page. It draws a PC-style 80 x 25 colour text screen in an ordinary terminal
and plays a short tune at start through ALSA, where there is sound.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The program's debugging symbols go into a package of their own beside it,
# kestrel-dbgsym, as Debian makes them: CPack takes them out of the program
# under its build ID and strips it, so the program is installed unstripped.
# They are the full debugging information where the build has it (-g, as
# with dpkg-buildflags or RelWithDebInfo), else the symbol table.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound library is opened at run time, so dpkg-shlibdeps cannot see it;
# without it the program runs silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2 | libasound2t64")

set(CPACK_KESTREL_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(CPACK_KESTREL_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/dbgsym_files.cmake)
include(CPack)
