# The code page tables come from the build host's iconv "CP932" at build time
# (tools/make_cp932_table.cpp); sets CP932_TABLES to the generated source.
# A cross build cannot run its own executables, so there the generator is
# compiled with the host's compiler (KELDRAN_HOST_CXX) instead.
set(CP932_TABLES ${CMAKE_BINARY_DIR}/generated/Cp932Tables.cpp)
set(CP932_GENERATOR_SOURCE ${CMAKE_SOURCE_DIR}/tools/make_cp932_table.cpp)

if(CMAKE_CROSSCOMPILING)
  set(KELDRAN_HOST_CXX c++ CACHE STRING "The build host's C++ compiler, for the table generator")
  set(CP932_GENERATOR ${CMAKE_BINARY_DIR}/generated/make_cp932_table)
  add_custom_command(OUTPUT ${CP932_GENERATOR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${KELDRAN_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Werror
            -o ${CP932_GENERATOR} ${CP932_GENERATOR_SOURCE}
    DEPENDS ${CP932_GENERATOR_SOURCE}
    COMMENT "Building the CP932 table generator with the host compiler"
    VERBATIM)
else()
  add_executable(make_cp932_table ${CP932_GENERATOR_SOURCE})
  set(CP932_GENERATOR make_cp932_table)
endif()

add_custom_command(OUTPUT ${CP932_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CP932_GENERATOR} ${CP932_TABLES}
  DEPENDS ${CP932_GENERATOR}
  COMMENT "Generating the CP932 tables from iconv"
  VERBATIM)
