# The program's layout in memory: the functions a run calls placed side by side and its image
# at a fixed address (every link packs its relative relocations: TavrinBuildTypes.cmake). The
# kernel maps a program's code in groups of pages around each page first used, so code that
# runs scattered among code that never does brings most of the program into memory; and a
# program linked for a fixed address has next to no relocations to apply at start, so the
# pages of its tables of addresses (vtables and the like) are not all written and made
# resident before main.
#   tavrin_program_layout(target)   links target so (each where the linker can)
include(CheckLinkerFlag)

# The functions a headless run on the start map calls, one linker symbol a line, those that
# run longest first; tools/order-functions writes it. A function missing from it (new,
# renamed) only lies apart from the others, and a name that no longer exists matches nothing.
set(TAVRIN_FUNCTION_ORDER ${CMAKE_SOURCE_DIR}/cmake/tavrin-function-order.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVRIN_FUNCTION_ORDER})

check_linker_flag(CXX "-no-pie" TAVRIN_HAVE_NO_PIE)

# A linker script that gathers the listed functions' sections (each function has its own,
# see TavrinBuildTypes.cmake) into one output section in front of the rest of the code; the
# linker's own script places everything else as before.
function(tavrin_write_function_order script)
  file(STRINGS ${TAVRIN_FUNCTION_ORDER} functions REGEX "^[A-Za-z0-9_.$]+$")
  set(text "SECTIONS\n{\n  .text.run :\n  {\n")
  foreach(function IN LISTS functions)
    # The part of a function the compiler split off as unlikely (name.cold) lies in the
    # function's unlikely section.
    if(function MATCHES "^(.+)\\.cold$")
      string(APPEND text "    *(.text.unlikely.${CMAKE_MATCH_1})\n")
    else()
      string(APPEND text "    *(.text.${function})\n")
    endif()
  endforeach()
  string(APPEND text "  }\n}\nINSERT BEFORE .text;\n")
  file(CONFIGURE OUTPUT ${script} CONTENT "${text}" @ONLY)
endfunction()

function(tavrin_program_layout target)
  set(script ${CMAKE_BINARY_DIR}/tavrin-function-order.ld)
  tavrin_write_function_order(${script})
  target_link_options(${target} PRIVATE "-Wl,-T,${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  if(TAVRIN_HAVE_NO_PIE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()
