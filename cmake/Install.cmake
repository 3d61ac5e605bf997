# What `cmake --install` puts where, and the Debian package of `cpack -G DEB`.
# Included at the end of the top CMakeLists.txt, after the keldran target.
include(GNUInstallDirs)

# Everything installed that is built: `make install` and `make package` build
# this target alone. A part added to the install adds itself here.
add_custom_target(keldran_installed_parts ALL)
add_dependencies(keldran_installed_parts keldran)

install(TARGETS keldran RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The picture, workbook and viewer modules, where the program looks for them:
# ../lib/keldran/modules/ from bin/. One level below lib/keldran/, as CPack
# gives a package ldconfig calls for any library right in a folder of lib/,
# and these are the program's own.
foreach(module keldran-pictures keldran-xlsx keldran-viewer)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION lib/keldran/modules)
    add_dependencies(keldran_installed_parts ${module})
  endif()
endforeach()
if(TARGET keldran_python_module)
  add_dependencies(keldran_installed_parts keldran_python_module)
endif()

# The man page and the changelog compressed as Debian keeps them (-n: no name
# or time in the header, so the bytes depend on the text alone).
set(KELDRAN_GZIPPED ${CMAKE_BINARY_DIR}/gzipped)
foreach(source docs/keldran.1 cmake/debian/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${KELDRAN_GZIPPED}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELDRAN_GZIPPED}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${source} > ${KELDRAN_GZIPPED}/${name}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND keldran_gzipped_files ${KELDRAN_GZIPPED}/${name}.gz)
endforeach()
add_custom_target(keldran_gzipped DEPENDS ${keldran_gzipped_files})
add_dependencies(keldran_installed_parts keldran_gzipped)

install(FILES ${KELDRAN_GZIPPED}/keldran.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completion/keldran
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${KELDRAN_GZIPPED}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/keldran)

if(PROJECT_VERSION)
  set(KELDRAN_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(KELDRAN_PACKAGE_VERSION 1.0)
  message(STATUS "project() names no VERSION: the package is version ${KELDRAN_PACKAGE_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keldran)
set(CPACK_PACKAGE_VERSION ${KELDRAN_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "KELDRAN authors")
set(CPACK_PACKAGE_CONTACT "KELDRAN authors <keldran@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert thermomechanical-analysis (TMA) data sets to text and spreadsheets")
set(CPACK_PACKAGE_DESCRIPTION
    "KELDRAN reads the data sets of a thermomechanical analyser (a .DM header\n\
and two channel files of 16-bit counts) and writes their samples as .TMA\n\
text, through the 80 x 25 dialogue of the DOS program they come from or\n\
from the command line. It also exports CSV with JSON metadata and Excel\n\
workbooks, computes the expansion coefficient and the glass transition,\n\
and plots the curves.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KELDRAN authors <keldran@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the shared libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Sample names in kanji and katakana in the plots; completion in interactive shells.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk, bash-completion")
if(KELDRAN_PYTHON_MODULE)
  # The Python module is built for the one Python it was compiled against.
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), \
python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), python3-numpy, python3-pandas")
endif()
include(CPack)

# The install and the package, tried in a scratch prefix and a scratch root.
if(TARGET keldran_tests)
  add_test(NAME Packaging.InstallAndDebianPackage
           COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/install_test.sh
                   --build-dir ${CMAKE_BINARY_DIR})
  set_tests_properties(Packaging.InstallAndDebianPackage PROPERTIES TIMEOUT 600)
  add_test(NAME Packaging.MakeTestLooksForTheWindowsToolsAfterTheSetUp
           COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/windows_tools_after_setup.sh)
  if(NOT KELDRAN_SANITIZE)
    add_test(NAME Packaging.BuildsWithoutTheTestLibraries
             COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/build_without_test_libraries.sh)
    set_tests_properties(Packaging.BuildsWithoutTheTestLibraries PROPERTIES TIMEOUT 900)
    add_test(NAME Packaging.MakeInstallBuildsOnlyWhatItInstalls
             COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/make_install_builds_what_it_installs.sh)
    set_tests_properties(Packaging.MakeInstallBuildsOnlyWhatItInstalls PROPERTIES TIMEOUT 900)
  endif()
endif()
