# What `cmake --install` puts under the prefix: the program, its manual page,
# and the documents (the README with its screenshots) with the sample network
# directory. The Debian package (debian/) installs the same through it.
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
