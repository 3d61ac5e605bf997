"""Thermomechanical-analysis data sets read, converted and analysed by KELDRAN's own code."""
import os
from typing import Any, Iterator, Optional, Union

import numpy
import numpy.typing
import pandas

__version__: str

PathName = Union[str, bytes, os.PathLike]
Temperature = Union[float, str]
Range = tuple[Temperature, Temperature]

class DataSetError(Exception):
    """A data set that cannot be read, converted or written; the message is the command line's."""

class DataSetWarning(UserWarning):
    """Something wrong with a data set that its reading or conversion went past."""

class DataSet:
    """One data set, read whole when it is opened."""
    @property
    def path(self) -> str: ...
    @property
    def header(self) -> dict[str, Any]: ...
    @property
    def quantities(self) -> dict[str, Any]: ...
    @property
    def warnings(self) -> list[str]: ...
    @property
    def metadata(self) -> dict[str, Any]: ...
    @property
    def sample(self) -> numpy.typing.NDArray[numpy.int64]: ...
    @property
    def time_s(self) -> numpy.typing.NDArray[numpy.float64]: ...
    @property
    def temperature_K(self) -> numpy.typing.NDArray[numpy.float64]: ...
    @property
    def temperature_C(self) -> numpy.typing.NDArray[numpy.float64]: ...
    @property
    def length_change_um(self) -> numpy.typing.NDArray[numpy.float64]: ...
    @property
    def strain(self) -> numpy.typing.NDArray[numpy.float64]: ...
    def __len__(self) -> int: ...
    def to_pandas(self) -> pandas.DataFrame:
        """A DataFrame with the CSV export's columns and values."""
    def analyze(
        self,
        *,
        cte: Optional[list[Range]] = None,
        tg: Union[str, tuple[Range, Range], None] = None,
        range: Optional[Range] = None,
        length: Optional[float] = None,
        segment: Union[int, str, None] = None,
        skip: Optional[float] = None,
        blank: Optional[PathName] = None,
        **options: Any,
    ) -> dict[str, Any]:
        """The dict `keldran analyze --json` prints; each keyword is an option of the command."""

class Scan(Iterator[DataSet]):
    """The data sets under a directory, opened one by one."""
    @property
    def paths(self) -> list[str]: ...
    def __iter__(self) -> "Scan": ...
    def __next__(self) -> DataSet: ...
    def __len__(self) -> int: ...

def open(path: PathName) -> DataSet:
    """Opens the data set that `path` names: the .DM file or the base path, in any case."""

def convert(path: PathName, layout: int = 1, output_dir: Optional[PathName] = None) -> Union[bytes, str]:
    """The conversion's bytes, or with output_dir the path of the .TMA file written there."""

def scan(directory: PathName, skip_errors: bool = False) -> Scan:
    """Every data set under `directory`, opened as the iteration reaches it."""
