# libxlsxwriter from third_party/libxlsxwriter/, built with the program's own
# compiler as the static library keldran_xlsxwriter (the mingw-w64 build,
# whose host has no such package), with zlib from the cross toolchain's root
# (Debian's libz-mingw-w64-dev). Sets the same things as the library's own
# CMake build: minizip without encryption, tmpfileplus for the part files.
enable_language(C)
set(xlsxwriter_root ${CMAKE_SOURCE_DIR}/third_party/libxlsxwriter)
find_library(KELDRAN_ZLIB NAMES libz.a z REQUIRED)
find_path(KELDRAN_ZLIB_INCLUDE zlib.h REQUIRED)
file(GLOB xlsxwriter_sources ${xlsxwriter_root}/src/*.c)
list(APPEND xlsxwriter_sources
  ${xlsxwriter_root}/third_party/minizip/ioapi.c ${xlsxwriter_root}/third_party/minizip/zip.c
  ${xlsxwriter_root}/third_party/tmpfileplus/tmpfileplus.c
  ${xlsxwriter_root}/third_party/md5/md5.c)
add_library(keldran_xlsxwriter STATIC ${xlsxwriter_sources})
target_include_directories(keldran_xlsxwriter SYSTEM PUBLIC ${xlsxwriter_root}/include)
target_include_directories(keldran_xlsxwriter PRIVATE ${KELDRAN_ZLIB_INCLUDE})
target_compile_definitions(keldran_xlsxwriter PRIVATE NOCRYPT NOUNCRYPT
  $<$<BOOL:${MINGW}>:USE_FILE32API>)
# Its own code, its own warnings: none of ours apply.
target_compile_options(keldran_xlsxwriter PRIVATE -w)
target_link_libraries(keldran_xlsxwriter PUBLIC ${KELDRAN_ZLIB})
