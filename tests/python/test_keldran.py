"""The module against the program's commands on the same data sets."""
import ast
import json
import os
import pathlib
import threading
import warnings

import numpy
import pandas
import pandas.testing
import pytest

import datasets
import keldran


@pytest.mark.parametrize("name", ["MACRO", "MICRO", "ODDTIME", "NOLENGTH", "ONE"])
def test_values_equal_the_csv_export(name, data_sets, program, tmp_path):
    status, _, errors = program("export", "-q", "-o", str(tmp_path), data_sets[name])
    assert status == 0, errors
    # round_trip: pandas' default parser misses the last bit of some 17-digit numbers.
    csv = pandas.read_csv(tmp_path / (name + ".csv"), float_precision="round_trip")
    ds = keldran.open(data_sets[name])
    frame = ds.to_pandas()
    assert list(frame.columns) == list(csv.columns)
    # pandas reads a column of whole numbers as integers; the values are the same.
    pandas.testing.assert_frame_equal(frame, csv, check_dtype=False, check_exact=True)
    for column in csv.columns:
        numpy.testing.assert_array_equal(getattr(ds, column), csv[column].to_numpy())
    metadata = json.loads((tmp_path / (name + ".json")).read_text())
    assert ds.header == metadata["header"]
    assert ds.quantities == metadata["quantities"]
    assert ds.warnings == metadata["warnings"]
    assert len(ds) == len(csv)


def test_metadata_is_the_info_commands(data_sets, program):
    status, out, _ = program("info", "--json", data_sets["MICRO"])
    assert status == 0
    assert keldran.open(data_sets["MICRO"]).metadata == json.loads(out)


def test_names_are_taken_as_the_commands_take_them(data_sets):
    path = data_sets["MACRO"]
    base = path[:-3]
    want = keldran.open(path).to_pandas()
    for name in (base, base.lower()[: -len("macro")] + "macro.dm", os.fsencode(path)):
        pandas.testing.assert_frame_equal(keldran.open(name).to_pandas(), want)


def test_arrays_share_the_data_sets_memory_and_are_read_only(data_sets):
    ds = keldran.open(data_sets["MACRO"])
    first, again = ds.temperature_K, ds.temperature_K
    assert first.dtype == numpy.float64 and ds.sample.dtype == numpy.int64
    assert first.ctypes.data == again.ctypes.data  # no copy per access
    with pytest.raises(ValueError):
        first[0] = 0.0
    kept = ds.length_change_um.copy()
    view = ds.length_change_um
    del ds
    numpy.testing.assert_array_equal(view, kept)  # the array keeps the data alive
    frame = keldran.open(data_sets["MACRO"]).to_pandas()
    frame.loc[0, "temperature_K"] = 1.0  # a frame's columns are its own


def test_frames_keep_their_values_while_others_come_and_go(data_sets):
    # Frames' blocks are used again once let go of: never one still in use.
    kept = keldran.open(data_sets["MACRO"]).to_pandas()
    want = kept.copy(deep=True)
    column = kept["temperature_K"]
    del kept
    for _ in range(3):
        for name in ("MICRO", "MACRO", "ODDTIME", "ONE"):
            keldran.open(data_sets[name]).to_pandas()
    pandas.testing.assert_series_equal(column, want["temperature_K"])
    frames = [keldran.open(data_sets[name]).to_pandas() for name in ("MACRO", "MACRO", "MICRO")]
    pandas.testing.assert_frame_equal(frames[0], want)
    pandas.testing.assert_frame_equal(frames[1], want)


@pytest.mark.parametrize("options,arguments", [
    ({}, []),
    ({"cte": [(310, 370)]}, ["--cte", "310:370"]),
    ({"cte": [(310, 370), ("40C", "90.5C")], "tg": "auto"},
     ["--cte", "310:370", "--cte", "40C:90.5C", "--tg", "auto"]),
    ({"tg": ((320, 360), (400.5, 440))}, ["--tg", "320:360,400.5:440"]),
    ({"tg": "auto", "range": (330, 450), "length": 4000}, ["--tg", "auto", "--range", "330:450",
                                                          "--length", "4000"]),
    ({"segment": "all", "skip": 30}, ["--segment", "all", "--skip", "30"]),
    ({"cte": [(310, 370)], "blank": "BLANK"}, ["--cte", "310:370", "--blank", "BLANK"]),
])
@pytest.mark.parametrize("name", ["MACRO", "NOLENGTH"])
def test_analysis_is_what_analyze_json_prints(name, options, arguments, data_sets, program):
    if "blank" in options:  # another data set, by path or os.PathLike
        blank = pathlib.Path(data_sets["MICRO"])
        options = dict(options, blank=blank)
        arguments = [str(blank) if a == "BLANK" else a for a in arguments]
    status, out, errors = program("analyze", "--json", *arguments, data_sets[name])
    assert status in (0, 1), errors
    assert keldran.open(data_sets[name]).analyze(**options) == json.loads(out)


@pytest.mark.parametrize("layout", [1, 2])
@pytest.mark.parametrize("name", ["MICRO", "ODDTIME", "ONE"])
def test_convert_gives_the_commands_bytes(name, layout, data_sets, program, tmp_path):
    status, out, errors = program("convert", "-l", str(layout), "-o", "-", data_sets[name])
    assert status == 0, errors
    assert keldran.convert(data_sets[name], layout=layout) == out

    written = keldran.convert(data_sets[name], layout, output_dir=tmp_path)
    assert written == str(tmp_path / (name + ".TMA"))
    with open(written, "rb") as f:
        assert f.read() == out


def test_convert_replaces_a_link_and_never_writes_through_it(data_sets, program, tmp_path):
    target = tmp_path / "elsewhere.txt"
    target.write_bytes(b"kept")
    (tmp_path / "MACRO.TMA").symlink_to(target)
    written = keldran.convert(data_sets["MACRO"], output_dir=str(tmp_path))
    assert not os.path.islink(written)
    assert target.read_bytes() == b"kept"
    assert sorted(os.listdir(tmp_path)) == ["MACRO.TMA", "elsewhere.txt"]  # no temporary left


def command_error(program, *arguments):
    """The command line's message for a failing data set, without "keldran: "."""
    status, _, errors = program(*arguments)
    assert status != 0
    line = errors.splitlines()[0]
    assert line.startswith("keldran: ")
    return line[len("keldran: "):]


def test_failures_are_exceptions_with_the_commands_message(data_sets, program, tmp_path):
    missing_channel = datasets.write(str(tmp_path), "NOCHAN", samples=50)
    os.remove(missing_channel[:-3] + ".1")
    (tmp_path / "DIR.DM").mkdir()
    odd_name = datasets.write(str(tmp_path / "x\x1b[31m"), "ODD", samples=20)
    os.remove(odd_name[:-3] + ".0")
    cases = [
        (str(tmp_path / "ABSENT.DM"), FileNotFoundError),
        (str(tmp_path / "nodir" / "RUN.DM"), FileNotFoundError),
        (missing_channel, keldran.DataSetError),
        (str(tmp_path / "DIR.DM"), keldran.DataSetError),
        (odd_name, keldran.DataSetError),
    ]
    for path, kind in cases:
        want = command_error(program, "convert", "-q", "-o", "-", path)
        for call in (keldran.open, keldran.convert):
            with pytest.raises(kind) as raised:
                call(path)
            assert str(raised.value) == want, (path, call)
            assert "\x1b" not in str(raised.value)
        if kind is FileNotFoundError:
            assert raised.value.errno == 2
    with pytest.raises(FileNotFoundError):
        keldran.scan(tmp_path / "nodir")
    # The host would end the name at a NUL and take another file, as Python's own calls refuse.
    for call in (keldran.open, keldran.convert, keldran.scan):
        with pytest.raises(ValueError, match="embedded null byte"):
            call(missing_channel + "\0ignored")
    with pytest.raises(ValueError, match="embedded null byte"):
        keldran.open(data_sets["MACRO"]).analyze(blank="BLANK.DM\0")


def test_bad_options_are_value_errors_with_the_commands_reason(data_sets, program):
    ds = keldran.open(data_sets["MACRO"])
    for options, arguments in [({"cte": [(370, 310)]}, ["--cte", "370:310"]),
                               ({"range": (300, 400)}, ["--cte", "310:370", "--range", "300:400"]),
                               ({"colour": "red"}, ["--colour", "red"])]:
        if "range" in options:
            options = dict(options, cte=[(310, 370)])
        want = command_error(program, "analyze", *arguments, data_sets["MACRO"])
        with pytest.raises(ValueError) as raised:
            ds.analyze(**options)
        assert str(raised.value) in want
    with pytest.raises(ValueError, match="layout must be 1 or 2"):
        keldran.convert(data_sets["MACRO"], layout=3)
    with pytest.raises(TypeError):
        ds.analyze(cte=[(310, [370])])


def command_warnings(errors):
    return [line[len("keldran: warning: "):] for line in errors.splitlines()
            if line.startswith("keldran: warning: ")]


@pytest.mark.parametrize("odd,told", [
    (dict(samples=400, channel_samples=300), 2),  # short channel files: zeros at the end
    (dict(samples=300, mode=3), 1),  # a sensitivity the header does not name: no lengths
    (dict(samples=200, mode=0, channel_samples=150), 3),
])
def test_odd_data_sets_warn_as_the_commands_do(odd, told, program, tmp_path):
    path = datasets.write(str(tmp_path), "ODD", **odd)
    _, _, errors = program("convert", "-o", "-", path)
    want = command_warnings(errors)
    assert len(want) == told
    with pytest.warns(keldran.DataSetWarning) as caught:
        keldran.convert(path)
    assert [str(w.message) for w in caught] == want
    assert {w.filename for w in caught} == {__file__}

    status, _, errors = program("export", "-o", str(tmp_path), path)
    assert status == 0, errors
    with pytest.warns(keldran.DataSetWarning) as caught:
        ds = keldran.open(path)
    assert [str(w.message) for w in caught] == command_warnings(errors)
    assert {w.filename for w in caught} == {__file__}  # told where the caller opened it
    assert ds.warnings == json.loads((tmp_path / "ODD.json").read_text())["warnings"]
    csv = pandas.read_csv(tmp_path / "ODD.csv", float_precision="round_trip")
    pandas.testing.assert_frame_equal(ds.to_pandas(), csv, check_dtype=False, check_exact=True)
    if "channel_samples" in odd:
        assert (ds.temperature_K[odd["channel_samples"]:] == 0).all()


def test_scan_finds_every_data_set_below_and_follows_no_link(tmp_path):
    for directory, name in [("", "B"), ("", "a"), ("x/y", "DEEP"), ("z", "low")]:
        path = datasets.write(str(tmp_path / directory), name, samples=30)
        if name == "low":
            os.rename(path, path[:-3] + ".dm")
    (tmp_path / "notes.txt").write_text("not a data set")
    (tmp_path / "x" / "y" / "loop").symlink_to(tmp_path)  # a walk through links never ends
    found = keldran.scan(tmp_path)
    want = [tmp_path / "B.DM", tmp_path / "a.DM", tmp_path / "x/y/DEEP.DM", tmp_path / "z/low.dm"]
    assert found.paths == [str(p) for p in want]
    assert [len(ds) for ds in found] == [30] * 4


def test_scan_passes_over_a_broken_data_set_when_asked(tmp_path):
    datasets.write(str(tmp_path), "GOOD", samples=10)
    broken = datasets.write(str(tmp_path), "BROKEN", samples=10)
    os.remove(broken[:-3] + ".0")
    with pytest.raises(keldran.DataSetError):
        list(keldran.scan(tmp_path))
    with pytest.warns(keldran.DataSetWarning, match="BROKEN"):
        assert [os.path.basename(ds.path) for ds in keldran.scan(tmp_path, skip_errors=True)] == [
            "GOOD.DM"]


def test_threads_read_and_convert_at_once(data_sets):
    names = ["MACRO", "MICRO", "ODDTIME", "NOLENGTH"]
    want = {n: (keldran.open(data_sets[n]).to_pandas(), keldran.convert(data_sets[n])) for n in names}
    got, failures = {}, []

    def work(worker):
        try:
            for round_ in range(6):
                n = names[(worker + round_) % len(names)]
                ds = keldran.open(data_sets[n])
                got[(worker, round_)] = (n, ds.to_pandas(), keldran.convert(data_sets[n], 2 - round_ % 2))
        except Exception as e:  # told below, not lost in the thread
            failures.append(e)

    threads = [threading.Thread(target=work, args=(w,)) for w in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not failures
    for (worker, round_), (n, frame, text) in got.items():
        pandas.testing.assert_frame_equal(frame, want[n][0])
        if round_ % 2 == 1:
            assert text == want[n][1]
    assert len(got) == 48


def stub_parameters(function):
    """(name, default) of a function of the type stub, keyword-only ones left out."""
    names = [a.arg for a in function.args.posonlyargs + function.args.args]
    defaults = [ast.literal_eval(d) for d in function.args.defaults]
    return list(zip(names, [None] * (len(names) - len(defaults)) + defaults))


def module_parameters(function):
    """(name, default) of the signature pybind11 puts first in the docstring."""
    line = function.__doc__.splitlines()[0]
    parameters = []
    for part in line[line.index("(") + 1:line.rindex(") ->")].split(", "):
        if part and not part.startswith("*"):
            name, _, rest = part.partition(": ")
            parameters.append((name, ast.literal_eval(rest.split(" = ")[1]) if " = " in rest
                               else None))
    return parameters


def test_the_type_stub_is_the_modules():
    stub = ast.parse((pathlib.Path(keldran.__file__).parent / "keldran.pyi").read_text())
    public = {name for name in dir(keldran) if not name.startswith("_")}
    defined = [node for node in stub.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))]
    assert {node.name for node in defined} == public
    assert isinstance(keldran.__version__, str)
    for node in defined:
        if isinstance(node, ast.FunctionDef):
            assert stub_parameters(node) == module_parameters(getattr(keldran, node.name)), node.name
            continue
        kind = getattr(keldran, node.name)
        members = [m for m in node.body if isinstance(m, ast.FunctionDef)]
        properties = {m.name for m in members if any(
            isinstance(d, ast.Name) and d.id == "property" for d in m.decorator_list)}
        assert properties == {n for n in dir(kind) if isinstance(getattr(kind, n), property)}, node.name
        for member in members:
            if member.name not in properties:
                assert stub_parameters(member) == module_parameters(getattr(kind, member.name)), (
                    node.name, member.name)
        assert getattr(kind, "__doc__"), node.name
