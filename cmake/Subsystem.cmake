# The standard headers that most sources include: each library and test program compiles them
# once, as a precompiled header (forced in before a file's own includes, which changes nothing for
# a file that includes them itself).
set(BRINDLEMARK_STD_HEADERS <string> <string_view> <vector> <array> <memory> <functional>
    <unordered_map> <set> <limits> <atomic> <cmath> <cstring> <cstdio> <cstdlib> <cstdint> <ostream>)

# brindlemark_precompile(TARGET header...): the headers as the target's precompiled header for
# its C++ files.
function(brindlemark_precompile target)
  list(TRANSFORM ARGN PREPEND "$<$<COMPILE_LANGUAGE:CXX>:" OUTPUT_VARIABLE headers)
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# With g++ the libraries share the first one's precompiled header: they are compiled with the same
# flags and definitions (g++ takes a precompiled header only where the definitions on the command
# line are alike; a library that adds its own compiles the headers as if there were none). clang
# refuses a precompiled header made for another target, so there each library makes its own.
function(brindlemark_library_precompile target)
  get_property(first GLOBAL PROPERTY brindlemark_library_pch)
  if(first AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} REUSE_FROM ${first})
  else()
    brindlemark_precompile(${target} ${BRINDLEMARK_STD_HEADERS})
    set_property(GLOBAL PROPERTY brindlemark_library_pch ${target})
  endif()
endfunction()

# The libraries (and the data makers' libraries in assets/) are unity builds: their files are
# compiled a batch at a time, each batch one generated file in the build folder that includes its
# sources in turn, so the headers they share are read once per batch instead of once per file.
# Names local to a file (anonymous namespaces, statics, macros) must therefore differ between the
# files of a library; a file that cannot share a batch says why beside its
# SKIP_UNITY_BUILD_INCLUSION. BRINDLEMARK_UNITY_BATCH=0 compiles each file alone. Sixteen files a
# batch took the cold normal build from 2,560 s of CPU time (file by file) to 980 s (eight: 1,110 s);
# a rebuild after a one-file change recompiles its batch, 5-8 s instead of 1-5 s. Larger batches
# leave a two-core machine fewer compiles to run side by side.
set(BRINDLEMARK_UNITY_BATCH 16 CACHE STRING "Library files compiled together (0: one at a time)")
function(brindlemark_unity target)
  if(BRINDLEMARK_UNITY_BATCH GREATER 0)
    brindlemark_batch_later(${target} ${BRINDLEMARK_UNITY_BATCH})
  endif()
endfunction()

# brindlemark_batch_later(TARGET SIZE): TARGET's C++ files are compiled SIZE at a time, once every
# folder has been read (brindlemark_make_batches, at the end of the top-level CMakeLists.txt), so
# that a file another folder marks SKIP_UNITY_BUILD_INCLUSION stays alone. The batch files name
# their sources relative to the repository root, never by absolute path, so a compiler cache that
# filled in one checkout serves another checkout in another folder (CMake's own unity files name
# the absolute path, and ccache hashes their text).
function(brindlemark_batch_later target size)
  set_property(GLOBAL APPEND PROPERTY brindlemark_batched "${target}:${size}")
endfunction()

function(brindlemark_make_batches)
  get_property(items GLOBAL PROPERTY brindlemark_batched)
  foreach(item ${items})
    string(REPLACE ":" ";" parts "${item}")
    list(GET parts 0 target)
    list(GET parts 1 size)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(kept "")
    set(batch "")
    set(batches 0)
    foreach(source ${sources} "")
      set(take OFF)
      if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT source MATCHES "\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
        get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target}
                                 SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
        if(inside AND NOT skip AND NOT generated)
          set(take ON)
        endif()
      endif()
      if(take)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
        list(APPEND batch "${relative}")
      elseif(NOT source STREQUAL "")
        list(APPEND kept "${source}")
      endif()
      list(LENGTH batch count)
      if(count GREATER 0 AND (count EQUAL size OR source STREQUAL ""))
        set(text "// A batch of ${target}'s files, compiled as one (cmake/Subsystem.cmake).\n")
        foreach(file ${batch})
          string(APPEND text "#include \"${file}\"\n")
        endforeach()
        set(batch_file ${CMAKE_BINARY_DIR}/batches/${target}_${batches}.cpp)
        file(CONFIGURE OUTPUT ${batch_file} CONTENT "${text}" @ONLY)
        list(APPEND kept ${batch_file})
        math(EXPR batches "${batches} + 1")
        set(batch "")
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    # g++ takes a source included into a batch for a header, and warns of every member whose
    # type the file declares in an anonymous namespace; in a file of its own that is as it
    # should be.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()

# brindlemark_library(NAME [ROOMS room...] DEPS dep...)
# Makes the library target NAME from every .cpp/.c file in the calling folder and in each of its
# ROOMS, the sub-folders that sort a large subsystem's files by role (game/robot/, game/monsters/,
# ...; other sub-folders are not read), with the repository root on the include path so headers
# are included as "engine/zarn_string.h" or "game/robot/robot.h".
function(brindlemark_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;ROOMS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(room ${ARG_ROOMS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    brindlemark_library_precompile(${name})
    brindlemark_unity(${name})
    set_property(GLOBAL APPEND PROPERTY brindlemark_libraries ${name})
  else()
    # A folder whose code is all in headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# brindlemark_links_alone(NAME): the program NAME_links_alone, made of every object of the
# library NAME (not only those something calls) and the libraries NAME declares it needs, is
# built with everything else. Its link fails when an object of NAME uses a symbol that only a
# higher library defines, such as a member whose body sits in another folder.
function(brindlemark_links_alone name)
  add_executable(${name}_links_alone ${PROJECT_SOURCE_DIR}/cmake/links_alone_main.cpp)
  target_link_libraries(${name}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()

# brindlemark_check_class_homes(): the target class_homes, built with everything once the
# libraries are, runs cmake/class_homes.py over every library brindlemark_library made and fails
# when a class has member functions defined in more than one of them (a member of a lower
# library's class whose body sits in a higher library, which the lower one cannot link without).
function(brindlemark_check_class_homes)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_property(libraries GLOBAL PROPERTY brindlemark_libraries)
  set(archives "")
  foreach(library ${libraries})
    list(APPEND archives ${library}=$<TARGET_FILE:${library}>)
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/class_homes.stamp)
  add_custom_command(OUTPUT ${stamp}
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/class_homes.py ${CMAKE_NM} ${stamp}
              ${archives}
      DEPENDS ${libraries} ${PROJECT_SOURCE_DIR}/cmake/class_homes.py
      COMMENT "Checking that each class's members are defined in one library"
      VERBATIM)
  add_custom_target(class_homes ALL DEPENDS ${stamp})
endfunction()
