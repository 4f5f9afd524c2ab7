# Typesets the user manual: cmake -DSOURCE=<manual.ms> -DOUTPUT=<manual.pdf> -P BuildManual.cmake
# Not every generator makes an output's folder before its command runs.
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND groff -ms -Tpdf -wall "${SOURCE}"
  OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR errors)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "groff could not typeset ${SOURCE}:\n${errors}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
