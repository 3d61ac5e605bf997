# KELDRAN_PURE_ONLY: only the folders that make no host call, and their tests,
# as one gtest binary keldran_pure_tests. This is what builds and runs on a
# host without the POSIX platform (the mingw-w64 build under wine).
set(PURE_SOURCES
  ${CP932_TABLES}
  ${CMAKE_SOURCE_DIR}/src/console/ScreenModel.cpp
  ${CMAKE_SOURCE_DIR}/src/dialogue/LineEditor.cpp
  ${CMAKE_SOURCE_DIR}/src/dialogue/LineEntryItems.cpp
  ${CMAKE_SOURCE_DIR}/src/dialogue/PathParts.cpp)
file(GLOB PURE_FOLDER_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/numtext/*.cpp ${CMAKE_SOURCE_DIR}/src/codepage/*.cpp)
add_library(keldran_pure STATIC ${PURE_SOURCES} ${PURE_FOLDER_SOURCES})
target_include_directories(keldran_pure PUBLIC ${CMAKE_SOURCE_DIR}/src)

# Debian's googletest sources, built with this build's compiler; the
# installed GTest package is only good for the host.
set(KELDRAN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
if(CMAKE_CROSSCOMPILING)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KELDRAN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

file(GLOB PURE_FOLDER_TESTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/numtext/*.cpp ${CMAKE_SOURCE_DIR}/tests/codepage/*.cpp)
add_executable(keldran_pure_tests ${PURE_FOLDER_TESTS}
  ${CMAKE_SOURCE_DIR}/tests/console/ScreenModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/location/LineEditorTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/location/LineEntryItemsTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/location/PathPartsTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScreenRows.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScriptedPort.cpp)
target_include_directories(keldran_pure_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(keldran_pure_tests PRIVATE keldran_pure GTest::gtest GTest::gtest_main)

# One test for the whole binary: under wine each start costs seconds, so the
# tests are not discovered one by one. ctest runs it through
# CMAKE_CROSSCOMPILING_EMULATOR (wine, from the toolchain file).
enable_testing()
add_test(NAME keldran_pure_tests COMMAND keldran_pure_tests)
if(CMAKE_CROSSCOMPILING)
  set(KELDRAN_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "WINEPREFIX for the tests")
  set_tests_properties(keldran_pure_tests PROPERTIES TIMEOUT 600
    ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${KELDRAN_WINEPREFIX}")
endif()
