# The standard headers that most sources include: each library and test program compiles them
# once, as a precompiled header (forced in before a file's own includes, which changes nothing for
# a file that includes them itself).
set(BRINDLEMARK_STD_HEADERS <string> <string_view> <vector> <array> <memory> <functional>
    <unordered_map> <set> <limits> <atomic> <cmath> <cstring> <cstdio> <cstdlib> <cstdint> <ostream>)

# brindlemark_precompile(TARGET header...): the headers as the target's precompiled header for
# its C++ files. With g++ the first target given a list of headers compiles them and every later
# target given the same list uses that one precompiled header (the libraries share one, the test
# programs another, as each group is compiled with the same flags): g++ takes a header made with
# other -D definitions as long as the headers do not use them. clang refuses that, so there each
# target compiles its own.
function(brindlemark_precompile target)
  string(MD5 key "${ARGN}")
  get_property(first GLOBAL PROPERTY brindlemark_pch_${key})
  if(first AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} REUSE_FROM ${first})
    return()
  endif()
  list(TRANSFORM ARGN PREPEND "$<$<COMPILE_LANGUAGE:CXX>:" OUTPUT_VARIABLE headers)
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
  set_property(GLOBAL PROPERTY brindlemark_pch_${key} ${target})
endfunction()

# brindlemark_library(NAME DEPS dep...)
# Makes the library target NAME from every .cpp/.c file in the calling folder
# (not recursing), with the repository root on the include path so headers are
# included as "engine/zarn_string.h".
function(brindlemark_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    brindlemark_precompile(${name} ${BRINDLEMARK_STD_HEADERS})
  else()
    # A folder whose code is all in headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()
