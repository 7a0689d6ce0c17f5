# The sheet classes (Bundle_Loader, Bundle_Controls, Bundle_FunDialog, Bundle_Tiles,
# Bundle_Play): written from sheets.manifest by art_classgen into the build tree and compiled
# into the library that includes this file (graphics).
set(SHEET_CLASSES_DIR ${CMAKE_BINARY_DIR}/generated/sheets)
set(SHEET_CLASSES_MANIFEST ${PROJECT_SOURCE_DIR}/assets/art/sheets.manifest)

if(NOT TARGET art_classgen)
  add_executable(art_classgen
    ${PROJECT_SOURCE_DIR}/assets/art/classgen_main.cpp
    ${PROJECT_SOURCE_DIR}/assets/art/art_classgen.cpp
    ${PROJECT_SOURCE_DIR}/assets/art/art_manifest.cpp)
  target_include_directories(art_classgen PRIVATE ${PROJECT_SOURCE_DIR})
endif()

set(sheet_class_files "")
foreach(stem zarn_bundle_loader zarn_bundle_controls zarn_bundle_fundialog zarn_bundle_tiles
             zarn_bundle_play)
  list(APPEND sheet_class_files ${SHEET_CLASSES_DIR}/${stem}.cpp
                                ${SHEET_CLASSES_DIR}/graphics/${stem}.h)
endforeach()
list(APPEND sheet_class_files ${SHEET_CLASSES_DIR}/graphics/zarn_bundle_visit.h)

add_custom_command(
  OUTPUT ${SHEET_CLASSES_DIR}/sheet_classes.stamp
  BYPRODUCTS ${sheet_class_files}
  COMMAND art_classgen ${SHEET_CLASSES_MANIFEST} ${SHEET_CLASSES_DIR}
  DEPENDS art_classgen ${SHEET_CLASSES_MANIFEST}
  COMMENT "Writing the sheet classes from the manifest"
  VERBATIM)

function(add_sheet_classes target)
  target_sources(${target} PRIVATE ${sheet_class_files} ${SHEET_CLASSES_DIR}/sheet_classes.stamp)
  target_include_directories(${target} PUBLIC ${SHEET_CLASSES_DIR})
endfunction()
