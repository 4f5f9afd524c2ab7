# An install stripped as a package ships it (cmake --install --strip, which make install gives):
# the programs and shared objects lose their debug information and the symbols the dynamic loader
# does not need; the build folder keeps its debug information for the debugger.

# At configure time: strips what the install put under FOLDER (relative to the prefix).
function(wavelorn_install_stripped folder)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      include(\"${CMAKE_CURRENT_FUNCTION_LIST_FILE}\")
      wavelorn_strip_folder(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\" \"${CMAKE_STRIP}\")
    endif()")
endfunction()

# At install time: every ELF file under folder, links left alone (their targets are there too).
function(wavelorn_strip_folder folder strip)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${folder}/*")
  foreach(file IN LISTS files)
    if(IS_SYMLINK "${file}")
      continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
      continue()
    endif()
    execute_process(COMMAND "${strip}" --strip-unneeded "${file}" RESULT_VARIABLE result ERROR_VARIABLE said)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "cannot strip ${file}: ${said}")
    endif()
  endforeach()
endfunction()
