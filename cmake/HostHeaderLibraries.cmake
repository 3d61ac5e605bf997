# A cross build finds no packages of the build host, but nlohmann-json is
# header-only: its Debian headers serve any target. Only the nlohmann folder
# is put on the include path (through a link in the build directory), never
# /usr/include itself, whose C library headers belong to the build host.
find_path(KELDRAN_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT KELDRAN_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
set(keldran_header_dir ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${keldran_header_dir})
file(CREATE_LINK ${KELDRAN_NLOHMANN_INCLUDE}/nlohmann ${keldran_header_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${keldran_header_dir})
