// Any 0..300 bytes as a header record (short records padded with zeros, as
// the reader pads them), decoded and then shown as the parameter report on a
// console with a do-nothing port. Only the derivative-time overflow may end
// the report early, with failure 6; the screen keeps its shape whatever the
// text fields hold.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/Console.h"
#include "dataset/HeaderFile.h"
#include "dialogue/ReportScreen.h"
#include "ground/Failure.h"

using namespace keldran;

namespace {

// Aborting makes the fuzzer keep the input as a crash, and unlike assert the test stays in builds
// with NDEBUG.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "header: %s\n", what);
        std::abort();
    }
}

// Called after a finished report and after one cut short by a failure, so it asks only for what
// holds in both cases.
void checkScreen(const ScreenModel& s) {
    check(s.row() >= 1 && s.row() <= kTextRows, "cursor row outside the text area");
    check(s.column() >= 1 && s.column() <= kScreenColumns, "cursor column outside the grid");
    for (int c = 1; c <= kScreenColumns; ++c)
        check(s.cell(kScreenRows, c) == Cell{}, "row 25 written");
}

// Every text member holds exactly its field's bytes, whatever they are.
void checkTexts(const MeasurementHeader& h, const std::uint8_t* record) {
    // Holds a reference to the header's own string, so the table copies no text and is valid only
    // while the header lives.
    struct Field {
        const std::string& value;
        int offset;
        int width;
    };
    const Field fields[] = {{h.MeasMode, 34, 6},        {h.SampleName, 40, 20},
                            {h.SamplePan, 64, 16},      {h.Atmosphere, 80, 16},
                            {h.MeasuredDate, 104, 8},   {h.MeasuredTime, 112, 8},
                            {h.OperaterName, 128, 16},  {h.MeasFileName, 144, 12},
                            {h.BlankFileName, 156, 12}, {h.StandardSampleName, 168, 12},
                            {h.comments, 180, 20},      {h.DataDiskName, 204, 12},
                            {h.UsedSystemVer, 216, 6}};
    for (const Field& f : fields) {
        // The size is tested first because memcmp then reads f.width bytes from the string.
        check(f.value.size() == static_cast<std::size_t>(f.width),
              "text member of the wrong width");
        check(std::memcmp(f.value.data(), record + f.offset, f.width) == 0, "text member changed");
    }
}

// Compares floats by their bits, so a NaN decoded from the same bytes equals itself, while 0 and
// -0 count as different.
bool sameHeader(const MeasurementHeader& a, const MeasurementHeader& b) {
    auto bitsOf = [](float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    return a.TMAmode == b.TMAmode && a.MeasDataPoint == b.MeasDataPoint &&
           a.SamplingTime == b.SamplingTime &&
           a.RecorderDerivativeTime == b.RecorderDerivativeTime &&
           a.UsedSystemVer == b.UsedSystemVer && a.DataDiskName == b.DataDiskName &&
           bitsOf(a.TMAstandardSampleCODE) == bitsOf(b.TMAstandardSampleCODE) &&
           bitsOf(a.Resolution) == bitsOf(b.Resolution);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Returning -1 tells libFuzzer to keep the input out of the corpus.
    if (size > 300) return -1;
    // The zero fill is the padding for short input; bytes beyond kHeaderRecordSize are dropped by
    // the min below.
    std::uint8_t record[kHeaderRecordSize] = {};
    std::memcpy(record, data, std::min<std::size_t>(size, kHeaderRecordSize));

    MeasurementHeader header;
    decodeHeader(record, header);
    checkTexts(header, record);
    if (header.TMAmode == 1)
        check(header.Resolution == 0.1f, "mode 1 resolution");
    else if (header.TMAmode == 2)
        check(header.Resolution == 0.002f, "mode 2 resolution");
    else
        check(header.Resolution == 0.0f, "resolution set by another mode");

    // Bytes 222 to 255 are never looked at.
    std::uint8_t cleared[kHeaderRecordSize];
    // The last text field starts at 216 and is 6 wide, so it ends at byte 221 and clearing from
    // 222 leaves it whole.
    std::memcpy(cleared, record, sizeof cleared);
    std::memset(cleared + 222, 0, kHeaderRecordSize - 222);
    MeasurementHeader again;
    decodeHeader(cleared, again);
    check(sameHeader(header, again), "the unused tail changed the header");

    // Declared before the console, which keeps a pointer to it, so the port is destroyed after the
    // console.
    SilentPort port;
    Console console;
    console.port = &port;
    // A value of 125 gives 2^127, which a single still holds; 126 gives 2^128, just above the
    // largest finite single.
    const bool overflows = header.RecorderDerivativeTime >= 126;  // 2^(c+2) beyond the single range
    // A failed check aborts instead of throwing, so the handler below cannot swallow it. An
    // exception of a type other than Failure leaves the function and ends the run.
    try {
        showParameterReport(console, header);
        check(!overflows, "derivative-time overflow not reported");
        check(console.screen.colour() == 7, "report left a colour other than 7");
        check(console.screen.column() == 1 && !console.screen.pending(),
              "report left the cursor within a line");
    } catch (const Failure& failure) {
        // Both parts are needed: an overflow failure from a header with a smaller derivative time
        // is as wrong as another failure number.
        check(overflows && failure.number == FailureNumber::overflow,
              "a failure other than the derivative-time overflow");
    }
    checkScreen(console.screen);
    return 0;
}
