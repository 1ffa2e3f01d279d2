"""A Standard shipped to other processes, and what compares equal."""

import multiprocessing
import operator
import pickle

import pytest

import cadxmlcfg
from conftest import SAMPLE_DIR


def test_a_standard_pickles_as_its_directory(tmp_path):
    sample = cadxmlcfg.Standard(SAMPLE_DIR)
    sample.layers[0]  # what was loaded is not shipped, only where it came from
    odd = tmp_path / "cfg \udcff"  # a directory whose name is no UTF-8
    odd.mkdir()
    for standard in (sample, cadxmlcfg.Standard(bytes(odd)), cadxmlcfg.default()):
        copied = pickle.loads(pickle.dumps(standard))
        assert type(copied) is cadxmlcfg.Standard and copied is not standard
        assert copied.directory == standard.directory
        assert copied.layers == standard.layers
    assert pickle.loads(pickle.dumps(sample)).entity_layer_by_code("110101") == "控制点"


def test_a_pool_of_processes_answers_from_shipped_standards(standard_of):
    other = standard_of({"CADLayerSet.xml": '<CADLayerSet.Root IsAttr="true"><Layer LayerID="KZD" '
                         'LayerName="other"/></CADLayerSet.Root>'})
    ask = operator.methodcaller("layer_def_by_code", "KZD")
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        answers = pool.map(ask, [cadxmlcfg.Standard(SAMPLE_DIR), other])
    assert [a.LayerName for a in answers] == ["控制点", "other"]


def test_a_definition_equals_the_same_records(standard_of, tmp_path):
    sample = cadxmlcfg.Standard(SAMPLE_DIR)
    assert sample.layers == sample.layers and not (sample.layers != sample.layers)
    assert sample.layers == cadxmlcfg.Standard(SAMPLE_DIR).layers  # other objects, same records
    missing = cadxmlcfg.Standard(tmp_path / "none")
    assert missing.layers == missing.layers == cadxmlcfg.Standard(tmp_path / "none").layers
    assert sample.layers != missing.layers and sample.layers != list(sample.layers)
    assert sample.gis_layers != sample.cad_to_gis  # of other files
    changed = standard_of({"CADLayerSet.xml": (SAMPLE_DIR / "CADLayerSet.xml").read_text(
        encoding="utf-8").replace("控制点", "changed")})
    assert changed.layers != sample.layers and len(changed.layers) == len(sample.layers)
    with pytest.raises(TypeError, match="unhashable"):
        hash(sample.layers)


def test_errors_name_no_command_line_option(tmp_path):
    with pytest.raises(OSError) as raised:
        cadxmlcfg.Standard(tmp_path / "nope").check()
    assert "nope" in str(raised.value) and "--" not in str(raised.value)
