"""Where a standard is read from, what a missing or hostile file becomes, and load states."""

import os
import pathlib

import pytest

import cadxmlcfg
from conftest import SAMPLE_DIR

LAYER = '<CADLayerSet.Root IsAttr="true"><Layer LayerID="{}" LayerName="{}"/></CADLayerSet.Root>'
LAUGHS = ('<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">'
          + "".join('<!ENTITY %s "%s">' % (chr(98 + i), ("&%s;" % chr(97 + i)) * 10) for i in range(8))
          + ']><CADLayerSet.Root><Layer><LayerID>&i;</LayerID></Layer></CADLayerSet.Root>')

# (what is in place of CADLayerSet.xml, the failure, a word of the message or None).
REFUSED = [
    (None, cadxmlcfg.LoadFailure.MISSING, None),
    ("directory", cadxmlcfg.LoadFailure.NOT_REGULAR_FILE, None),
    ("<CADLayerSet.Root><Layer>\n<LayerID>x</Layer>", cadxmlcfg.LoadFailure.NOT_WELL_FORMED, None),
    ("<CADEntSet.Root/>", cadxmlcfg.LoadFailure.WRONG_ROOT, None),
    (LAUGHS, None, None),  # refused, as a loop of entities or as over the expansion limit
    ("<CADLayerSet.Root>" + "<a>" * 300 + "</a>" * 300 + "</CADLayerSet.Root>",
     cadxmlcfg.LoadFailure.OVER_LIMIT, None),
    (b"<CADLayerSet.Root>\x00</CADLayerSet.Root>", None, None),
]


@pytest.mark.parametrize("content,failure,_", REFUSED, ids=lambda v: None)
def test_a_missing_or_hostile_file_is_a_definition_not_loaded(tmp_path, content, failure, _):
    path = tmp_path / "CADLayerSet.xml"
    if content == "directory":
        path.mkdir()
    elif content is not None:
        path.write_bytes(content if isinstance(content, bytes) else content.encode())
    standard = cadxmlcfg.Standard(tmp_path)
    layers = standard.layers
    assert not layers.loaded and len(layers) == 0 and list(layers) == []
    assert layers.by_layer_id_nocase("i") is None and layers.distinct_layer_ids() == []
    assert standard.layer_def_by_code("x") is None and standard.all_layer_groups() == []
    state = standard.status()["layers"]
    assert not state.loaded and state.tried and state.path == str(path)
    assert state.failure is (failure or state.failure) and state.failure is not cadxmlcfg.LoadFailure.NONE
    assert state.message
    if failure is cadxmlcfg.LoadFailure.NOT_WELL_FORMED:
        assert state.line == 2
    assert state.root == ("CADEntSet.Root" if failure is cadxmlcfg.LoadFailure.WRONG_ROOT else "")


def test_a_file_that_did_not_load_is_tried_again_until_it_loads(tmp_path):
    standard = cadxmlcfg.Standard(tmp_path)
    assert standard.layers.by_layer_id_nocase("L1") is None
    (tmp_path / "CADLayerSet.xml").write_text(LAYER.format("L1", "first"))
    assert standard.layers.by_layer_id_nocase("L1").LayerName == "first"
    (tmp_path / "CADLayerSet.xml").write_text(LAYER.format("L1", "second"))
    assert standard.layers[0].LayerName == "first"  # never reloaded once loaded
    assert standard.status()["layers"].failure is cadxmlcfg.LoadFailure.NONE


def test_status_names_every_file_by_its_attribute(sample, tmp_path):
    states = sample.status()
    assert list(states) == ["layers", "entities", "entity_attrs", "layer_entities", "subjects",
                            "commands", "checks", "logic", "gis_layers", "gis_attrs", "cad_to_gis"]
    assert all(s.loaded and s.failure is cadxmlcfg.LoadFailure.NONE for s in states.values())
    assert states["gis_attrs"].path == str(SAMPLE_DIR / "GISAttDef.xml")
    empty = cadxmlcfg.Standard(tmp_path).status()
    assert {s.failure for s in empty.values()} == {cadxmlcfg.LoadFailure.MISSING}


def test_two_standards_side_by_side(tmp_path):
    first, second = tmp_path / "first", tmp_path / "second"
    for directory, name in ((first, "Roads"), (second, "Rivers")):
        directory.mkdir()
        (directory / "CADLayerSet.xml").write_text(LAYER.format("L1", name))
    a, b = cadxmlcfg.Standard(first), cadxmlcfg.Standard(str(second).encode())
    assert a.layer_def_by_code("L1").LayerName == "Roads"
    assert b.layer_def_by_code("l1").LayerName == "Rivers"
    assert a.layers[0] != b.layers[0]
    assert (a.directory, b.directory) == (str(first), str(second))
    # A definition keeps its standard alive.
    layers = cadxmlcfg.Standard(first).layers
    assert layers[0].LayerName == "Roads"


def test_the_process_wide_standard_is_the_one_of_the_cpp_interface():
    default = cadxmlcfg.default()
    assert default is cadxmlcfg.default()
    assert "process-wide" in repr(default)
    # The cfg directory beside the built library holds the sample, unless the environment says.
    if not os.environ.get("CADXMLCFG_DIR"):
        assert pathlib.Path(default.directory).name == "cfg"
        assert default.entity_layer_by_code("110101") == "控制点"


@pytest.mark.parametrize("path", [1, None, ["examples"]])
def test_a_path_that_is_no_path_raises_type_error(path):
    with pytest.raises(TypeError, match="str, bytes or os.PathLike"):
        cadxmlcfg.Standard(path)


def test_check_returns_the_checkers_findings(standard_of, tmp_path):
    try:
        cadxmlcfg.Standard(tmp_path).check()
    except NotImplementedError:
        pytest.skip("built without the checker (the tools are off)")
    standard = standard_of({
        "CADEntSet.xml": "<CADEntSet.Root><Ent><Code>E1</Code><LayerID>NOWHERE</LayerID></Ent></CADEntSet.Root>",
        "CADLayerSet.xml": LAYER.format("L1", "Roads"),
    })
    findings = standard.check()
    assert findings and all(isinstance(f, cadxmlcfg.Finding) for f in findings)
    link = [f for f in findings if f.rule == "dangling-link"]
    assert len(link) == 1 and "NOWHERE" in link[0].message
    assert (os.path.basename(link[0].file), link[0].line, link[0].severity) == ("CADEntSet.xml", 1, "error")
    rule = link[0].rule
    assert rule not in {f.rule for f in standard.check(ignore=[rule])}
    with pytest.raises(TypeError):
        standard.check(ignore=[1])
    with pytest.raises(OSError):
        cadxmlcfg.Standard(tmp_path / "no such directory").check()
