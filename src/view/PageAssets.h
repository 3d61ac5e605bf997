// The page's files, built into the program from web/ and third_party/uplot/
// (cmake/EmbedFiles.cmake), so the viewer works offline and from nothing
// but the binary.
#pragma once

#include <span>
#include <string_view>

namespace keldran::view {

struct PageAsset {
    std::string_view path;  // "/", "/viewer.js", ...
    std::string_view contentType;
    std::string_view bytes;
};

std::span<const PageAsset> pageAssets();

}  // namespace keldran::view
