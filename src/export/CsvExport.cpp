/*
 * Turns a data set's raw counts into CSV text and writes it to a file descriptor. exportCsvDataSet
 * reads the counts of both channels, prepares a CsvRowWriter kept per thread with restart and
 * makeAhead, then writes each row straight into the output buffer, converts it to the dialect
 * there and commits it. The row writer copies its texts from tables keyed by a count or a sample
 * number, so restart must come before the first row to choose the tables that match the new
 * inputs. writeCsvRow and appendCsvRow make a single row from a SamplePoint without tables.
 */
#include "export/CsvExport.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dataset/ChannelPair.h"
#include "dataset/HeldCounts.h"
#include "dataset/OutputWriter.h"

namespace keldran {

namespace {

// The texts of a temperature and its Celsius value, comma between.
char* writeTemperaturePair(char* out, float kelvin) {
    out = writeShortest(out, kelvin);
    *out++ = ',';
    return writeCelsiusOfKelvin(out, kelvin);
}

// The texts of a length and its strain (none without an initial length).
char* writeLengthPair(char* out, const SamplePoint& p, int16_t initialLengthUm) {
    out = writeShortest(out, p.lengthUm);
    *out++ = ',';
    // The comma is out already, so without an initial length the last field stays empty and the
    // row keeps its six columns; the test also keeps zero from becoming the divisor.
    if (initialLengthUm > 0) out = writeShortest(out, strainOf(p, initialLengthUm));
    return out;
}

}  // namespace

double temperatureCelsius(const SamplePoint& p) {
    return celsiusOfKelvin(p.temperatureK);
}

double strainOf(const SamplePoint& p, int16_t initialLengthUm) {
    // Divides what the printed digits read back as, not the single itself: a length printed as 0.1
    // over 1000 gives 0.0001.
    return strainOfLength(doubleOfShortestText(p.lengthUm), initialLengthUm);
}

double strainOfLength(double lengthOfText, int16_t initialLengthUm) {
    return lengthOfText / static_cast<double>(initialLengthUm);
}

// Whole seconds get no point: 75 gives "7.5", 50 gives "5". Ten characters are enough for the
// integer part, since a uint32_t divided by 10 has at most nine digits.
char* writeTenthsFixed(char* out, uint32_t tenths) {
    out = std::to_chars(out, out + 10, tenths / 10).ptr;
    if (tenths % 10 == 0) return out;
    *out++ = '.';
    *out++ = static_cast<char>('0' + tenths % 10);
    return out;
}

namespace {

// Zero doubles as the mark for a sampling time that is not whole tenths; restart and write choose
// the time's path by it.
uint32_t tenthsPerSampleOf(int16_t samplingTime) {
    return sampleTimeIsWholeTenths(samplingTime) ? static_cast<uint32_t>(samplingTime) : 0;
}

}  // namespace

// A hit only renews the table's lastUse; a miss takes a table over and clears it for the new
// input. The tables are members that never move, so restart may keep the address, but a later call
// for another input can clear the table behind it.
template <class Table>
Table& CsvRowWriter::KeptTables<Table>::of(uint32_t input) {
    int chosen = 0;
    for (int t = 0; t < kKept; ++t) {
        if (used[t] && inputs[t] == input) {
            lastUse[t] = ++uses;
            return tables[t];
        }
        // Once an unused table is chosen, only another unused one replaces it. So no table is
        // cleared for reuse while one is still free, and a fresh set fills from table 7 downwards.
        if (!used[t] || (used[chosen] && lastUse[t] < lastUse[chosen])) chosen = t;
    }
    tables[chosen].clear();
    inputs[chosen] = input;
    used[chosen] = true;
    lastUse[chosen] = ++uses;
    return tables[chosen];
}

void CsvRowWriter::restart(const ScaleInputs& inputs, int16_t initialLengthUm) {
    inputs_ = inputs;
    initialLengthUm_ = initialLengthUm;
    tenthsPerSample_ = tenthsPerSampleOf(inputs.samplingTime);
    // Keyed by the bits rather than the float, so that a hit means an identical resolution and
    // even a NaN finds its table again.
    lengths_ = &lengthTables_.of(std::bit_cast<uint32_t>(inputs.resolution));
    times_ = tenthsPerSample_ != 0 ? nullptr
                                   : &timeTables_.of(static_cast<uint16_t>(inputs.samplingTime));
    // These texts contain the strain, which changes with the initial length, so none may outlive
    // the data set. The temperature texts depend on the count alone and are left as they are.
    lengthStrains_.clear();
}

template <std::size_t Bytes>
void CsvRowWriter::KeyTexts<Bytes>::clear() {
    // A zero length is what marks a slot as not made, so the characters can stay. Going through
    // made_ avoids a pass over all 65536 slots.
    for (uint16_t key : made_) slots_[key].length = 0;
    made_.clear();
}

template <std::size_t Bytes>
template <class Make>
char* CsvRowWriter::KeyTexts<Bytes>::copy(char* out, uint16_t key, Make make) {
    if (!slots_) {
        // calloc: zero pages from the system, touched only where written.
        slots_.reset(static_cast<Slot*>(std::calloc(65536, sizeof(Slot))));
        if (!slots_) throw std::bad_alloc();
    }
    Slot& slot = slots_[key];
    if (slot.length != 0) {
        // The fixed-size copy also writes the length byte and leftover characters after the text.
        // The caller's next write starts at the returned end and covers them.
        std::memcpy(out, &slot, sizeof slot);
        return out + slot.length;
    }
    char* end = make(out);
    const auto length = static_cast<std::size_t>(end - out);
    // With 16 bytes a slot holds up to 15 characters. A longer text is still correct at out, but
    // it is not recorded and is made again next time.
    if (length != 0 && length < sizeof slot) {
        std::memcpy(slot.text, out, length);
        slot.length = static_cast<uint8_t>(length);
        made_.push_back(key);
    }
    return end;
}

template <std::size_t Bytes>
void CsvRowWriter::MadeTexts<Bytes>::clear() {
    // made_ is the only list of the index entries in use, so they are zeroed before it is emptied.
    for (uint16_t key : made_) index_[key] = 0;
    made_.clear();
    slots_.clear();
}

template <std::size_t Bytes>
void CsvRowWriter::MadeTexts<Bytes>::allocate() {
    if (index_) return;
    index_.reset(static_cast<uint32_t*>(std::calloc(65536, sizeof(uint32_t))));
    if (!index_) throw std::bad_alloc();
    // Room for every key at once: its pages are taken as they are written,
    // and no growth copies the slots.
    slots_.reserve(65536);
    made_.reserve(65536);
}

template <std::size_t Bytes>
void CsvRowWriter::MadeTexts<Bytes>::store(uint16_t key, const char* text, std::size_t length) {
    if (length == 0 || length >= sizeof(Slot)) return;
    Slot& slot = slots_.emplace_back();
    std::memcpy(slot.text, text, length);
    slot.length = static_cast<uint8_t>(length);
    made_.push_back(key);
    // Taken after the slot is added, so the first slot gets 1 and 0 stays free to mean not made.
    index_[key] = static_cast<uint32_t>(slots_.size());
}

template <std::size_t Bytes>
template <class Make>
char* CsvRowWriter::MadeTexts<Bytes>::copy(char* out, uint16_t key, Make make) {
    allocate();
    if (const uint32_t at = index_[key]; at != 0) {
        const Slot& slot = slots_[at - 1];
        std::memcpy(out, &slot, sizeof slot);
        return out + slot.length;
    }
    char* end = make(out);
    store(key, out, static_cast<std::size_t>(end - out));
    return end;
}

// The order is by signed count, so the slots of -1 and 0 can lie side by side, though their keys
// are 65535 and 0.
template <std::size_t Bytes>
template <class Make>
void CsvRowWriter::MadeTexts<Bytes>::makeInOrder(std::span<const int16_t> counts, Make make) {
    allocate();
    forEachHeldCount(counts, [&](int16_t count) {
        const auto key = static_cast<uint16_t>(count);
        if (index_[key] != 0) return;
        // make may itself copy a whole slot past the end of its text, as writeLengthStrain does
        // through copyLength, so the buffer is larger than a slot.
        char text[Bytes + kMaxCsvRowBytes];
        store(key, text, static_cast<std::size_t>(make(text, count) - text));
    });
}

char* CsvRowWriter::copyLength(char* out, int16_t count1, double& value) {
    LengthTexts& lengths = *lengths_;
    if (!lengths.values) {
        lengths.values.reset(static_cast<double*>(std::calloc(65536, sizeof(double))));
        if (!lengths.values) throw std::bad_alloc();
    }
    const auto key = static_cast<uint16_t>(count1);
    bool made = false;
    // The lambda runs only when the table has no text for the key; made then tells whether value
    // was just worked out or must be fetched.
    char* end = lengths.texts.copy(out, key, [&](char* text) {
        made = true;
        return writeShortestRead(text, sampleLength(count1, inputs_.resolution), value);
    });
    // Clearing the texts leaves old values in place. They are not read, because a value is fetched
    // only when its text was found, and making a text rewrites its value.
    if (made)
        lengths.values[key] = value;
    else
        value = lengths.values[key];
    return end;
}

// Needs a positive initialLengthUm_, which both callers check, as it is the divisor.
char* CsvRowWriter::writeLengthStrain(char* out, int16_t count1) {
    double length = 0;
    out = copyLength(out, count1, length);
    *out++ = ',';
    return writeShortest(out, strainOfLength(length, initialLengthUm_));
}

void CsvRowWriter::makeAhead(std::span<const int16_t> counts1) {
    // Without an initial length, write takes the length from copyLength directly and
    // lengthStrains_ is not used.
    if (initialLengthUm_ > 0)
        lengthStrains_.makeInOrder(
            counts1, [&](char* text, int16_t count1) { return writeLengthStrain(text, count1); });
}

char* CsvRowWriter::write(char* out, int16_t n, int16_t count0, int16_t count1) {
    out = std::to_chars(out, out + 6, n).ptr;
    *out++ = ',';
    // Sample 1 is at time 0: with 25 tenths per sample, sample 4 gives 25 * 3 = 75, written "7.5".
    // An n below 1 would wrap in the unsigned product, so it goes to the last branch, times_ being
    // null here.
    if (tenthsPerSample_ != 0 && n > 0)
        out = writeTenthsFixed(out, tenthsPerSample_ * static_cast<uint32_t>(n - 1));
    else if (times_ != nullptr)
        out = times_->copy(out, static_cast<uint16_t>(n), [&](char* text) {
            return writeShortestFixed(text, sampleTime(n, inputs_.samplingTime));
        });
    else
        out = writeShortestFixed(out, sampleTime(n, inputs_.samplingTime));
    *out++ = ',';
    out = temperatures_.copy(out, static_cast<uint16_t>(count0), [&](char* text) {
        return writeTemperaturePair(text, sampleTemperature(count0));
    });
    *out++ = ',';
    // The stored text brings its own comma between length and strain; the other branch has to add
    // it.
    if (initialLengthUm_ > 0) {
        out = lengthStrains_.copy(out, static_cast<uint16_t>(count1),
                                  [&](char* text) { return writeLengthStrain(text, count1); });
    } else {
        double length = 0;
        out = copyLength(out, count1, length);
        *out++ = ',';
    }
    *out++ = '\n';
    return out;
}

// Field by field, with no table: one row is not worth one.
char* writeCsvRow(char* out, const SamplePoint& p, int16_t initialLengthUm) {
    out = std::to_chars(out, out + 6, p.number).ptr;
    *out++ = ',';
    out = writeShortestFixed(out, p.timeSec);
    *out++ = ',';
    out = writeTemperaturePair(out, p.temperatureK);
    *out++ = ',';
    out = writeLengthPair(out, p, initialLengthUm);
    *out++ = '\n';
    return out;
}

void appendCsvHeader(std::string& out) {
    out.append(kCsvHeaderLine);
}

void appendCsvRow(std::string& out, const SamplePoint& p, int16_t initialLengthUm) {
    char row[kMaxCsvRowBytes];
    out.append(row, writeCsvRow(row, p, initialLengthUm));
}

// Both marks change in one pass, so "3,7.5" becomes "3;7,5". With points replaced first, the new
// decimal commas would turn into semicolons too.
void toDialect(char* begin, char* end, CsvDialect dialect) {
    if (dialect == CsvDialect::comma) return;
    // Every field is a number or empty: the only punctuation is ours.
    for (char* at = begin; at < end; ++at) {
        if (*at == ',')
            *at = ';';
        else if (*at == '.')
            *at = ',';
    }
}

void exportCsvDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                      const std::string& channel1Path, int outputFd, const std::string& outputName,
                      CsvDialect dialect) {
    ChannelPair channels(channel0Path, channel1Path);
    OutputWriter output;
    // Large, as a conversion's: each write costs the file system a fixed
    // share. Kept per thread from the last data set.
    thread_local ScratchArray<char> outputBuffer;
    outputBuffer.ensureSize(kUnwatchedOutputBytes);
    // Lends the thread's buffer to this output. If an exception leaves before the swap back, the
    // buffer goes with output and the next call has to get a new one.
    output.buffer.swap(outputBuffer);
    attachOutput(output, outputFd, outputName);
    try {
        std::string headerLine(kCsvHeaderLine);
        toDialect(headerLine.data(), headerLine.data() + headerLine.size(), dialect);
        appendOutput(output, headerLine.data(), headerLine.size());
        // Kept per thread, so that a batch makes its tables once.
        thread_local CsvRowWriter rows;
        thread_local ScratchArray<int16_t> counts0, counts1;
        rows.restart(scaleInputsOf(header), header.TMAinitialLength);
        const int16_t last = header.MeasDataPoint;
        // A negative number of points counts as none, which leaves a file of just the header line.
        const auto count = static_cast<std::size_t>(std::max<int16_t>(last, 0));
        if (count > 0) {
            counts0.ensureSize(count);
            counts1.ensureSize(count);
            channels.readCounts(last, counts0.data(), counts1.data());
            rows.makeAhead({counts1.data(), count});
        }
        for (std::size_t i = 0; i < count; ++i) {
            char* at = reserveOutput(output, kMaxCsvRowBytes);
            char* end =
                rows.write(at, static_cast<int16_t>(i + 1), counts0.data()[i], counts1.data()[i]);
            // Converted in the output buffer after the copy, so the tables keep the comma form and
            // serve both dialects.
            toDialect(at, end, dialect);
            commitOutput(output, end);
        }
        // Must come before the buffer is swapped away, while it still holds the last rows.
        flushOutput(output);
    } catch (...) {
        (void)finishOutput(output);
        // The status of finishOutput is dropped above, so that the caller gets the failure that
        // came first.
        throw;
    }
    output.buffer.swap(outputBuffer);
    if (const HostStatus written = finishOutput(output); !written.ok())
        raiseWriteFailure(output, written.error());
}

}  // namespace keldran
