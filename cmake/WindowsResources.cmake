# The resources linked into keldran.exe (windows/): the application manifest,
# which declares long paths, the version information and the icon.
enable_language(RC)
set(version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} 0 0)
if(PROJECT_VERSION_PATCH)
  list(REMOVE_AT version_parts 2)
  list(INSERT version_parts 2 ${PROJECT_VERSION_PATCH})
endif()
list(JOIN version_parts "," KELDRAN_FILE_VERSION_COMMAS)
list(JOIN version_parts "." KELDRAN_FILE_VERSION_DOTS)
set(KELDRAN_MANIFEST ${CMAKE_BINARY_DIR}/generated/keldran.manifest)
set(KELDRAN_ICON ${CMAKE_SOURCE_DIR}/windows/keldran.ico)
configure_file(windows/keldran.manifest ${KELDRAN_MANIFEST} @ONLY)
configure_file(windows/keldran.rc.in ${CMAKE_BINARY_DIR}/generated/keldran.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/keldran.rc PROPERTIES
  OBJECT_DEPENDS "${KELDRAN_MANIFEST};${KELDRAN_ICON}")
# A library of its own: windres takes none of the compilers' warning options.
add_library(keldran_resources OBJECT ${CMAKE_BINARY_DIR}/generated/keldran.rc)
target_sources(keldran PRIVATE $<TARGET_OBJECTS:keldran_resources>)
