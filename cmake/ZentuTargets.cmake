# Shared compile settings and the helpers that declare the layer libraries and test programs.

add_library(zentu_options INTERFACE)
target_compile_features(zentu_options INTERFACE cxx_std_17)
target_compile_options(zentu_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -ffp-contract=off>)
target_include_directories(zentu_options INTERFACE
  ${ZENTU_ROOT}/Source/Common ${ZENTU_ROOT}/Source)
set(CMAKE_CXX_EXTENSIONS OFF)

# zentu_layer(<target> DIRS <dir>... [DEPENDS <target>...])
# A static library over every .cpp below the given folders (relative to Source/Common/Zentu or
# absolute). New files are picked up at the next build.
function(zentu_layer target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPENDS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    if(NOT IS_ABSOLUTE ${dir})
      set(dir ${ZENTU_ROOT}/Source/Common/Zentu/${dir})
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  # A layer that is still header-only gets an empty unit so that it links like the others.
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_unit.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Keeps the library non-empty while the layer is header-only.\n")
  endif()
  add_library(${target} STATIC ${sources} ${stub})
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${target} PUBLIC zentu_options ${ARG_DEPENDS})
endfunction()

# zentu_test(<name> SOURCES <file>... LIBS <target>... [NO_MAIN])
function(zentu_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;LIBS" ${ARGN})
  # ThreadSanitizer's runtime owns operator new, so the allocation counter cannot replace it there.
  if(NOT ZENTU_ALLOC_TESTS AND "zentu_alloc_counter" IN_LIST ARG_LIBS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES CXX_EXTENSIONS OFF)
  if(ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# zentu_test_area(<folder under Tests> LIBS <target>...): one program for every .cpp of the folder.
function(zentu_test_area area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ZENTU_ROOT}/Tests/${area}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${area}")
  string(TOLOWER ${name} name)
  zentu_test(${name} SOURCES ${sources} LIBS ${ARG_LIBS} ${ZENTU_TEST_SUPPORT})
endfunction()
