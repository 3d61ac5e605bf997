// The code page conversions moved to src/codepage, which needs no host call;
// this header stays until its includers name codepage/Cp932.h themselves.
#pragma once

#include "codepage/Cp932.h"
