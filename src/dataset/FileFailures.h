// The failures of named files, made in one place so every front end says
// them alike: "cannot VERB PATH: REASON", the path as the host shows paths.
// A missing name in an existing directory is "file not found", a missing
// directory "path not found".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ground/Failure.h"
#include "ground/FailureNumber.h"

namespace keldran {

// What was done to the file when the host refused.
enum class FileStep : uint8_t {
    open,  // an existing file, for reading
    read,
    close,
    create,  // a new file, or its naming
    write,
};

// Which file it was, as the messages name it.
enum class FileKind : uint8_t { header, channel, output };

// "cannot ACTION PATH: REASON" ("cannot draw x.png: ..."): every message of
// a named file or directory is made here.
std::string cannotText(std::string_view action, const std::string& hostPath,
                       std::string_view reason);

// "cannot STEP KIND PATH: REASON" for the host error `err` ("cannot open
// header file A.DM: no such file or directory").
std::string fileFailureText(FileStep step, FileKind kind, int err, const std::string& hostPath);

// The Failure of fileFailureText: opening an input tells a missing file (53)
// from a missing directory (76); every other step takes the number of the
// host error.
[[noreturn]] void raiseFileFailure(FileStep step, FileKind kind, int err,
                                   const std::string& hostPath,
                                   CodeSite where = CodeSite{__builtin_FUNCTION(),
                                                             __builtin_LINE()});

// The reason in words, telling a missing directory from a missing file.
std::string openFailureText(int err, const std::string& hostPath);

}  // namespace keldran
