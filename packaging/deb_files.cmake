# Run by CPack on the staged files before the Debian package is made: the
# manual page and the changelog compressed as Debian wants them (gzip -9n, no
# name or time inside, so that the package is the same from build to build),
# and the licence moved into a machine-readable copyright file.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})

execute_process(COMMAND gzip -9nf ${root}/share/man/man1/kestrel.1 COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9nc ${CPACK_KESTREL_DEBIAN_DIR}/changelog
  OUTPUT_FILE ${doc}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)

# The licence's text from its permission notice on, as a field's continuation
# lines: each indented by one space, an empty line written as a dot.
file(READ ${doc}/LICENSE licence)
string(FIND "${licence}" "Permission" from)
string(SUBSTRING "${licence}" ${from} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: 2026 ${CPACK_PACKAGE_VENDOR}
License: Expat

License: Expat
 ${licence}
")
file(REMOVE ${doc}/LICENSE)

# The program as Debian's own tools leave it before they strip it: without the
# compilers' version notes (.comment), which CPack's strip keeps.
execute_process(COMMAND objcopy --remove-section=.comment ${root}/bin/kestrel COMMAND_ERROR_IS_FATAL ANY)

# The package is not uploaded to Debian, so its first changelog entry closes
# no "intent to package" bug; lintian is told so where it looks.
file(WRITE ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}
"# Not uploaded to Debian: there is no intent-to-package bug to close.
${CPACK_PACKAGE_NAME}: initial-upload-closes-no-bugs
")
