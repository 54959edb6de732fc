# The four build types of the program. They behave alike; they differ in
# optimisation, in the debug-only reports and in instrumentation.
#   Debug    assertions, debugging channels, console, memory tracking, no optimisation
#   Profile  optimised, the same reports
#   Fastcap  optimised, every function bracketed by the call-counting hooks
#   Testing  AddressSanitizer and UndefinedBehaviorSanitizer; what CI runs
set(TAVRIN_BUILD_TYPES Debug Profile Fastcap Testing)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()
set_property(CACHE CMAKE_BUILD_TYPE PROPERTY STRINGS ${TAVRIN_BUILD_TYPES})
if(NOT CMAKE_BUILD_TYPE IN_LIST TAVRIN_BUILD_TYPES)
  message(FATAL_ERROR "Unknown build type '${CMAKE_BUILD_TYPE}': use one of ${TAVRIN_BUILD_TYPES}")
endif()

# The Testing build keeps line tables and the functions (inlined ones too), what the
# sanitizers' reports name, and leaves out the variables and types only a debugger reads:
# its objects are a third smaller and it compiles faster.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_DEBUG   "-O0 -g")
  set(CMAKE_${lang}_FLAGS_PROFILE "-O2 -g")
  set(CMAKE_${lang}_FLAGS_FASTCAP "-O2 -g -finstrument-functions -finstrument-functions-exclude-file-list=/usr/include")
  set(CMAKE_${lang}_FLAGS_TESTING "-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow")
endforeach()
# The fuzz targets need only line tables for the sanitizers' reports; full debug information
# in each of a hundred statically linked targets costs gigabytes of disk.
if(TAVRIN_BUILD_FUZZ)
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_DEBUG "-O0 -gline-tables-only")
  endforeach()
endif()
set(CMAKE_EXE_LINKER_FLAGS_DEBUG "")
set(CMAKE_EXE_LINKER_FLAGS_PROFILE "")
set(CMAKE_EXE_LINKER_FLAGS_FASTCAP "")
set(CMAKE_EXE_LINKER_FLAGS_TESTING "-fsanitize=address,undefined,float-cast-overflow")
set(CMAKE_SHARED_LINKER_FLAGS_TESTING "-fsanitize=address,undefined,float-cast-overflow")

# Compile definitions every target sees: KQ_BUILD_<TYPE>, and KQ_DEBUG_TOOLS for
# the builds that carry assertions, channels and development links.
add_compile_definitions(
  $<$<CONFIG:Debug>:KQ_BUILD_DEBUG=1>
  $<$<CONFIG:Profile>:KQ_BUILD_PROFILE=1>
  $<$<CONFIG:Fastcap>:KQ_BUILD_FASTCAP=1>
  $<$<CONFIG:Testing>:KQ_BUILD_TESTING=1>
  # All four are development builds; a release build would leave this out.
  $<$<CONFIG:Debug,Profile,Fastcap,Testing>:KQ_DEBUG_TOOLS=1>)

# Each function in a section of its own, so that the program's link can place the functions
# a run calls side by side (see TavrinLayout.cmake); other links lay them out as before.
add_compile_options(-ffunction-sections)

# Debug sections compressed in objects and programs: the debuggers and the sanitizers'
# symbolisers read them as they are, and a full set of builds fits the disk.
add_compile_options(-gz)
add_link_options(-gz)

include(CheckLinkerFlag)
# The sanitized builds (Testing and the fuzz targets) link with lld where it is installed:
# their programs are large and many, and lld links them in about half the time. Their
# programs are linked for a fixed address, so that they have no relative relocations at all:
# the sanitizers' tables of addresses would otherwise fill a table of them that this lld
# cannot pack for the C library.
set(TAVRIN_SANITIZED_LINK OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Testing" OR TAVRIN_BUILD_FUZZ)
  check_linker_flag(CXX "-fuse-ld=lld" TAVRIN_HAVE_LLD)
  check_linker_flag(CXX "-no-pie" TAVRIN_HAVE_NO_PIE)
  if(TAVRIN_HAVE_LLD AND TAVRIN_HAVE_NO_PIE)
    set(TAVRIN_SANITIZED_LINK ON)
    add_link_options(-fuse-ld=lld -no-pie)
  endif()
endif()
# Relative relocations packed in every other program and library: in a sanitized test or
# fuzz program the sanitizers' tables of addresses make the unpacked table a quarter of its
# size.
if(NOT TAVRIN_SANITIZED_LINK)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TAVRIN_HAVE_PACKED_RELOCS)
  if(TAVRIN_HAVE_PACKED_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()

set(TAVRIN_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(TAVRIN_WERROR)
  list(APPEND TAVRIN_WARNINGS -Werror)
endif()
