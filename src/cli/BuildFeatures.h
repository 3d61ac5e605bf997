// What this build left out for want of a library on its host: the mingw-w64
// cross build has no cairo or Pango (the plot command's pictures; its text
// plots stay), no libxlsxwriter (the XLSX export; CSV stays) and no whole
// cpp-httplib (the viewer). CMake's KELDRAN_PICTURES, KELDRAN_XLSX and
// KELDRAN_VIEWER set these; a build without the switches has everything.
#pragma once

#include <string>

#ifndef KELDRAN_PICTURES
#define KELDRAN_PICTURES 1
#endif
#ifndef KELDRAN_XLSX
#define KELDRAN_XLSX 1
#endif
#ifndef KELDRAN_VIEWER
#define KELDRAN_VIEWER 1
#endif

namespace keldran {

inline constexpr bool kBuildHasPictures = KELDRAN_PICTURES;
inline constexpr bool kBuildHasXlsx = KELDRAN_XLSX;
inline constexpr bool kBuildHasViewer = KELDRAN_VIEWER;

// A paragraph for --help naming what is left out; empty when nothing is.
std::string leftOutNote();

// The one-line reason a command or format of this build is missing, for
// example "a picture (-o) needs cairo and Pango, which this build was made
// without".
std::string leftOutReason(const std::string& what, const std::string& libraries);

}  // namespace keldran
