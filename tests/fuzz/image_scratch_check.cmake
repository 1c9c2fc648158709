# The image fuzz target tidies its scratch folder: a run stopped while decoding (here by
# libFuzzer's allocation limit, in the decoder's picture of 1024 x 1024) leaves its folder, and the
# next run removes it with its own when it ends.
#
# Arguments: FUZZ (the target), WORK (an empty scratch folder for the runs), STOPPED (an input whose
# decoding allocates over 2 MB), WHOLE (an input that loads).

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND "${CMAKE_COMMAND}" -E env "FF_FUZZ_SCRATCH=${WORK}" "${FUZZ}"
                        -malloc_limit_mb=2 "${STOPPED}"
                RESULT_VARIABLE stopped OUTPUT_QUIET ERROR_VARIABLE stoppedLog)
if(stopped EQUAL 0)
  message(FATAL_ERROR "the run over ${STOPPED} was not stopped while decoding it:\n${stoppedLog}")
endif()
file(GLOB left "${WORK}/*")
list(LENGTH left leftCount)
if(NOT leftCount EQUAL 1)
  message(FATAL_ERROR "the stopped run should leave its one folder, it left: ${left}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E env "FF_FUZZ_SCRATCH=${WORK}" "${FUZZ}" "${WHOLE}"
                RESULT_VARIABLE whole OUTPUT_QUIET ERROR_VARIABLE wholeLog)
if(NOT whole EQUAL 0)
  message(FATAL_ERROR "the run over ${WHOLE} failed:\n${wholeLog}")
endif()
file(GLOB left "${WORK}/*")
if(left)
  message(FATAL_ERROR "left in the scratch folder after a whole run: ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
