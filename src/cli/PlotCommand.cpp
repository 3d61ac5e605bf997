/*
 * Draws the curves of one or more data sets, as text on standard output or as a picture file.
 * parsePlot checks the options and returns a callable that owns them. When run, it reads and,
 * where asked, analyses every data set, then builds one figure from them all and renders it. A
 * plot of several data sets usually keeps only a few samples of each and reads a curve again while
 * drawing it. One unreadable data set means no plot at all, and the exit status is then 1.
 */
#include "cli/PlotCommand.h"

#include <functional>
#include <optional>
#include <vector>

#include "analysis/DataSetAnalysis.h"
#include "cli/BuildFeatures.h"
#include "cli/DataSetOutput.h"
#include "cli/FigureReduction.h"
#include "cli/Messages.h"
#include "cli/OptionScanner.h"
#include "cli/OptionValues.h"
#include "cli/OutputClaims.h"
#include "cli/PlotFigure.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "codepage/FieldText.h"
#include "dataset/DataSetNames.h"
#include "dataset/FileFailures.h"
#include "dataset/HeaderFile.h"
#include "dataset/OutputFile.h"
#include "dataset/SampleSet.h"
#include "ground/Failure.h"
#include "platform/HostFiles.h"
#include "platform/HostOutput.h"
#include "plot/Picture.h"
#include "plot/TextPlot.h"

namespace keldran {

namespace {

enum OptionId : int { kOutput, kSize, kX, kY, kCelsius, kCte, kTg, kLength, kHelp };

constexpr KnownOption kOptions[] = {
    {kOutput, 'o', "output", true},
    {kSize, 0, "size", true},
    {kX, 0, "x", true},
    {kY, 0, "y", true},
    {kCelsius, 0, "celsius", false},
    {kCte, 0, "cte", true},
    {kTg, 0, "tg", true},
    {kLength, 0, "length", true},
    {kHelp, 'h', "help", false},
};

// Everything the run needs, held by value, because the run starts after the scanned line has been
// parsed.
struct PlotOptions {
    // None means a text plot on standard output.
    std::optional<std::string> output;
    // Set together with output, so code that has an output may dereference it.
    std::optional<plot::PictureFormat> format;
    plot::PictureSize size;
    FigureAxes axes;
    analysis::AnalysisRequest request;
    // True when --cte, --tg or --y alpha was given; otherwise readDataSet skips the analysis.
    bool analysisAsked = false;
    std::vector<std::string> dataSets;
};

// "800x600" splits at the first "x" into 800 and 600. A second "x" stays in the height text, which
// then fails as not being digits.
plot::PictureSize readSize(const std::string& value) {
    const size_t x = value.find('x');
    // Gives -1 for anything but one to five digits, so std::stoi cannot overflow and the range
    // check below reports bad text and bad sizes alike.
    const auto side = [&](std::string_view digits) {
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return -1;
        return std::stoi(std::string(digits));
    };
    const int width = x == std::string::npos ? -1 : side(std::string_view(value).substr(0, x));
    const int height = x == std::string::npos ? -1 : side(std::string_view(value).substr(x + 1));
    const auto fits = [](int s) {
        return s >= plot::kSmallestPictureSide && s <= plot::kLargestPictureSide;
    };
    if (!fits(width) || !fits(height))
        throw UsageError{"--size must be WIDTHxHEIGHT, each " +
                         std::to_string(plot::kSmallestPictureSide) + " to " +
                         std::to_string(plot::kLargestPictureSide) + ", not '" + value + "'"};
    // Two sides can each be in range and still make too many pixels. The cast comes before the
    // multiplication, so the product is not formed in int.
    if (static_cast<long long>(width) * height > plot::kLargestPicturePixels)
        throw UsageError{"--size " + value + " is " +
                         std::to_string(static_cast<long long>(width) * height) +
                         " pixels, more than the " + std::to_string(plot::kLargestPicturePixels) +
                         " a picture may have"};
    return {width, height};
}

// Leaves isSecond as it was when it throws. For --x, "time" is the second choice and so sets
// timeOnX.
void readChoice(const std::string& value, const char* option, const char* first, const char* second,
                bool& isSecond) {
    if (value != first && value != second)
        throw UsageError{std::string("--") + option + " must be " + first + " or " + second +
                         ", not '" + value + "'"};
    isSecond = value == second;
}

// Returns none when help is asked for. A repeated option replaces its earlier value, except --cte,
// which collects them. Rules between options are checked after the loop, so the order in which
// they were typed does not matter.
std::optional<PlotOptions> readOptions(const ScannedLine& line) {
    PlotOptions options;
    analysis::AnalysisOptionTexts texts;
    bool help = false;
    for (const ScannedOption& option : line.options) {
        switch (option.id) {
            case kScanError:
                // Thrown even when --help came earlier on the line, since help only takes effect
                // after the loop.
                throw UsageError{option.value};
            case kOutput:
                options.format = plot::pictureFormatFor(option.value);
                if (!options.format)
                    throw UsageError{"the picture must be a .svg, .png or .pdf file, not '" +
                                     option.value + "'"};
                if (!kBuildHasPictures && *options.format != plot::PictureFormat::Svg)
                    throw UsageError{leftOutReason("a PNG or PDF picture (-o)", "cairo and Pango") +
                                     ": -o FILE.svg draws the same picture" +
                                     (kBuildHasViewer
                                          ? ", and keldran view shows the curves in the browser"
                                          : "")};
                options.output = option.value;
                break;
            case kSize:
                options.size = readSize(option.value);
                break;
            case kX:
                readChoice(option.value, "x", "temperature", "time", options.axes.timeOnX);
                break;
            case kY:
                if (option.value != "length" && option.value != "strain" && option.value != "alpha")
                    throw UsageError{"--y must be length, strain or alpha, not '" + option.value +
                                     "'"};
                // Both flags are set each time, so a later --y undoes an earlier one; "length" is
                // the case where both are false.
                options.axes.strainOnY = option.value == "strain";
                options.axes.alphaOnY = option.value == "alpha";
                break;
            case kCelsius:
                options.axes.celsius = true;
                break;
            case kCte:
                texts.cte.push_back(option.value);
                break;
            case kTg:
                texts.tg = option.value;
                break;
            case kLength:
                texts.length = option.value;
                break;
            case kHelp:
                help = true;
                break;
        }
    }
    // Ahead of the checks below, so that --help works without a data set and beside options that
    // do not go together.
    if (help) return std::nullopt;
    const bool overlays = !texts.cte.empty() || texts.tg;
    if (overlays && options.axes.timeOnX) throw UsageError{"--cte and --tg need --x temperature"};
    if (options.axes.alphaOnY && options.axes.timeOnX)
        throw UsageError{"--y alpha needs --x temperature"};
    if (overlays && options.axes.alphaOnY)
        throw UsageError{"--cte and --tg draw on --y length or strain"};
    // The analysis has to be told about alpha here, because --y is an axis option and not one of
    // its own texts.
    texts.alpha = options.axes.alphaOnY;
    options.analysisAsked = overlays || options.axes.alphaOnY;
    // --length alone is the strain's L0 and needs no analysis.
    analysis::Parsed<analysis::AnalysisRequest> request = analysis::parseRequest(texts);
    if (!request) throw UsageError{request.error};
    options.request = std::move(*request.value);
    options.dataSets = dataSetOperands(line.operands);
    return options;
}

// Only the samples both files hold: a curve, too, shows no made-up ones.
SampleSet readSamples(const DataSetFiles& files, const MeasurementHeader& header) {
    return readSampleSet(header, files.channel0Path, files.channel1Path,
                         SampleExtent::presentInBoth);
}

// Raises Failure when the files cannot be read; short channels only give warnings. The initial
// length is settled before the analysis, which takes it as an input along with the samples.
FigureDataSet readDataSet(const DataSetFiles& files, const PlotOptions& options,
                          CommandMessages& messages) {
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    FigureDataSet set;
    set.fileName = files.headerPath;
    set.sampleName = fieldTextToUtf8(header.SampleName);
    set.initialLengthUm = analysis::initialLengthUm(options.request, header.TMAinitialLength);
    SampleSet read = readSamples(files, header);
    for (const std::string& warning :
         shortChannelWarnings(files, header, read.sizes, MissingRecords::leftOut))
        tellWarning(messages, warning);
    // The warnings above need only the sizes, so the points can be moved out rather than copied.
    set.samples = std::move(read.points);
    if (options.analysisAsked)
        set.analysis = analysis::analyseDataSet(
            {set.fileName, set.sampleName, set.samples, set.initialLengthUm}, options.request);
    return set;
}

// A data set's samples read again, for its curve in a plot of many.
std::vector<SamplePoint> readAgain(const DataSetFiles& files) {
    return readSamples(files, readHeaderFile(files.headerPath)).points;
}

// Takes the size from the terminal window if there is one, else from COLUMNS and LINES, else 80 by
// 24. A 24-row window leaves 23 rows for the plot.
plot::TextPlotOptions textPlotSize() {
    plot::TextPlotOptions text;
    if (const std::optional<WindowSize> window = standardOutputWindow()) {
        text.columns = window->columns;
        text.rows = window->rows;
    } else {
        const auto number = [](const char* name, int fallback) {
            const std::optional<std::string> value = environmentText(name);
            // At most four digits are accepted, which keeps std::stoi in range. "120" gives 120,
            // "0" is raised to 1, and "12a" or "12345" gives the fallback.
            if (!value || value->empty() || value->size() > 4 ||
                value->find_first_not_of("0123456789") != std::string::npos)
                return fallback;
            return std::max(1, std::stoi(*value));
        };
        text.columns = number("COLUMNS", 80);
        text.rows = number("LINES", 24);
    }
    text.rows = std::max(1, text.rows - 1);  // the shell's prompt keeps the last row
    // As the plot caps them.
    text.columns = std::min(text.columns, plot::kLargestTextPlotSide);
    text.rows = std::min(text.rows, plot::kLargestTextPlotSide);
    const std::optional<std::string> noColor = environmentText("NO_COLOR");
    const std::optional<std::string> term = environmentText("TERM");
    // Colour needs a terminal on standard output and a TERM that is set, not empty and not "dumb".
    // An empty NO_COLOR counts as not set.
    text.colour = standardOutputIsTerminal() && !(noColor && !noColor->empty()) && term &&
                  !term->empty() && *term != "dumb";
    return text;
}

// An SVG goes to its file as it is made, so a long one is never held whole;
// a file that cannot be written fails as the commands' outputs do.
void writeSvgFile(const std::string& path, const plot::PlotDescription& plot,
                  plot::PictureSize size, const plot::CurveSource& curves) {
    writeOutputFile(path, false, [&](int fd) {
        int err = 0;
        try {
            plot::writePicture(plot, plot::PictureFormat::Svg, size, curves,
                               [&](const unsigned char* bytes, size_t length) {
                                   // Keeps the error number outside the callback, and returns
                                   // false to tell the picture writer that the bytes were not
                                   // taken.
                                   err = writeAll(fd, bytes, length).error();
                                   return err == 0;
                               });
        } catch (const plot::PictureError&) {
            // A nonzero err means the file could not be written, so it becomes a file failure
            // naming the path. With err at 0 the drawing itself failed, and that error passes on
            // unchanged.
            if (err != 0) raiseFileFailure(FileStep::write, FileKind::output, err, path);
            throw;
        }
    });
}

// With `readTwice` the sets hold their extent samples only and each curve
// is read again as it is drawn; a data set that cannot be read then is
// reported as in the first read, and nothing is written.
int draw(const PlotOptions& options, const plot::TextPlotOptions& window,
         const std::vector<FigureDataSet>& sets, const NamedDataSets& named, bool readTwice,
         CommandMessages& messages) {
    // The sets must stand in the order of options.dataSets with none left out, since a set's index
    // is used below to find its argument and files.
    FigureBuild figure = buildFigure(sets, options.axes);
    for (const std::string& warning : figure.warnings) tellWarning(messages, warning);
    // Holds an index only while a data set is being read again. If the read throws, it stays set,
    // and the handler below can tell which data set failed.
    std::optional<size_t> reading;
    CurvesReadAgain again(sets, figure, options.axes, [&](size_t set) {
        reading = set;
        std::vector<SamplePoint> samples =
            readAgain(inputFilesOf(named, set, options.dataSets[set]));
        reading.reset();
        return samples;
    });
    // With readTwice this only refers to the reader above, which must therefore live until drawing
    // is over.
    const plot::CurveSource curves =
        readTwice ? plot::CurveSource(std::ref(again)) : plot::curvesOf(figure.plot);
    std::string bytes;
    try {
        if (!options.output) {
            const std::string text = plot::renderTextPlot(figure.plot, window, curves);
            if (const int err = writeStandardOutput(text).error(); err != 0) {
                tellError(messages, standardOutputFailure(err));
                return 1;
            }
            // Writing the plot well does not force a status of 0: the figure brings its own.
            return figure.status;
        }
        if (*options.format == plot::PictureFormat::Svg) {
            writeSvgFile(*options.output, figure.plot, options.size, curves);
            return figure.status;
        }
        bytes = plot::renderPicture(figure.plot, *options.format, options.size, curves);
    } catch (const Failure& failure) {
        // Not raised by a second read, so it goes to runPlot, which names the output file. A throw
        // from here skips the handler below.
        if (!reading) throw;
        tellError(messages, failureText(failure, options.dataSets[*reading]));
        return 1;
    } catch (const std::exception& e) {
        // Errors that are not a Failure are told as a drawing problem of the picture file; for a
        // text plot they pass on to the caller.
        if (!options.output) throw;
        tellError(messages, cannotText("draw", *options.output, e.what()));
        return 1;
    }
    // The font caches stay to the exit: Pango may still be loading fonts on a
    // thread of its own, and taking them down under it aborts in cairo.
    writeWholeFile(*options.output, bytes);
    return figure.status;
}

int runPlot(const PlotOptions& options) {
    prepareCommandSignals();
    // No data set count and quiet, so no progress line is kept; the object serves errors and
    // warnings only.
    CommandMessages messages = startMessages(0, true);
    const plot::TextPlotOptions text = textPlotSize();
    // Many curves are read twice, so that one data set's samples are held at
    // a time; alpha(T) comes from the analysis of the whole samples.
    const bool readTwice = options.dataSets.size() > 1 && !options.axes.alphaOnY;
    std::vector<FigureDataSet> sets;
    bool anyFailed = false;
    // Named together before the loop. An argument that could not be named is tried again in its
    // turn, where its failure is caught and reported.
    const NamedDataSets named = nameEveryInput(options.dataSets);
    for (size_t i = 0; i < options.dataSets.size(); ++i) {
        const std::string& argument = options.dataSets[i];
        try {
            sets.push_back(readDataSet(inputFilesOf(named, i, argument), options, messages));
            // Comes after readDataSet, so the analysis has already seen the full samples. Dropping
            // the rest here keeps at most one whole data set in memory during this loop.
            if (readTwice) keepExtentSamples(sets.back(), options.axes);
        } catch (const Failure& failure) {
            tellError(messages, failureText(failure, argument));
            // The loop goes on, so one run reports every data set that cannot be read. The failed
            // one adds no set, which shifts the later indexes; the return below keeps such a list
            // from reaching draw.
            anyFailed = true;
        }
    }
    if (anyFailed) return 1;  // no picture of part of what was asked
    try {
        return draw(options, text, sets, named, readTwice, messages);
    } catch (const Failure& failure) {
        tellError(messages, failureText(failure, *options.output));
        return 1;
    }
}

}  // namespace

std::span<const KnownOption> plotOptions() {
    return kOptions;
}

// Usage errors are thrown here, before anything is read. An empty CommandRun stands for a request
// for help.
CommandRun parsePlot(const ScannedLine& line) {
    std::optional<PlotOptions> options = readOptions(line);
    if (!options) return {};
    // The options move into the callable, so it does not depend on the scanned line.
    return [options = std::move(*options)] { return runPlot(options); };
}

}  // namespace keldran
