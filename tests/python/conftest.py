import os
import subprocess

import pytest

import datasets


@pytest.fixture(scope="session")
def program():
    """Runs the keldran program the module was built with: (status, stdout, stderr)."""
    binary = os.environ.get("KELDRAN_BINARY", "keldran")

    def run(*arguments):
        done = subprocess.run([binary, *map(os.fsencode, arguments)], capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=120)
        return done.returncode, done.stdout, done.stderr.decode()

    return run


# Both sensitivities, whole and odd sampling times (0.3 s has times no
# single holds exactly), no initial length (no strain), a short data set.
DATA_SETS = {
    "MACRO": dict(samples=3000, mode=1, sampling_tenths=10),
    "MICRO": dict(samples=2500, mode=2, sampling_tenths=5, seed=7),
    "ODDTIME": dict(samples=1500, mode=1, sampling_tenths=3, seed=3),
    "NOLENGTH": dict(samples=800, mode=2, sampling_tenths=20, initial_length_um=0, seed=5),
    "ONE": dict(samples=1, mode=1),
}


@pytest.fixture(scope="session")
def data_sets(tmp_path_factory):
    directory = tmp_path_factory.mktemp("data")
    return {name: datasets.write(str(directory), name, **kw) for name, kw in DATA_SETS.items()}
