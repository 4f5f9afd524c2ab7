# A fuzz target's run over its seeds, as one of the build's tests:
#   cmake -DTARGET=<program> [-DSEEDS=<folder>] [-DMISSING=<path>] -P RunSeeds.cmake
# The runner says how many inputs it took: fewer than the folder holds is a runner that passed
# some by (a path skipped, a folder not listed), which would leave the row passing having run no
# seed. With MISSING, a path that is not there is named before the seeds: the run must refuse it,
# not take it as an empty input.
set(arguments)
if(DEFINED MISSING)
  list(APPEND arguments ${MISSING})
endif()
set(seed_count 0)
if(DEFINED SEEDS AND NOT SEEDS STREQUAL "")
  list(APPEND arguments ${SEEDS})
  # The runner takes the folder's files, not what lies below it.
  file(GLOB seeds LIST_DIRECTORIES false ${SEEDS}/*)
  list(LENGTH seeds seed_count)
endif()
execute_process(COMMAND ${TARGET} ${arguments} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(DEFINED MISSING)
  if(code EQUAL 0 OR NOT err MATCHES "cannot read ${MISSING}" OR out MATCHES "inputs taken")
    message(FATAL_ERROR "a missing path was not refused (exit ${code})")
  endif()
  return()
endif()
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the seed run failed (exit ${code})")
endif()
if(NOT out MATCHES "(^|\n)${seed_count} inputs taken, and the empty one\n")
  message(FATAL_ERROR "the runner did not say it took the ${seed_count} seeds of ${SEEDS}")
endif()
