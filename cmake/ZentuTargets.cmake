# Shared compile settings and the helpers that declare the layer libraries and test programs.

add_library(zentu_options INTERFACE)
target_compile_features(zentu_options INTERFACE cxx_std_17)
target_compile_options(zentu_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -ffp-contract=off>)
target_include_directories(zentu_options INTERFACE
  ${ZENTU_ROOT}/Source/Common ${ZENTU_ROOT}/Source)
set(CMAKE_CXX_EXTENSIONS OFF)

# zentu_keeps_statics(<target>...)
# The plug-in's libraries destroy nothing at exit: a host may call exit() while its threads are
# inside them. A clang build names every static of their sources that has a destructor (g++ has no
# such warning).
function(zentu_keeps_statics)
  foreach(target IN LISTS ARGV)
    target_compile_options(${target} PRIVATE
      $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:Clang>>:-Wexit-time-destructors>)
  endforeach()
endfunction()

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
  zentu_keeps_statics(${target})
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

# zentu_record_target(<target> [HEADERS <file>...])
# Adds a library made without zentu_layer to the layer map once every target is known: its
# sources, the header beside each and the given headers (a file already recorded stays with the
# library that recorded it first), and the libraries it links as its declared dependencies. Its
# include folders are searched for the headers that quoted includes name.
function(zentu_record_target target)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  set(headers)
  foreach(header IN LISTS ARG_HEADERS)
    get_filename_component(header ${header} ABSOLUTE)
    list(APPEND headers ${header})
  endforeach()
  set_property(TARGET ${target} PROPERTY ZENTU_RECORDED_HEADERS ${headers})
  set_property(GLOBAL APPEND PROPERTY ZENTU_RECORDED_TARGETS ${target})
endfunction()

# zentu_keep_apart(<folder>... FROM <folder>...)
# No file below the first folders includes a header below the others, and no layer with a file
# there declares a layer with a file below the others.
function(zentu_keep_apart)
  cmake_parse_arguments(ARG "" "" "FROM" ${ARGN})
  foreach(folder IN LISTS ARG_UNPARSED_ARGUMENTS)
    get_filename_component(folder ${folder} ABSOLUTE)
    foreach(other IN LISTS ARG_FROM)
      get_filename_component(other ${other} ABSOLUTE)
      set_property(GLOBAL APPEND_STRING PROPERTY ZENTU_LAYER_MAP "apart ${folder} ${other}\n")
    endforeach()
  endforeach()
endfunction()

# The map's lines for the targets zentu_record_target names, in the order they were named.
function(zentu_recorded_targets_map out)
  get_property(targets GLOBAL PROPERTY ZENTU_RECORDED_TARGETS)
  set(claimed)
  set(roots)
  set(lines)
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    get_target_property(headers ${target} ZENTU_RECORDED_HEADERS)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(includes ${target} INCLUDE_DIRECTORIES)
    set(files)
    foreach(source IN LISTS sources)
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
      list(APPEND files ${source})
      string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
      if(NOT header STREQUAL source AND EXISTS ${header})
        list(APPEND files ${header})
      endif()
    endforeach()
    string(APPEND lines "layer ${target}")
    foreach(dependency IN LISTS links)
      if(dependency)
        string(APPEND lines " ${dependency}")
      endif()
    endforeach()
    string(APPEND lines "\n")
    foreach(file IN LISTS files headers)
      if(file AND NOT file IN_LIST claimed)
        list(APPEND claimed ${file})
        string(APPEND lines "source ${target} ${file}\n")
      endif()
    endforeach()
    foreach(include IN LISTS includes)
      if(include AND NOT include MATCHES "^\\$<" AND NOT include IN_LIST roots)
        list(APPEND roots ${include})
        string(APPEND lines "root ${include}\n")
      endif()
    endforeach()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Writes <build>/zentu-layers.txt: one "layer <target> <declared dependencies>" line per library
# and one "source <target> <file>" line per source file, "root <folder>" for the folders the
# recorded targets include from and "apart <folder> <folder>" for the folders kept apart.
function(zentu_write_layer_map)
  get_property(map GLOBAL PROPERTY ZENTU_LAYER_MAP)
  zentu_recorded_targets_map(recorded)
  file(WRITE ${CMAKE_BINARY_DIR}/zentu-layers.txt "${map}${recorded}")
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
