# The Python module `keldran` in python/ of the build (PYTHONPATH=build/python),
# built when pybind11 and the headers of Debian's Python (/usr/bin/python3,
# which has numpy and pandas) or of the Python found are there.
option(KELDRAN_PYTHON "Build the Python module (pybind11)" ON)
set(KELDRAN_PYTHON_MODULE OFF)
if(KELDRAN_PYTHON AND NOT WIN32 AND NOT KELDRAN_FUZZ)
  if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
  endif()
  find_package(Python3 COMPONENTS Interpreter Development.Module)
  if(Python3_FOUND)
    find_package(pybind11 2.6 CONFIG QUIET)
  endif()
  if(pybind11_FOUND)
    set(KELDRAN_PYTHON_MODULE ON)
  else()
    message(STATUS "pybind11 or the Python headers not found: the Python module is not built")
  endif()
endif()

# The module of the layer python/ (src/python/module/), its type stub beside
# it, and where `cmake --install` puts both (the component "python").
function(keldran_python_module)
  pybind11_add_module(keldran_python_module MODULE NO_EXTRAS
    ${CMAKE_SOURCE_DIR}/src/python/module/KeldranModule.cpp)
  target_link_libraries(keldran_python_module PRIVATE keldran_python)
  set_target_properties(keldran_python_module PROPERTIES OUTPUT_NAME keldran
    CXX_VISIBILITY_PRESET hidden LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)
  keldran_options(keldran_python_module)
  configure_file(${CMAKE_SOURCE_DIR}/src/python/module/keldran.pyi
                 ${CMAKE_BINARY_DIR}/python/keldran.pyi COPYONLY)

  # Where the module goes under the install prefix: Debian's Python looks in
  # lib/python3/dist-packages of /usr, others in their own site directory.
  if(EXISTS /usr/lib/python3/dist-packages AND Python3_EXECUTABLE MATCHES "^/usr/bin/")
    set(python_directory lib/python3/dist-packages)
  else()
    set(python_directory
        lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/site-packages)
  endif()
  set(KELDRAN_PYTHON_INSTALL_DIR ${python_directory} CACHE STRING
      "The Python module's directory under the install prefix")
  install(TARGETS keldran_python_module LIBRARY DESTINATION ${KELDRAN_PYTHON_INSTALL_DIR}
          COMPONENT python)
  install(FILES ${CMAKE_SOURCE_DIR}/src/python/module/keldran.pyi
          DESTINATION ${KELDRAN_PYTHON_INSTALL_DIR} COMPONENT python)
endfunction()

# The module's tests (tests/python/, pytest) against the program beside it.
# Built with the sanitizers, the module would load into Debian's interpreter
# only after their run-time libraries (LD_PRELOAD) and with the leak check
# off for all the interpreter keeps; what it calls is the commands' code,
# which the sanitizer build tests through the program, so there the test
# is skipped (77) with the reason.
function(keldran_python_tests)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest, numpy, pandas"
                  RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(missing)
    message(STATUS "pytest, numpy or pandas missing for ${Python3_EXECUTABLE}: "
                   "the Python module's tests are not run")
    return()
  endif()
  if(KELDRAN_SANITIZE)
    add_test(NAME Python.Module COMMAND sh -c
             "echo 'the Python module is tested in the build without sanitizers'; exit 77")
    set_tests_properties(Python.Module PROPERTIES SKIP_RETURN_CODE 77)
    return()
  endif()
  set(environment "PYTHONPATH=${CMAKE_BINARY_DIR}/python" "PYTHONDONTWRITEBYTECODE=1"
      "KELDRAN_BINARY=$<TARGET_FILE:keldran>" ${KELDRAN_TEST_ENVIRONMENT})
  add_test(NAME Python.Module
           COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                   ${CMAKE_SOURCE_DIR}/tests/python)
  set_tests_properties(Python.Module PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}")
  add_dependencies(keldran_tests keldran_python_module)
endfunction()
