// Every failure of the program has a number; the dialogue's report shows the
// number's Japanese message, the command line an English reason.
#pragma once

namespace keldran {

// The numbers this program raises. The message table holds more (the old
// program's whole table); only these are reached.
enum class FailureNumber : int {
    argumentOutOfRange = 5,
    overflow = 6,
    outOfMemory = 7,
    badFileName = 52,
    fileNotFound = 53,
    fileAlreadyExists = 58,
    diskFull = 61,
    tooManyFiles = 67,
    deviceUnavailable = 68,
    writeProtected = 70,
    diskMediaError = 72,
    badPath = 75,
    pathNotFound = 76,
};

constexpr int numberOf(FailureNumber number) {
    return static_cast<int>(number);
}

// The number that fits a host error (an errno value).
FailureNumber failureNumberForHostError(int err);

}  // namespace keldran
