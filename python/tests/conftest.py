"""Shared fixtures: the module from the build tree, the sample standard, standards of a test's own."""

import os
import pathlib
import sys

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("CADXMLCFG_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BUILD_DIR = pathlib.Path(os.environ.get("CADXMLCFG_BUILD_DIR", SOURCE_DIR / "build" / "dev"))
if not os.environ.get("PYTHONPATH"):
    sys.path.insert(0, str(BUILD_DIR / "python"))

import cadxmlcfg  # noqa: E402

SAMPLE_DIR = SOURCE_DIR / "examples" / "cfg"


@pytest.fixture(scope="session")
def sample():
    """The sample standard of examples/cfg."""
    return cadxmlcfg.Standard(SAMPLE_DIR)


@pytest.fixture
def standard_of(tmp_path):
    """A standard of the test's own: standard_of({"CADLayerSet.xml": "<...>"}); bytes are
    written as they are, text as UTF-8."""

    def make(files):
        for name, content in files.items():
            data = content if isinstance(content, bytes) else content.encode("utf-8")
            (tmp_path / name).write_bytes(data)
        return cadxmlcfg.Standard(tmp_path)

    return make
