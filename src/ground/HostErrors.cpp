// The host's errors as failure numbers and as English words. The errno
// values are those of the C library, which every host we build for has.
#include <cerrno>
#include <cstring>

#include "ground/FailureNumber.h"
#include "ground/Messages.h"

namespace keldran {

FailureNumber failureNumberForHostError(int err) {
    switch (err) {
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT  // not in the Windows C runtime
        case EDQUOT:
#endif
            return FailureNumber::diskFull;
        case EROFS:
        case EACCES:
        case EPERM:
        case ETXTBSY:
            return FailureNumber::writeProtected;
        case ENOENT:
        case ENOTDIR:
            return FailureNumber::pathNotFound;
        case EMFILE:
        case ENFILE:
            return FailureNumber::tooManyFiles;
        case EIO:
            return FailureNumber::diskMediaError;
        default:
            return FailureNumber::badPath;
    }
}

std::string hostErrorText(int err) {
    switch (err) {
        case ENOSPC:
#ifdef EDQUOT  // not in the Windows C runtime
        case EDQUOT:
#endif
            return "disk full";
        case EFBIG:
            return "file too large";
        case EROFS:
            return "read-only file system";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOENT:
            return "no such file or directory";
        case ENOTDIR:
            return "not a directory";
        case EISDIR:
            return "is a directory";
        case ENXIO:
            return "not a regular file";
        default:
            return std::strerror(err);
    }
}

}  // namespace keldran
