# The sound list class, Bundle_Sounds: written from sounds.manifest by sound_list_gen into the
# build tree and compiled into the library that calls add_sound_list (graphics), so the class's
# members always match the sound files that sound_maker makes from the same manifest.
set(SOUND_LIST_DIR ${CMAKE_BINARY_DIR}/generated/sounds)
set(SOUND_LIST_MANIFEST ${PROJECT_SOURCE_DIR}/assets/sounds/sounds.manifest)

if(NOT TARGET sound_list_gen)
  add_executable(sound_list_gen
    ${PROJECT_SOURCE_DIR}/assets/sounds/sound_list_gen.cpp
    ${PROJECT_SOURCE_DIR}/assets/sounds/sound_manifest.cpp)
endif()

set(sound_list_files ${SOUND_LIST_DIR}/zarn_bundle_sounds.cpp
                     ${SOUND_LIST_DIR}/graphics/zarn_bundle_sounds.h)
add_custom_command(
  OUTPUT ${SOUND_LIST_DIR}/sound_list.stamp
  BYPRODUCTS ${sound_list_files}
  COMMAND sound_list_gen ${SOUND_LIST_MANIFEST} ${SOUND_LIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${SOUND_LIST_DIR}/sound_list.stamp
  DEPENDS sound_list_gen ${SOUND_LIST_MANIFEST}
  COMMENT "Writing the sound list class from the manifest"
  VERBATIM)

function(add_sound_list target)
  target_sources(${target} PRIVATE ${sound_list_files} ${SOUND_LIST_DIR}/sound_list.stamp)
  target_include_directories(${target} PUBLIC ${SOUND_LIST_DIR})
endfunction()
