#include "batch/BatchMode.h"

#include <cstdio>

namespace keldran {

int runBatch(int, char**) {
    std::fputs("keldran: the command-line mode is not built yet\n", stderr);
    return 2;
}

}  // namespace keldran
