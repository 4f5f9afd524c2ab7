# Shared compile settings and the helpers that declare the layer libraries and test programs.

add_library(zentu_options INTERFACE)
target_compile_features(zentu_options INTERFACE cxx_std_17)
target_compile_options(zentu_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -ffp-contract=off>)
target_include_directories(zentu_options INTERFACE
  ${ZENTU_ROOT}/Source/Common ${ZENTU_ROOT}/Source)
set(CMAKE_CXX_EXTENSIONS OFF)

# zentu_layer(<target> [SHARED] [DIRS <dir>...] [FILES <file>...] [EXCLUDE <file>...] [DEPENDS <target>...])
# A static library (a shared one with SHARED: one copy in the process however many modules link it) over every .cpp and .h below the given folders (relative to
# Source/Common/Zentu or absolute) and the given files, less the excluded files. New files are
# picked up at the next build. DEPENDS names exactly the layers whose headers the sources include
# (scripts/check-layers holds the build to that), then any outside library.
function(zentu_layer target)
  cmake_parse_arguments(ARG "SHARED" "" "DIRS;FILES;EXCLUDE;DEPENDS" ${ARGN})
  set(sources ${ARG_FILES})
  foreach(dir IN LISTS ARG_DIRS)
    if(NOT IS_ABSOLUTE ${dir})
      set(dir ${ZENTU_ROOT}/Source/Common/Zentu/${dir})
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  # A layer that is still header-only gets an empty unit so that it links like the others.
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_unit.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Keeps the library non-empty while the layer is header-only.\n")
  endif()
  set(kind STATIC)
  if(ARG_SHARED)
    set(kind SHARED)
  endif()
  add_library(${target} ${kind} ${sources} ${stub})
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${target} PUBLIC zentu_options ${ARG_DEPENDS})
  zentu_record_layer(${target} SOURCES ${sources} DEPENDS ${ARG_DEPENDS})
endfunction()

# zentu_record_layer(<target> SOURCES <file>... DEPENDS <target>...)
# Adds a library to the layer map that zentu_write_layer_map writes for scripts/check-layers.
function(zentu_record_layer target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(lines "layer ${target}")
  foreach(dependency IN LISTS ARG_DEPENDS)
    string(APPEND lines " ${dependency}")
  endforeach()
  string(APPEND lines "\n")
  foreach(source IN LISTS ARG_SOURCES)
    string(APPEND lines "source ${target} ${source}\n")
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY ZENTU_LAYER_MAP "${lines}")
endfunction()

# Writes <build>/zentu-layers.txt: one "layer <target> <declared dependencies>" line per library
# and one "source <target> <file>" line per source file.
function(zentu_write_layer_map)
  get_property(map GLOBAL PROPERTY ZENTU_LAYER_MAP)
  file(WRITE ${CMAKE_BINARY_DIR}/zentu-layers.txt "${map}")
endfunction()

# A sanitized build runs its tests several times slower (ThreadSanitizer most): the tests' patience
# and the watchdog's deadline grow by as much. -DZENTU_TEST_SLOWDOWN=<n> sets it.
if(NOT DEFINED ZENTU_TEST_SLOWDOWN)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
    set(ZENTU_TEST_SLOWDOWN 4)
  elseif(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    set(ZENTU_TEST_SLOWDOWN 3)
  else()
    set(ZENTU_TEST_SLOWDOWN 1)
  endif()
endif()
# Patience and deadlines are kept in fair time, which slows down as the machine gets busy
# (Tests/Support/FairClock.h), and bounded in wall time by ZENTU_TEST_WALL_BOUND times as much.
# ctest's limit stays above the watchdog's wall bound, with room to end what the test started.
set(ZENTU_TEST_WALL_BOUND 5)
math(EXPR ZENTU_TEST_DEADLINE "110 * ${ZENTU_TEST_SLOWDOWN}")
math(EXPR ZENTU_TEST_TIMEOUT "${ZENTU_TEST_DEADLINE} * ${ZENTU_TEST_WALL_BOUND} + 30")
math(EXPR ZENTU_TEST_DISCOVERY_TIMEOUT "60 * ${ZENTU_TEST_SLOWDOWN}")

# zentu_test(<name> SOURCES <file>... LIBS <target>... [NO_MAIN])
function(zentu_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT ${ZENTU_TEST_DISCOVERY_TIMEOUT}
    PROPERTIES TIMEOUT ${ZENTU_TEST_TIMEOUT} ${ARG_PROPERTIES})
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
