# Read by cpack before it makes the packages (CPACK_PROJECT_CONFIG_FILE): the
# time that every file in them carries, so that two builds of one commit give
# the same packages byte for byte. A SOURCE_DATE_EPOCH given from outside
# stands; else the time of the last commit, or, outside a git checkout, the
# time of the Debian changelog's latest entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_KESTREL_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE kestrel_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE kestrel_status ERROR_QUIET)
  if(NOT kestrel_status EQUAL 0 OR NOT kestrel_epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_KESTREL_DEBIAN_DIR}/changelog -S Timestamp
      OUTPUT_VARIABLE kestrel_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE kestrel_status ERROR_QUIET)
  endif()
  if(kestrel_status EQUAL 0 AND kestrel_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${kestrel_epoch})
  else()
    message(WARNING "No time for SOURCE_DATE_EPOCH (neither git nor dpkg-parsechangelog gave one): "
      "the packages carry the time of this build and differ from build to build")
  endif()
endif()
