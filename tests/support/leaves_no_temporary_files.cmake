# Run by ctest (cmake -P) around a suite's tests, which share DIR as TMPDIR:
# with STEP=make before the first of them, DIR made anew and empty; with
# STEP=check after the last, DIR must be empty, and is removed.
cmake_minimum_required(VERSION 3.25)
if(STEP STREQUAL "make")
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  return()
endif()
file(GLOB left RELATIVE ${DIR} ${DIR}/*)
file(REMOVE_RECURSE ${DIR})
# The set's own directory goes with its last suite.
get_filename_component(set_dir ${DIR} DIRECTORY)
file(GLOB others ${set_dir}/*)
if(NOT others)
  file(REMOVE_RECURSE ${set_dir})
endif()
if(left)
  message(FATAL_ERROR "the suite's tests left in their temporary directory ${DIR}: ${left}")
endif()
