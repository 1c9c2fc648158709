# The fuzz targets that start the program keep to user folders of their own: a run leaves nothing
# in the real user's folders (HOME, with no FACETFORGE_HOME or XDG folders set) and, when it ends,
# nothing in its scratch folder; a home that a stopped run left is removed by the next run.
#
# Arguments: WORK (a folder for the runs; the inputs a run finds go there, not into the corpus),
# CORPUS (the corpus folder), TARGETS (target:corpus pairs separated by "|").

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/scratch")
# A home that a run of a process now gone left behind.
file(MAKE_DIRECTORY "${WORK}/scratch/ff_fuzz_home_999999999_left/config")

string(REPLACE "|" ";" targets "${TARGETS}")
foreach(pair ${targets})
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 target)
  list(GET parts 1 corpus)
  file(MAKE_DIRECTORY "${WORK}/found_${corpus}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=FACETFORGE_HOME
                          --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME "HOME=${WORK}/home"
                          "FF_FUZZ_SCRATCH=${WORK}/scratch" "${target}" -runs=50
                          "${WORK}/found_${corpus}" "${CORPUS}/${corpus}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE log)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the run of ${target} failed:\n${log}")
  endif()
  file(GLOB_RECURSE written LIST_DIRECTORIES true "${WORK}/home/*")
  if(written)
    message(FATAL_ERROR "${target} wrote into the user's folders: ${written}")
  endif()
  file(GLOB left "${WORK}/scratch/*")
  if(left)
    message(FATAL_ERROR "left in the scratch folder after a run of ${target}: ${left}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
