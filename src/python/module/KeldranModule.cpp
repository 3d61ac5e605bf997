// The Python module `keldran`: the program's own reading, conversion and
// analysis of data sets, with the interpreter's lock released while files
// are read and converted. Failures become exceptions, never an ending.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "export/CsvValues.h"
#include "python/DataSetAccess.h"
#include "python/FrameBlocks.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace keldran::python {

namespace {

PyObject* dataSetError = nullptr;
PyObject* dataSetWarning = nullptr;

// A NUL would end the name early at the host: another file than the one named.
void refuseNul(const std::string& text) {
    if (text.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
}

// Paths as Python names them (str, bytes, os.PathLike) in host bytes, and back.
std::string hostBytes(const py::object& path) {
    std::string bytes = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
    refuseNul(bytes);
    return bytes;
}
py::object pathText(const std::string& hostPath) {
    return py::module_::import("os").attr("fsdecode")(py::bytes(hostPath));
}

py::object fromJson(const std::string& line) {
    return py::module_::import("json").attr("loads")(py::str(line));
}

// Told at the line that called the module: a function of the module has no
// frame of its own.
void warnEach(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        if (PyErr_WarnEx(dataSetWarning, warning.c_str(), 1) != 0) throw py::error_already_set();
}

// A data set's samples as the program read them; the CSV's columns are made
// at the first array asked for and shared by all its arrays, which keep them
// alive and are read-only, since every array of a data set shares them.
struct DataSet {
    std::shared_ptr<const OpenedDataSet> data;
    py::object metadata;
    std::shared_ptr<const CsvColumns> columns;

    size_t size() const { return data->counts.temperature.size(); }

    const std::shared_ptr<const CsvColumns>& csvColumns() {
        if (!columns) {
            CsvColumns made;
            {
                py::gil_scoped_release unlocked;
                made = keldran::csvColumns(data->counts, data->initialLengthUm);
            }
            // Another thread may have made them meanwhile; either serves.
            if (!columns) columns = std::make_shared<const CsvColumns>(std::move(made));
        }
        return columns;
    }

    py::array_t<double> column(CsvColumn which) {
        const std::shared_ptr<const CsvColumns>& made = csvColumns();
        const std::span<const double> values = made->column(which);
        py::capsule keeper(new std::shared_ptr<const CsvColumns>(made), [](void* p) {
            delete static_cast<std::shared_ptr<const CsvColumns>*>(p);
        });
        py::array_t<double> array({values.size()}, {sizeof(double)}, values.data(), keeper);
        py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
        return array;
    }
};

DataSet openedDataSet(const std::string& argument) {
    auto data = std::make_shared<OpenedDataSet>();
    {
        py::gil_scoped_release unlocked;
        *data = openDataSet(argument);
    }
    py::object metadata = fromJson(data->metadataLine);
    // What the export command would warn of is told at once, as there.
    warnEach(data->warnings);
    return DataSet{std::move(data), std::move(metadata), nullptr};
}

DataSet open(const py::object& path) {
    return openedDataSet(hostBytes(path));
}

// A value of keyword arguments as the command line writes it: (a, b) is
// "a:b", ((a1, a2), (b1, b2)) is "a1:a2,b1:b2", a number its Python text, a
// path (blank=) its host bytes.
std::string optionText(const py::handle& value) {
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    if (py::hasattr(value, "__fspath__"))
        return hostBytes(py::reinterpret_borrow<py::object>(value));
    if (py::isinstance<py::tuple>(value)) {
        const py::tuple items = py::reinterpret_borrow<py::tuple>(value);
        bool ranges = items.size() > 0;
        for (const py::handle& item : items) ranges = ranges && py::isinstance<py::tuple>(item);
        std::string text;
        for (const py::handle& item : items) {
            if (!text.empty()) text += ranges ? "," : ":";
            text += optionText(item);
        }
        return text;
    }
    if (py::isinstance<py::bool_>(value) ||
        !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)))
        throw py::type_error("an analysis option takes a str, a number or a tuple, not " +
                             py::repr(value.get_type()).cast<std::string>());
    return py::str(value).cast<std::string>();
}

// The keywords as the options of `keldran analyze`: cte=[(310, 370)] is
// "--cte 310:370", True a bare option, None or False none, a list one each.
std::vector<std::string> analysisOptions(const py::kwargs& keywords) {
    std::vector<std::string> options;
    for (const auto& [key, value] : keywords) {
        std::string name = "--" + key.cast<std::string>();
        for (char& ch : name)
            if (ch == '_') ch = '-';
        if (value.is_none() || (py::isinstance<py::bool_>(value) && !value.cast<bool>())) continue;
        if (py::isinstance<py::bool_>(value)) {
            options.push_back(name);
        } else if (py::isinstance<py::list>(value)) {
            for (const py::handle& item : value)
                options.insert(options.end(), {name, optionText(item)});
        } else {
            options.insert(options.end(), {name, optionText(value)});
        }
    }
    for (const std::string& option : options) refuseNul(option);
    return options;
}

py::object analyze(const DataSet& set, const py::kwargs& keywords) {
    const std::vector<std::string> options = analysisOptions(keywords);
    std::string line;
    {
        py::gil_scoped_release unlocked;
        line = analysisLine(set.data->headerPath, options);
    }
    return fromJson(line);
}

py::array_t<int64_t> sampleNumbers(size_t count) {
    py::array_t<int64_t> numbers(count);
    int64_t* at = numbers.mutable_data();
    for (size_t i = 0; i < count; ++i) at[i] = static_cast<int64_t>(i) + 1;
    return numbers;
}

const char* const kFrameColumns[] = {"sample",        "time_s",           "temperature_K",
                                     "temperature_C", "length_change_um", "strain"};

// The columns' index, made once: an index never changes, so frames share it.
// It lives as long as the interpreter, which may end after this library's
// static objects, so it is never destroyed.
const py::object& frameColumns(const py::module_& pandas) {
    static const py::object* columns = [&] {
        py::list names;
        for (const char* name : kFrameColumns) names.append(name);
        return new py::object(pandas.attr("Index")(names));
    }();
    return *columns;
}

// The frame made of its two blocks, integers and reals, as pandas keeps
// them (the way pyarrow hands over its tables): the constructors of a
// frame would copy and consolidate the columns once more. Older or newer
// pandas without that interface get the columns through the constructor.
py::object frameOfBlocks(const py::module_& pandas, py::array_t<int64_t> samples,
                         py::array_t<double> reals, size_t count) {
    try {
        const py::module_ internals = py::module_::import("pandas.core.internals");
        const py::object makeBlock =
            py::module_::import("pandas.core.internals.api").attr("make_block");
        const py::slice sampleAt(0, 1, 1);
        const py::slice realsAt(1, 1 + kCsvRealColumns, 1);
        const py::tuple blocks =
            py::make_tuple(makeBlock(samples.attr("reshape")(1, count), "placement"_a = sampleAt),
                           makeBlock(reals, "placement"_a = realsAt));
        py::list axes;
        axes.append(frameColumns(pandas));
        axes.append(pandas.attr("RangeIndex")(count));
        const py::object manager = internals.attr("BlockManager")(blocks, axes);
        return pandas.attr("DataFrame")(manager, "copy"_a = false);
    } catch (const py::error_already_set& error) {
        if (!error.matches(PyExc_ImportError) && !error.matches(PyExc_AttributeError) &&
            !error.matches(PyExc_TypeError))
            throw;
    }
    py::dict columns;
    columns[kFrameColumns[0]] = samples;
    for (int i = 0; i < kCsvRealColumns; ++i) columns[kFrameColumns[i + 1]] = reals[py::int_(i)];
    return pandas.attr("DataFrame")(columns);
}

// A frame's columns in one block taken from the kept ones, sample numbers
// first, then the reals column after column; the block goes back when the
// last array over it goes.
struct FrameArrays {
    py::array_t<int64_t> samples;
    py::array_t<double> reals;
};

FrameArrays frameArrays(size_t count) {
    const size_t bytes = (1 + kCsvRealColumns) * count * sizeof(double);
    auto* block = new FrameBlock(takeFrameBlock(bytes));
    const py::capsule keeper(block, [](void* p) {
        auto* kept = static_cast<FrameBlock*>(p);
        giveBackFrameBlock(*kept);
        delete kept;
    });
    auto* const samples = static_cast<int64_t*>(block->data);
    auto* const reals = reinterpret_cast<double*>(samples + count);
    return {py::array_t<int64_t>({count}, {sizeof(int64_t)}, samples, keeper),
            py::array_t<double>({static_cast<size_t>(kCsvRealColumns), count},
                                {count * sizeof(double), sizeof(double)}, reals, keeper)};
}

// The columns written straight into the frame's own block: its columns may
// be written to, and nothing is made twice.
py::object toPandas(const DataSet& set) {
    const py::module_ pandas = py::module_::import("pandas");
    const size_t count = set.size();
    FrameArrays arrays = frameArrays(count);
    int64_t* const samples = arrays.samples.mutable_data();
    double* const block = arrays.reals.mutable_data();
    {
        py::gil_scoped_release unlocked;
        for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int64_t>(i) + 1;
        writeCsvColumns(set.data->counts, set.data->initialLengthUm, block);
    }
    return frameOfBlocks(pandas, std::move(arrays.samples), std::move(arrays.reals), count);
}

py::object convert(const py::object& path, int layoutNumber, const py::object& outputDirectory) {
    const std::optional<Layout> layout = layoutOfNumber(layoutNumber);
    if (!layout)
        throw py::value_error("the layout must be 1 or 2, not '" + std::to_string(layoutNumber) +
                              "'");
    const std::string argument = hostBytes(path);
    const bool toDirectory = !outputDirectory.is_none();
    const std::string directory = toDirectory ? hostBytes(outputDirectory) : std::string();
    Converted converted;
    {
        py::gil_scoped_release unlocked;
        converted = convertDataSet(argument, *layout, toDirectory, directory);
    }
    warnEach(converted.warnings);
    if (toDirectory) return pathText(converted.outputPath);
    return py::bytes(converted.text);
}

// The data sets under a directory, each opened when the iteration comes to it.
struct Scan {
    std::vector<std::string> headerPaths;
    size_t next = 0;
    bool skipErrors = false;

    DataSet nextDataSet() {
        while (next < headerPaths.size()) {
            const std::string& headerPath = headerPaths[next++];
            try {
                return openedDataSet(headerPath);
            } catch (const AccessFailure& failure) {
                if (!skipErrors) throw;
                warnEach({failure.message});
            }
        }
        throw py::stop_iteration();
    }
};

Scan scan(const py::object& directory, bool skipErrors) {
    const std::string host = hostBytes(directory);
    Scan found;
    found.skipErrors = skipErrors;
    {
        py::gil_scoped_release unlocked;
        found.headerPaths = dataSetsUnder(host);
    }
    return found;
}

void translateFailures(std::exception_ptr thrown) {
    try {
        if (thrown) std::rethrow_exception(thrown);
    } catch (const AccessFailure& failure) {
        if (failure.notFound) {
            // errno set apart from the arguments, so str() is the message alone.
            py::object error =
                py::reinterpret_borrow<py::object>(PyExc_FileNotFoundError)(failure.message);
            error.attr("errno") = ENOENT;
            PyErr_SetObject(PyExc_FileNotFoundError, error.ptr());
        } else {
            PyErr_SetString(dataSetError, failure.message.c_str());
        }
    } catch (const UsageError& usage) {
        PyErr_SetString(PyExc_ValueError, usage.reason.c_str());
    }
}

PyObject* newException(py::module_& m, const char* name, PyObject* base, const char* doc) {
    const std::string qualified = std::string("keldran.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, nullptr);
    if (!type) throw py::error_already_set();
    m.attr(name) = py::reinterpret_borrow<py::object>(type);
    return type;  // the module holds it; this reference lives as long as the process
}

}  // namespace

}  // namespace keldran::python

PYBIND11_MODULE(keldran, m) {
    using namespace keldran::python;
    using keldran::CsvColumn;
    m.doc() =
        "Thermomechanical-analysis data sets (a .DM header and the channel files .0 and .1)\n"
        "read, converted and analysed by KELDRAN's own code.";
    m.attr("__version__") = keldran::versionNumber();
    dataSetError = newException(m, "DataSetError", PyExc_Exception,
                                "A data set that cannot be read, converted or written; the "
                                "message is the command line's.");
    dataSetWarning = newException(m, "DataSetWarning", PyExc_UserWarning,
                                  "Something wrong with a data set that its reading or "
                                  "conversion went past, as the commands warn of it: short "
                                  "channel files (the missing samples read as 0), a TMAmode "
                                  "other than 1 or 2 (every length change is 0).");
    py::register_exception_translator(translateFailures);

    py::class_<DataSet>(m, "DataSet", "One data set, read whole when it is opened.")
        .def_property_readonly(
            "path", [](const DataSet& s) { return pathText(s.data->headerPath); },
            "The header file as found.")
        .def_property_readonly(
            "header", [](const DataSet& s) { return s.metadata["header"]; },
            "Every header field by its name, texts as in the export's JSON.")
        .def_property_readonly(
            "quantities", [](const DataSet& s) { return s.metadata["quantities"]; },
            "The header's values in physical units (None where the header gives none).")
        .def_property_readonly(
            "warnings", [](const DataSet& s) { return s.metadata["warnings"]; },
            "What was found wrong while reading, as the commands warn of it.")
        .def_property_readonly(
            "metadata", [](const DataSet& s) { return s.metadata; },
            "The object `keldran info --json` prints.")
        .def_property_readonly(
            "sample", [](const DataSet& s) { return sampleNumbers(s.size()); },
            "The sample numbers, 1 to the header's MeasDataPoint.")
        .def_property_readonly(
            "time_s", [](DataSet& s) { return s.column(CsvColumn::timeS); },
            "Seconds since the first sample.")
        .def_property_readonly(
            "temperature_K", [](DataSet& s) { return s.column(CsvColumn::temperatureK); },
            "The temperature in kelvin.")
        .def_property_readonly(
            "temperature_C", [](DataSet& s) { return s.column(CsvColumn::temperatureC); },
            "The temperature in degrees Celsius, as the CSV gives it.")
        .def_property_readonly(
            "length_change_um", [](DataSet& s) { return s.column(CsvColumn::lengthChangeUm); },
            "The length change in micrometres.")
        .def_property_readonly(
            "strain", [](DataSet& s) { return s.column(CsvColumn::strain); },
            "The length change over the initial length; NaN when the header has none.")
        .def("__len__", [](const DataSet& s) { return s.size(); })
        .def("__repr__",
             [](const DataSet& s) {
                 return "<keldran.DataSet " +
                        py::repr(pathText(s.data->headerPath)).cast<std::string>() + ", " +
                        std::to_string(s.size()) + " samples>";
             })
        .def("to_pandas", &toPandas,
             "A pandas DataFrame with the CSV export's columns and values (pandas is imported "
             "here only).")
        .def("analyze", &analyze,
             "The dict `keldran analyze --json` prints for this data set. Each keyword is an "
             "option of the command: cte=[(310, 370)] is --cte 310:370, tg='auto' or "
             "tg=((a1, a2), (b1, b2)), range=(a, b), length=5000, segment='all', skip=30, "
             "blank='BLANK.DM'; temperatures as numbers in kelvin or texts such as '25C'.");

    py::class_<Scan>(m, "Scan", "The data sets under a directory, opened one by one.")
        .def("__iter__", [](Scan& s) -> Scan& { return s; })
        .def("__next__", &Scan::nextDataSet)
        .def("__len__", [](const Scan& s) { return s.headerPaths.size(); })
        .def_property_readonly(
            "paths",
            [](const Scan& s) {
                py::list paths;
                for (const std::string& path : s.headerPaths) paths.append(pathText(path));
                return paths;
            },
            "The header files found, in the order they are opened.");

    m.def("open", &open, "path"_a,
          "Opens the data set that `path` names: the .DM file or the base path, in any case, "
          "as the commands take it. Raises FileNotFoundError when the header file is not "
          "there, DataSetError when the data set cannot be read; each of its warnings is told "
          "as DataSetWarning.");
    m.def("convert", &convert, "path"_a, "layout"_a = 1, "output_dir"_a = py::none(),
          "The data set converted as `keldran convert -l LAYOUT` does it. Without output_dir "
          "the output's bytes are returned; with it the .TMA file is written there as the "
          "command writes it ('' for beside the data set) and its path returned. The command's "
          "warnings are told as DataSetWarning.");
    m.def("scan", &scan, "directory"_a, "skip_errors"_a = false,
          "Every data set under `directory` and its directories (links to directories are not "
          "followed), opened as the iteration reaches it. With skip_errors a data set that "
          "cannot be opened is told as DataSetWarning and passed over.");
}
