# The tests of a mingw-w64 cross build, run under wine: the folders and files
# that need no POSIX host, and the Windows backend's own tests
# (tests/windows/). GoogleTest is built from Debian's sources with this
# build's compiler; the installed package is only good for the build host.
set(KELDRAN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
if(NOT EXISTS ${KELDRAN_GTEST_SOURCE}/CMakeLists.txt)
  message(STATUS "No GoogleTest sources in ${KELDRAN_GTEST_SOURCE}: the Windows tests are not built")
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KELDRAN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/windows/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/numtext/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/codepage/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/analysis/*.cpp)
foreach(test
    terminal/KeyDecoderTest terminal/PlainStreamTest
    terminal/AnsiRendererTest terminal/VtScreen
    dialogue/LineEditorTest dialogue/LineEntryItemsTest dialogue/PathPartsTest
    dataset/SampleLinesTest dataset/SampleScalingTest
    plot/AxisTicksTest plot/ColumnDecimationTest plot/PlotExtentTest plot/PlotTextTest
    support/ScriptedPort)
  list(APPEND WINDOWS_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/${test}.cpp)
endforeach()

add_executable(keldran_windows_tests ${WINDOWS_TEST_SOURCES})
target_include_directories(keldran_windows_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(keldran_windows_tests PRIVATE keldran_all gtest gtest_main)
keldran_options(keldran_windows_tests)
target_compile_definitions(keldran_windows_tests PRIVATE
  KELDRAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# One ctest test for the binary: under wine every start costs a second or
# more, so the cases are not discovered one by one.
enable_testing()
set(KELDRAN_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "WINEPREFIX of the tests")
add_test(NAME keldran_windows_tests COMMAND keldran_windows_tests)
set_tests_properties(keldran_windows_tests PROPERTIES TIMEOUT 900
  ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${KELDRAN_WINEPREFIX}")

# The renderer's tests need a console, which wine gives a program started on a
# terminal: script(1) lends them one (they skip themselves without).
find_program(KELDRAN_SCRIPT script)
if(KELDRAN_SCRIPT AND KELDRAN_WINE)
  add_test(NAME keldran_windows_console_tests
    COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/with_console.sh ${KELDRAN_WINE}
            $<TARGET_FILE:keldran_windows_tests> --gtest_filter=ConsoleRenderer.*)
  set_tests_properties(keldran_windows_console_tests PROPERTIES TIMEOUT 300
    ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${KELDRAN_WINEPREFIX}")
endif()
