// The ".DM" header file: one 256-byte record, read-only, never created.
// The dialogue and every command read it through these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dataset/MeasurementHeader.h"

namespace keldran {

constexpr int kHeaderRecordSize = 256;

// Decodes one record into `header`; Resolution is set from TMAmode 1 or 2
// and otherwise left as it was.
void decodeHeader(const uint8_t (&record)[kHeaderRecordSize], MeasurementHeader& header);

struct HeaderRecord {
    uint8_t bytes[kHeaderRecordSize] = {};  // zero past the end of a short file
    size_t length = 0;                      // bytes the file held, up to 256
};

// An open header file, from construction until close() or destruction.
class HeaderFile {
  public:
    // Opens the existing file read-only. Raises failure 53 when it is
    // missing, 76 when its directory is, else the number of the host error.
    explicit HeaderFile(std::string hostPath);
    HeaderFile(const HeaderFile&) = delete;
    HeaderFile& operator=(const HeaderFile&) = delete;
    ~HeaderFile();  // closes quietly when close() was not reached

    // Record 1, a short file reading as if padded with zero bytes.
    HeaderRecord read() const;
    // Closes the file; raises when the host reports an error.
    void close();

  private:
    std::string hostPath_;
    int fd_ = -1;
};

// Open, read, close: a fresh header (Resolution from 0) from one file.
MeasurementHeader readHeaderFile(const std::string& hostPath, size_t* recordLength = nullptr);

}  // namespace keldran
