# Run by ctest (cmake -P): PROGRAM, a whole test suite, with TMPDIR set to a
# directory of its own, DIR, which must be empty once it has passed. A test's
# child that ends without its fixture's clean-up (a death test's, say)
# leaves a directory there.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${DIR} ${PROGRAM} --gtest_brief=1
  RESULT_VARIABLE status)
file(GLOB left RELATIVE ${DIR} ${DIR}/*)
file(REMOVE_RECURSE ${DIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${status})")
endif()
if(left)
  message(FATAL_ERROR "${PROGRAM} left in its temporary directory: ${left}")
endif()
