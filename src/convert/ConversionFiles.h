// The three files of a conversion, open from openConversionFiles to closeAllFiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldran {

struct ConversionFiles {
    int channel0 = -1;
    int channel1 = -1;
    int output = -1;
};

}  // namespace keldran
