# Helpers that give every subsystem the same shape:
#   tavrin_subsystem(name DEPENDS ... [LINK_ALWAYS src...] [PROGRAM target src])
#                                        src/<name>/**/*.cpp  -> library tavrin_<name>; a PROGRAM
#                                        source (the main function) leaves the library and is
#                                        built into the program <target>, linked with the library
#   tavrin_test(name DEPENDS ...)        tests/<name>/**/*.cpp -> test program tests_<name>
#   tavrin_bench(name DEPENDS ...)       bench/<name>/**/*.cpp -> benchmark program bench_<name>
# Sources are found by glob so that adding a file needs no CMake edit.

function(tavrin_warnings target)
  target_compile_options(${target} PRIVATE ${TAVRIN_WARNINGS})
endfunction()

function(tavrin_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LINK_ALWAYS;PROGRAM" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(ARG_PROGRAM)
    list(GET ARG_PROGRAM 0 program)
    list(GET ARG_PROGRAM 1 program_source)
    set(program_source ${CMAKE_SOURCE_DIR}/src/${name}/${program_source})
    list(REMOVE_ITEM sources ${program_source})
  endif()
  # LINK_ALWAYS sources (paths under src/<name>/) define what no program refers to by
  # name, such as the replacement operator new: they leave the archive and their
  # objects go on the link line of every program that links the library.
  list(TRANSFORM ARG_LINK_ALWAYS PREPEND ${CMAKE_SOURCE_DIR}/src/${name}/)
  if(ARG_LINK_ALWAYS)
    list(REMOVE_ITEM sources ${ARG_LINK_ALWAYS})
  endif()
  if(NOT sources)
    # Not built yet: an interface library keeps the dependency graph in place.
    add_library(tavrin_${name} INTERFACE)
    target_include_directories(tavrin_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(tavrin_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  add_library(tavrin_${name} STATIC ${sources} ${headers})
  target_include_directories(tavrin_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(tavrin_${name} PUBLIC ${ARG_DEPENDS})
  tavrin_warnings(tavrin_${name})
  if(ARG_LINK_ALWAYS)
    add_library(tavrin_${name}_always OBJECT ${ARG_LINK_ALWAYS})
    target_include_directories(tavrin_${name}_always PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(tavrin_${name}_always PRIVATE ${ARG_DEPENDS})
    tavrin_warnings(tavrin_${name}_always)
    target_link_libraries(tavrin_${name} INTERFACE $<TARGET_OBJECTS:tavrin_${name}_always>)
  endif()
  if(ARG_PROGRAM)
    add_executable(${program} ${program_source})
    target_link_libraries(${program} PRIVATE tavrin_${name})
    tavrin_warnings(${program})
  endif()
endfunction()

# FILTER: a gtest filter for the tests discovered (those left out are added by the caller).
function(tavrin_test name)
  cmake_parse_arguments(ARG "" "FILTER" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(tests_${name} ${sources})
  target_include_directories(tests_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(tests_${name} PRIVATE ${ARG_DEPENDS} tavrin_testsupport GTest::gtest GTest::gmock)
  tavrin_warnings(tests_${name})
  set(filter)
  if(ARG_FILTER)
    set(filter TEST_FILTER ${ARG_FILTER})
  endif()
  gtest_discover_tests(tests_${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    ${filter}
    PROPERTIES ENVIRONMENT "TAVRIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

function(tavrin_bench name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # BenchContext.cpp: the notes every benchmark program prints beside its figures.
  add_executable(bench_${name} ${sources} ${CMAKE_SOURCE_DIR}/bench/BenchContext.cpp)
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
  # Shared benchmark helpers (bench/render/BenchRenderer.h) by their path under bench/.
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  tavrin_warnings(bench_${name})
endfunction()
