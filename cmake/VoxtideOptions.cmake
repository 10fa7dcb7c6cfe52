# Warnings and sanitizers shared by every target of the project.
set(VX_SANITIZE "" CACHE STRING "Comma-separated sanitizers for the whole build (address,undefined or thread)")

add_library(vx_warnings INTERFACE)
target_compile_options(vx_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)

# CI (scripts/test.sh) builds with VX_WERROR=ON: a new warning in the
# project's own code (every target that links vx_warnings) fails the build.
# Off by default, so that a newer compiler's new warnings never stop a user's
# build.
option(VX_WERROR "Treat warnings in the project's own code as errors" OFF)
if(VX_WERROR)
  target_compile_options(vx_warnings INTERFACE -Werror)
endif()

if(VX_SANITIZE)
  add_compile_options(-fsanitize=${VX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VX_SANITIZE})
endif()

# Fuzzing build (fuzz/): clang only. Every target gets libFuzzer's coverage
# instrumentation with AddressSanitizer and UndefinedBehaviorSanitizer; the
# fuzz programs themselves link libFuzzer.
option(VX_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)
if(VX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VX_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# vx_fuzz_plain_compares(<target> [<source>...]): in the fuzzing build, the
# signal-processing code of a target (all of it, or the sources named) is built
# without comparison tracing. Its compares are loop counters and sample values
# that guide the search nowhere, and tracing each of them halves the speed of
# every fuzzer that runs through a filter or a codec. Edge coverage and the
# sanitizers stay.
function(vx_fuzz_plain_compares target)
  if(NOT VX_FUZZ)
    return()
  endif()
  if(ARGN)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
  else()
    target_compile_options(${target} PRIVATE -fno-sanitize-coverage=trace-cmp)
  endif()
endfunction()

# vx_subdirs([FIRST <folder>...]): adds every direct subfolder of the current
# folder that has a CMakeLists.txt, so that each area keeps its tests or
# benchmarks in a folder of its own. The FIRST folders come before the others,
# in the order given (what the others use); the rest follow in name order.
function(vx_subdirs)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "FIRST")
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  if(ARG_FIRST)
    list(REMOVE_ITEM children ${ARG_FIRST})
  endif()
  foreach(child IN LISTS ARG_FIRST children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
