# What `cmake --install` puts under the prefix: the program, its manual page,
# the documents (the README with its screenshots) with the sample network
# directory and drop file, and the systemd units. The Debian package
# (debian/) installs the same through it, the units through dh_installsystemd.
include(GNUInstallDirs)

install(TARGETS kestrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
configure_file(${CMAKE_SOURCE_DIR}/man/kestrel.1.in ${CMAKE_BINARY_DIR}/kestrel.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kestrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where the README's links to them point, beside it.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.png")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/network
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/examples/DOOR32.SYS DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The systemd units that serve telnet callers on a port (kept in debian/,
# where dh_installsystemd finds them for the package, which turns this
# off), installed neither enabled nor started; the service names the
# program where the configured prefix puts it.
option(KESTREL_INSTALL_SYSTEMD_UNITS "Install kestrel.socket and kestrel@.service under lib/systemd/system" ON)
if(KESTREL_INSTALL_SYSTEMD_UNITS)
  set(kestrel_units ${CMAKE_SOURCE_DIR}/debian)
  file(READ ${kestrel_units}/kestrel@.service kestrel_service)
  string(REPLACE "/usr/bin/kestrel" "${CMAKE_INSTALL_FULL_BINDIR}/kestrel" kestrel_service "${kestrel_service}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/systemd/kestrel@.service CONTENT "${kestrel_service}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kestrel_units}/kestrel@.service)
  install(FILES ${kestrel_units}/kestrel.socket ${CMAKE_BINARY_DIR}/systemd/kestrel@.service
    DESTINATION lib/systemd/system)
endif()
