/*
 * Makes the viewer's answers about a data set, each as a content type, its bytes and, for files to
 * save, a name. make() looks the asked name up in two tables, first the pictures, which take
 * several headers, then the rest, which take one, and passes the query to the maker it finds. A
 * maker reads its options from the query and the data set through readSet, then builds the text
 * itself or lets the export code write into a memory file. ProductError carries an HTTP status,
 * 400 for a bad query; a Failure that a maker lets through gets its status in make().
 */
#include "cli/ViewProducts.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "analysis/AlphaCurve.h"
#include "analysis/AnalysisReport.h"
#include "cli/AnalysisOfDataSet.h"
#include "cli/DataSetMetadata.h"
#include "cli/Messages.h"
#include "cli/PlotFigure.h"
#include "cli/UsageError.h"
#include "codepage/FieldText.h"
#include "codepage/ReportText.h"
#include "dataset/Conversion.h"
#include "dataset/DataSetNames.h"
#include "dataset/ParameterReport.h"
#include "dataset/SampleSet.h"
#include "export/CsvExport.h"
#include "export/ExportMetadata.h"
#include "export/ShortestText.h"
#include "export/WorkbookContent.h"
#include "export/XlsxExport.h"
#include "ground/Failure.h"
#include "platform/ViewerHost.h"
#include "plot/Picture.h"

namespace keldran {

namespace {

using view::Product;
using view::ProductError;
using view::Query;

// The bound holds for each side on its own, so the largest picture is 4096 by 4096, 16,777,216
// pixels, or 64 MiB at four bytes a pixel.
constexpr int kLargestViewPictureSide = 4096;

std::vector<std::string> valuesOf(const Query& query, const std::string& name) {
    std::vector<std::string> values;
    const auto [first, last] = query.equal_range(name);
    for (auto it = first; it != last; ++it) values.push_back(it->second);
    return values;
}

// A missing name gives nullopt, which callers turn into their default with value_or. A name given
// with an empty value gives an empty string instead, so `format=` is refused with 400 and does not
// fall back to json.
std::optional<std::string> valueOf(const Query& query, const std::string& name) {
    const auto it = query.find(name);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

// The extension goes into the naming of the data set, and the makers that write a file pass the
// resulting files.outputPath on to the export code or the metadata. Makers that name no output
// leave it at the default.
ReadDataSet readSet(const std::string& headerPath, const std::string& extension = ".TMA") {
    return readDataSetHeader(nameDataSet(headerPath, {}, false, extension));
}

// The folder is cut off before the dot is looked for, so a dot in a folder name does no harm:
// "/runs.old/a7" gives "a7". Only the last extension goes, so "/x/run.1.dat" gives "run.1".
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Bytes written through a descriptor by the commands' own code, kept in memory.
std::string throughMemory(const std::function<void(MemoryFile&)>& write) {
    MemoryFile file;
    if (!file.ok()) throw ProductError{500, "no memory file for the answer"};
    // An exception from the writer passes straight through, so no half-written answer is returned;
    // a Failure ends in make() with its own status.
    write(file);
    std::string bytes;
    if (!file.contents(bytes)) throw ProductError{500, "cannot read the answer back"};
    return bytes;
}

std::string samplesJson(const ReadDataSet& set) {
    const std::vector<SamplePoint> samples =
        readSamplePoints(set.header, set.files.channel0Path, set.files.channel1Path);
    std::string body;
    // Room for three columns, each value with its comma, and 64 bytes for the names and
    // punctuation, which take 55. The text therefore grows with few or no reallocations on long
    // runs.
    body.reserve(samples.size() * 3 * (kMaxFloatText + 1) + 64);
    const auto column = [&](const char* name, float SamplePoint::*field) {
        body += '"';
        body += name;
        body += "\":[";
        char text[kMaxFloatText];
        for (size_t i = 0; i < samples.size(); ++i) {
            if (i) body += ',';
            char* end = writeShortest(text, samples[i].*field);
            // writeShortest returns the end of what it wrote, so an end equal to the start means
            // it wrote nothing. The append then adds an empty range and null stands in for the
            // value, which keeps the index the same across the three columns.
            body.append(text, end == text ? text : end);
            if (end == text) body += "null";
        }
        body += ']';
    };
    body += '{';
    column("time_s", &SamplePoint::timeSec);
    body += ',';
    column("temperature_K", &SamplePoint::temperatureK);
    body += ',';
    column("length_change_um", &SamplePoint::lengthUm);
    body += "}\n";
    return body;
}

// The same values as three columns of little-endian singles after their
// count: what the page draws from, with nothing to parse.
std::string samplesColumns(const ReadDataSet& set) {
    // The values are copied in the machine's own byte order, so the format is little-endian only
    // because this holds; on another host the build stops here.
    static_assert(std::endian::native == std::endian::little);
    const std::vector<SamplePoint> samples =
        readSamplePoints(set.header, set.files.channel0Path, set.files.channel1Path);
    const auto count = static_cast<uint32_t>(samples.size());
    // Two samples make 4 + 2 * 3 * 4 = 28 bytes: the count at 0, the times at 4, the temperatures
    // at 12 and the length changes at 20. A reader finds each column from the count alone, so the
    // order of the fields below is part of the format.
    std::string bytes(4 + samples.size() * 3 * sizeof(float), '\0');
    std::memcpy(bytes.data(), &count, 4);
    char* out = bytes.data() + 4;
    for (float SamplePoint::*field :
         {&SamplePoint::timeSec, &SamplePoint::temperatureK, &SamplePoint::lengthUm})
        for (const SamplePoint& p : samples) {
            std::memcpy(out, &(p.*field), sizeof(float));
            out += sizeof(float);
        }
    return bytes;
}

Product samplesProduct(const std::string& headerPath, const Query& query) {
    const std::string format = valueOf(query, "format").value_or("json");
    if (format == "json") return {"application/json", samplesJson(readSet(headerPath)), {}};
    if (format == "f32")
        return {"application/octet-stream", samplesColumns(readSet(headerPath)), {}};
    throw ProductError{400, "the format must be json or f32"};
}

// False for the first choice, true for the second, and a missing parameter counts as the first.
// With "0" and "1", alpha=1 gives true, no alpha gives false, and alpha=yes is refused with 400.
bool choiceOf(const Query& query, const char* name, const char* first, const char* second) {
    const std::string value = valueOf(query, name).value_or(first);
    if (value != first && value != second)
        throw ProductError{400, std::string(name) + " must be " + first + " or " + second};
    return value == second;
}

// The analysis options the viewer takes, as the command line's texts. No
// blank: it names a file, which could lie outside the archive.
analysis::AnalysisOptionTexts analysisTexts(const Query& query) {
    if (query.count("blank")) throw ProductError{400, "the viewer takes no blank run"};
    // The texts are handed on as they came; their syntax is checked later by the parser of the
    // command's options. Only alpha is decided here, because it is a plain flag.
    analysis::AnalysisOptionTexts texts;
    texts.cte = valuesOf(query, "cte");
    texts.tg = valueOf(query, "tg");
    texts.range = valueOf(query, "range");
    texts.length = valueOf(query, "length");
    texts.segment = valueOf(query, "segment");
    texts.skip = valueOf(query, "skip");
    texts.alpha = choiceOf(query, "alpha", "0", "1");
    texts.window = valueOf(query, "window");
    texts.reference = valueOf(query, "reference");
    return texts;
}

// With defaultTg set, a query that names neither cte nor tg still goes through the parser instead
// of giving an empty request. constructionProduct asks for it that way. Texts the parser rejects
// become a 400 with the parser's own words.
analysis::AnalysisRequest analysisRequest(const Query& query, bool defaultTg) {
    const analysis::AnalysisOptionTexts texts = analysisTexts(query);
    if (!defaultTg && texts.cte.empty() && !texts.tg) return {};
    analysis::Parsed<analysis::AnalysisRequest> request = analysis::parseRequest(texts);
    if (!request) throw ProductError{400, request.error};
    return std::move(*request.value);
}

// The analysis as `keldran analyze` makes it, segments and all.
analysis::DataSetAnalysis analyse(const std::string& headerPath,
                                  const analysis::AnalysisRequest& request) {
    return analyseNamedDataSet(headerPath, request).analysis;
}

// alpha(T) as `keldran analyze --alpha` writes it; 422 when there is none.
Product alphaProduct(const std::string& headerPath, const analysis::AnalysisOptionTexts& texts) {
    if (!texts.cte.empty() || texts.tg) throw ProductError{400, "alpha takes no cte or tg"};
    analysis::Parsed<analysis::AnalysisRequest> request = analysis::parseRequest(texts);
    if (!request) throw ProductError{400, request.error};
    const analysis::DataSetAnalysis result = analyse(headerPath, *request.value);
    // From here on the query was well formed and it is the data that gives no curve, hence 422 and
    // not 400. Both tests must come before the curve is computed, since the initial length is
    // dereferenced there.
    if (!result.runError.empty()) throw ProductError{422, "no alpha(T): " + result.runError};
    if (!result.initialLengthUm) throw ProductError{422, "no alpha(T): no initial length"};
    return {"text/csv; charset=utf-8",
            analysis::alphaCsv(analysis::alphaCurve(result.analysed, *result.initialLengthUm,
                                                    request.value->alphaWindowK,
                                                    request.value->referenceK)),
            {}};
}

// The very object of `keldran analyze --json` for the same options, or with
// alpha=1 the CSV of `keldran analyze --alpha`.
Product analysisProduct(const std::string& headerPath, const Query& query) {
    try {
        const analysis::AnalysisOptionTexts texts = analysisTexts(query);
        // The flag is looked at before the JSON is made, because alpha answers with CSV and
        // refuses cte and tg, which the JSON accepts.
        if (texts.alpha) return alphaProduct(headerPath, texts);
        const nlohmann::ordered_json object = analysisJsonOf(headerPath, texts);
        // By default dump throws on text that is not valid UTF-8; with replace such bytes come out
        // as U+FFFD and the answer is still sent. The indent of -1 keeps the object on one line.
        return {"application/json",
                object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                {}};
    } catch (const UsageError& error) {
        // Without this the command's complaint about its options would get past make(), which
        // catches Failure only.
        throw ProductError{400, error.reason};
    }
}

// What the page draws of an analysis: the fit lines and tangents as slope
// and intercept (dL = slope T + intercept), which the analysis's JSON leaves out.
Product constructionProduct(const std::string& headerPath, const Query& query) {
    const analysis::DataSetAnalysis result = analyse(headerPath, analysisRequest(query, true));
    // An empty optional becomes JSON null, so the key is still there and the page can tell a
    // missing fit from a fit of zero.
    const auto number = [](const std::optional<double>& value) {
        return value ? nlohmann::json(*value) : nlohmann::json();
    };
    // Made an array explicitly, so that an analysis without cte ranges gives [] and not null.
    nlohmann::json lines = nlohmann::json::array();
    for (const analysis::CteResult& cte : result.cte)
        lines.push_back({{"from_K", cte.range.fromK},
                         {"to_K", cte.range.toK},
                         {"slope_um_per_K", number(cte.fitSlopeUmPerK)},
                         {"intercept_um", number(cte.fitInterceptUm)}});
    // Stays null when the analysis has no tg result. When there is one, the object holds the
    // overall tangents and, beside them, a list with the tangents of each transition.
    nlohmann::json tg;
    if (result.tg) {
        nlohmann::json transitions = nlohmann::json::array();
        for (const analysis::Transition& t : result.tg->transitions)
            transitions.push_back({{"tg_K", t.tgK},
                                   {"slope_below_um_per_K", t.slopeBelowUmPerK},
                                   {"intercept_below_um", t.interceptBelowUm},
                                   {"slope_above_um_per_K", t.slopeAboveUmPerK},
                                   {"intercept_above_um", t.interceptAboveUm}});
        tg = {{"tg_K", number(result.tg->tgK)},
              {"slope_below_um_per_K", number(result.tg->slopeBelowUmPerK)},
              {"intercept_below_um", number(result.tg->interceptBelowUm)},
              {"slope_above_um_per_K", number(result.tg->slopeAboveUmPerK)},
              {"intercept_above_um", number(result.tg->interceptAboveUm)},
              {"transitions", transitions}};
    }
    return {"application/json", nlohmann::json{{"cte", lines}, {"tg", tg}}.dump() + "\n", {}};
}

Product tmaProduct(const std::string& headerPath, const Query& query) {
    const std::string layoutText = valueOf(query, "layout").value_or("1");
    // The length is tested first, so just one character is turned into a number: "2" gives 2,
    // while "12" and an empty text give no layout and end in the 400 below.
    const std::optional<Layout> layout =
        layoutText.size() == 1 ? layoutOfNumber(layoutText[0] - '0') : std::nullopt;
    if (!layout) throw ProductError{400, "the layout must be 1 or 2, not '" + layoutText + "'"};
    const ReadDataSet set = readSet(headerPath);
    // The converter writes to the descriptor of the memory file; the output path goes along with
    // it as an argument.
    std::string bytes = throughMemory([&](MemoryFile& file) {
        convertDataSet(set.header, set.files.channel0Path, set.files.channel1Path, file.fd(),
                       set.files.outputPath, *layout);
    });
    return {"text/plain; charset=shift_jis", std::move(bytes), baseName(headerPath) + ".TMA"};
}

Product csvProduct(const std::string& headerPath, const Query&) {
    const ReadDataSet set = readSet(headerPath, ".csv");
    std::string bytes = throughMemory([&](MemoryFile& file) {
        exportCsvDataSet(set.header, set.files.channel0Path, set.files.channel1Path, file.fd(),
                         set.files.outputPath);
    });
    return {"text/csv; charset=utf-8", std::move(bytes), baseName(headerPath) + ".csv"};
}

// The metadata `export` writes beside the CSV, naming it.
Product exportJsonProduct(const std::string& headerPath, const Query&) {
    // Named with the .csv extension on purpose: the metadata refers to the CSV, and only the name
    // to save under ends in .json.
    const ReadDataSet set = readSet(headerPath, ".csv");
    return {"application/json", metadataLine(metadataOf(set, set.files.outputPath)),
            baseName(headerPath) + ".json"};
}

Product metadataProduct(const std::string& headerPath, const Query&) {
    const ReadDataSet set = readSet(headerPath);
    // No output path is given, as this answer describes the data set alone and goes with no
    // exported file.
    return {"application/json", metadataLine(metadataOf(set, std::nullopt)), {}};
}

Product xlsxProduct(const std::string& headerPath, const Query&) {
    const ReadDataSet set = readSet(headerPath, ".xlsx");
    const std::vector<SamplePoint> samples =
        readSamplePoints(set.header, set.files.channel0Path, set.files.channel1Path);
    const WorkbookContent content =
        workbookContent(samples, set.header, metadataOf(set, set.files.outputPath));
    // The answer is made in memory; the library's parts go to the temporary directory.
    const std::string scratchBeside =
        (std::filesystem::temp_directory_path() / "workbook.xlsx").string();
    std::string bytes = throughMemory([&](MemoryFile& file) {
        // A Failure here concerns the writing of the workbook. Left to make(), it would be
        // answered with 404 or 422, as if the data set were at fault, so it is turned into a 500
        // on the spot.
        try {
            writeXlsxWorkbook(file.fd(), baseName(headerPath) + ".xlsx", content, scratchBeside);
        } catch (const Failure& f) {
            throw ProductError{500, "cannot write the workbook: " + f.detail};
        }
    });
    return {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", std::move(bytes),
            baseName(headerPath) + ".xlsx"};
}

int sideOf(const Query& query, const char* name, int fallback) {
    const std::optional<std::string> text = valueOf(query, name);
    if (!text) return fallback;
    // std::stoi throws on an empty text and on numbers beyond int. Five digits at most, and digits
    // only, keep the value within 0 to 99999, so the conversion cannot fail and the range test
    // below sees the true number. Signs and blanks are refused too.
    if (text->empty() || text->size() > 5 ||
        text->find_first_not_of("0123456789") != std::string::npos)
        throw ProductError{400, std::string(name) + " must be a number of pixels"};
    const int side = std::stoi(*text);
    // Smaller than the command allows: a picture is made in the server's memory.
    if (side < plot::kSmallestPictureSide || side > kLargestViewPictureSide)
        throw ProductError{400, std::string(name) + " must be " +
                                    std::to_string(plot::kSmallestPictureSide) + " to " +
                                    std::to_string(kLargestViewPictureSide)};
    return side;
}

FigureAxes figureAxes(const Query& query) {
    FigureAxes axes;
    axes.timeOnX = choiceOf(query, "x", "temperature", "time");
    const std::string y = valueOf(query, "y").value_or("length");
    // Three choices, so choiceOf does not fit; length is the default and leaves both flags below
    // false.
    if (y != "length" && y != "strain" && y != "alpha")
        throw ProductError{400, "y must be length, strain or alpha"};
    axes.strainOnY = y == "strain";
    axes.alphaOnY = y == "alpha";
    axes.celsius = choiceOf(query, "celsius", "0", "1");
    if (axes.alphaOnY && axes.timeOnX) throw ProductError{400, "y=alpha needs x=temperature"};
    return axes;
}

FigureDataSet figureDataSet(const std::string& headerPath,
                            const std::optional<analysis::AnalysisRequest>& request) {
    const ReadDataSet set = readSet(headerPath);
    FigureDataSet figureSet;
    figureSet.fileName = set.files.headerPath;
    figureSet.sampleName = fieldTextToUtf8(set.header.SampleName);
    figureSet.initialLengthUm = set.header.TMAinitialLength;
    figureSet.samples =
        readSamplePoints(set.header, set.files.channel0Path, set.files.channel1Path);
    // The analysis starts again from the header path and not from the samples read above. Without
    // a request it stays empty and the figure has the curve only.
    if (request) figureSet.analysis = analyse(headerPath, *request);
    return figureSet;
}

// The picture `keldran plot -o` draws of the data sets, each analysed alike.
Product plotProduct(const std::vector<std::string>& headerPaths, const Query& query,
                    plot::PictureFormat format, const char* extension, const char* type) {
    const FigureAxes axes = figureAxes(query);
    const plot::PictureSize size{sideOf(query, "width", plot::PictureSize{}.width),
                                 sideOf(query, "height", plot::PictureSize{}.height)};
    // The options are checked before any data set is read, so a bad query costs no file access.
    analysis::AnalysisOptionTexts texts = analysisTexts(query);
    const bool overlays = !texts.cte.empty() || texts.tg;
    if (overlays && axes.timeOnX) throw ProductError{400, "cte and tg need x=temperature"};
    if (overlays && axes.alphaOnY) throw ProductError{400, "cte and tg draw on y=length or strain"};
    // The y axis decides here, whatever alpha says in the query. The parser must see the flag,
    // since the request it returns is used for the alpha curve as well as for cte and tg.
    texts.alpha = axes.alphaOnY;
    // Left empty when nothing is to be fitted or derived, so that a plain curve is drawn without
    // running the analysis.
    std::optional<analysis::AnalysisRequest> request;
    if (overlays || axes.alphaOnY) {
        analysis::Parsed<analysis::AnalysisRequest> parsed = analysis::parseRequest(texts);
        if (!parsed) throw ProductError{400, parsed.error};
        request = std::move(*parsed.value);
    }
    std::vector<FigureDataSet> sets;
    for (const std::string& headerPath : headerPaths)
        sets.push_back(figureDataSet(headerPath, request));
    const FigureBuild figure = buildFigure(sets, axes);
    const std::string& headerPath = headerPaths.front();
    std::string bytes;
    try {
        // cairo and Pango share font caches: one picture at a time.
        static std::mutex pictures;
        // The mutex is static in the one function behind the SVG, PNG and PDF makers, so it covers
        // all three. Reading, analysis and buildFigure run before it is taken, and only the
        // drawing waits its turn.
        const std::lock_guard lock(pictures);
        bytes = plot::renderPicture(figure.plot, format, size);
    } catch (const std::exception& e) {
        throw ProductError{500, std::string("cannot draw: ") + e.what()};
    }
    return {type, std::move(bytes), baseName(headerPath) + extension};
}

std::string reportJson(const MeasurementHeader& header) {
    const ReportCapture capture = captureParameterReport(header);
    nlohmann::json lines = nlohmann::json::array();
    for (const std::string& line : capture.lines) lines.push_back(reportLineText(line));
    // Text the report left without a line end is kept as a last line of its own.
    if (!capture.unfinished.empty()) lines.push_back(reportLineText(capture.unfinished));
    return nlohmann::json{{"lines", lines}}.dump() + "\n";
}

std::string summaryOf(const ReadDataSet& set) {
    const nlohmann::ordered_json metadata = metadataOf(set, std::nullopt);
    const auto& header = metadata["header"];
    const auto& quantities = metadata["quantities"];
    // On a const object, operator[] with an absent key is undefined behaviour in this library, so
    // the key is tested first and null stands for a missing field. The header, quantities and
    // samples entries are read without a test: metadataOf has to supply them.
    const auto field = [](const nlohmann::ordered_json& object, const char* name) {
        return object.contains(name) ? object[name] : nlohmann::ordered_json();
    };
    const nlohmann::ordered_json summary = {
        {"sample_name", field(header, "SampleName")},
        {"samples", metadata["samples"]},
        {"measured_at", field(quantities, "measured_at")},
        {"operator", field(header, "OperaterName")},
        {"sensitivity", field(quantities, "sensitivity")},
        {"heating_rate", field(quantities, "heating_rate")},
        {"heating_rate_unit", field(quantities, "heating_rate_unit")},
        {"atmosphere", field(header, "Atmosphere")},
        {"comments", field(header, "comments")},
    };
    return summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

using Maker = Product (*)(const std::string&, const Query&);
using SeveralMaker = Product (*)(const std::vector<std::string>&, const Query&);

const std::vector<std::pair<std::string, Maker>>& makers() {
    // The lambda in the table captures nothing, which is what lets it convert to a plain function
    // pointer like the named makers. A new product for one data set needs only a maker and an
    // entry here.
    static const std::vector<std::pair<std::string, Maker>> table = {
        {"metadata", metadataProduct},
        {"samples", samplesProduct},
        {"analysis", analysisProduct},
        {"construction", constructionProduct},
        {"report",
         [](const std::string& path, const Query&) {
             return Product{"application/json", reportJson(readSet(path).header), {}};
         }},
        {"export.tma", tmaProduct},
        {"export.csv", csvProduct},
        {"export.json", exportJsonProduct},
        {"export.xlsx", xlsxProduct},
    };
    return table;
}

// The pictures, which lay several data sets over each other.
const std::vector<std::pair<std::string, SeveralMaker>>& severalMakers() {
    static const std::vector<std::pair<std::string, SeveralMaker>> table = {
        {"plot.svg",
         [](const std::vector<std::string>& paths, const Query& query) {
             return plotProduct(paths, query, plot::PictureFormat::Svg, ".svg", "image/svg+xml");
         }},
        {"plot.png",
         [](const std::vector<std::string>& paths, const Query& query) {
             return plotProduct(paths, query, plot::PictureFormat::Png, ".png", "image/png");
         }},
        {"plot.pdf",
         [](const std::vector<std::string>& paths, const Query& query) {
             return plotProduct(paths, query, plot::PictureFormat::Pdf, ".pdf", "application/pdf");
         }},
    };
    return table;
}

}  // namespace

// Gives the header and its two channel files. When the naming fails, the header path alone is
// returned and nothing is thrown.
std::vector<std::string> CommandProducts::filesOf(const std::string& headerPath) {
    try {
        const DataSetFiles files = nameDataSet(headerPath, {}, true);
        return {files.headerPath, files.channel0Path, files.channel1Path};
    } catch (const Failure&) {
        return {headerPath};
    }
}

std::vector<std::string> CommandProducts::summaries(const std::vector<std::string>& headerPaths) {
    // A few threads: most of the time is the metadata's objects and the
    // system calls of naming, both of which spread well.
    constexpr size_t kPerThread = 256;
    // One thread per 256 headers begun, at most four: 256 headers give 511 / 256 = 1, 600 give 855
    // / 256 = 3, and 2000 would give 8 but are held to 4. An empty list gives 0 and takes the path
    // without threads.
    const size_t threads = std::min<size_t>(4, (headerPaths.size() + kPerThread - 1) / kPerThread);
    std::vector<std::string> texts(headerPaths.size());
    // Each worker takes every step-th header from its own first one; with three threads the second
    // does 1, 4, 7 and so on. No two write the same element, and texts has its full size before
    // they start, so no lock is needed and the order matches headerPaths.
    const auto work = [&](size_t first, size_t step) {
        DirectoryNames directories;  // each folder read once per thread
        for (size_t i = first; i < headerPaths.size(); i += step) {
            // A Failure is kept to its own row as an object with an error key, and the other rows
            // go on. It must not leave the loop on a worker either, since an exception that
            // escapes a thread's function ends the program.
            try {
                texts[i] = summaryOf(readDataSetHeader(
                    nameDataSet(headerPaths[i], {}, false, ".TMA", &directories)));
            } catch (const Failure& failure) {
                texts[i] = nlohmann::json{{"error", failureText(failure, headerPaths[i])}}.dump(
                    -1, ' ', false, nlohmann::json::error_handler_t::replace);
            }
        }
    };
    if (threads <= 1) {
        work(0, 1);
        return texts;
    }
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(work, t, threads);
    // The workers hold references to texts and headerPaths, so all must have finished before the
    // function returns.
    for (std::thread& worker : workers) worker.join();
    return texts;
}

// headerPaths must hold at least one path, as front() is taken before anything else. A
// ProductError from a maker passes through unchanged.
view::Product CommandProducts::make(const std::string& name,
                                    const std::vector<std::string>& headerPaths,
                                    const view::Query& query) {
    const std::string& headerPath = headerPaths.front();
    try {
        for (const auto& [productName, maker] : severalMakers())
            if (productName == name) return maker(headerPaths, query);
        for (const auto& [productName, maker] : makers()) {
            if (productName != name) continue;
            // Tested only after the name has matched, so an unknown name gets 404 however many
            // data sets come with it.
            if (headerPaths.size() > 1)
                throw ProductError{400, "only the pictures lay several data sets over each other"};
            return maker(headerPath, query);
        }
    } catch (const Failure& failure) {
        // A missing file is 404; other failures mean the data set is there but cannot be used,
        // which is 422.
        const int status = failure.number == FailureNumber::fileNotFound ? 404 : 422;
        throw ProductError{status, failureText(failure, headerPath)};
    }
    throw ProductError{404, "no such address"};
}

}  // namespace keldran
