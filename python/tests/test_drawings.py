"""Drawings checked and exported from Python, with drawings that ezdxf writes for each test."""

import multiprocessing
import operator
import pickle
import sys
import threading
import time

import pytest

import cadxmlcfg
from conftest import SAMPLE_DIR, SOURCE_DIR

ezdxf = pytest.importorskip("ezdxf")
sys.path.insert(0, str(SOURCE_DIR / "examples" / "drawings"))
import make_sheet  # noqa: E402


@pytest.fixture
def drawing(tmp_path):
    """A control point as the sample standard asks, and a point of a code it lacks; the path and
    the two handles."""
    doc = make_sheet.new_drawing()
    msp = doc.modelspace()
    good = make_sheet.coded(msp.add_blockref("SJD", (510010, 3410010), dxfattribs={"layer": "控制点"}),
                            "110101", DM="北山", GC="1")
    bad = make_sheet.coded(msp.add_point((510020, 3410020), dxfattribs={"layer": "控制点"}), "999999")
    path = tmp_path / "small.dxf"
    doc.saveas(path)
    return path, good.dxf.handle, bad.dxf.handle


@pytest.fixture(scope="module")
def sample():
    return cadxmlcfg.Standard(SAMPLE_DIR)


def test_check_drawing_returns_the_findings(sample, drawing):
    path, good, bad = drawing
    findings = sample.check_drawing(path)
    assert [(f.rule, f.handle, f.layer, f.severity) for f in findings] == [
        ("undefined-code", bad, "控制点", "error")]
    f = findings[0]
    assert f.file == str(path) and f.line > 0 and "999999" in f.message and f.related == ()
    assert sample.check_drawing(str(path).encode(), ignore=["undefined-code"]) == []
    # Under another application's extended data, only the block reference has a code: its block's.
    assert [(f.rule, f.handle) for f in sample.check_drawing(path, xdata_app="SURVEY")] == [("no-code", bad)]


def test_a_finding_names_the_argument_that_changes_it(sample, tmp_path):
    doc = ezdxf.new("R2000")
    doc.appids.add(make_sheet.APP)
    make_sheet.coded(doc.modelspace().add_point((510010, 3410010), dxfattribs={"layer": "控制点"}), "110101")
    path = tmp_path / "codepage.dxf"
    doc.saveas(path)
    path.write_bytes(path.read_bytes().replace(b"$DWGCODEPAGE\n  3\nANSI_1252", b"$DWGCODEPAGE\n  3\nANSI_99999"))
    [finding] = [f for f in sample.check_drawing(path) if f.rule == "unknown-codepage"]
    assert "encoding='NAME'" in finding.message and "--" not in finding.message
    assert not [f for f in sample.check_drawing(path, encoding="CP1252") if f.rule == "unknown-codepage"]


def test_check_drawing_refuses_what_it_cannot_use(sample, drawing, tmp_path):
    path = drawing[0]
    for kwargs, error in [
        ({"ignore": ["no-such-rule"]}, ValueError),
        ({"ignore": "undefined-code"}, TypeError),  # a str is no list of rule ids
        ({"ignore": [1]}, TypeError),
        ({"xdata_app": ""}, ValueError),
        ({"xdata_app": b"APP"}, TypeError),
        ({"encoding": 936}, TypeError),
    ]:
        with pytest.raises(error):
            sample.check_drawing(path, **kwargs)
    (tmp_path / "text.dxf").write_text("not a drawing")
    for missing in (tmp_path / "none.dxf", tmp_path / "text.dxf"):
        with pytest.raises(cadxmlcfg.Error, match=missing.name) as raised:
            sample.check_drawing(missing)
        assert "--" not in str(raised.value)


def test_export_drawing_returns_what_it_wrote_per_gis_layer(sample, drawing, tmp_path):
    ogr = pytest.importorskip("osgeo.ogr")
    path, good, bad = drawing
    out = tmp_path / "out.gpkg"
    result = sample.export_drawing(path, out)
    assert result.layers == (cadxmlcfg.ExportedLayer("CPTP", "ControlPoints", 1, 0),)
    assert [(f.rule, f.handle) for f in result.findings] == [("undefined-code", bad)]
    assert (result.counts.entities, result.counts.coded, result.counts.clean) == (2, 2, 1)
    assert result.counts.errors == 1 and result.counts.per_rule == {"undefined-code": 1}
    assert result.unwritten == ""
    dataset = ogr.Open(str(out))
    assert dataset.GetLayerByName("ControlPoints").GetFeatureCount() == 1

    # Nothing is replaced unless told; the reasons name this method's arguments, not the tool's.
    for kwargs, said in [({}, "overwrite=True"), ({"format": "NoSuchDriver"}, "format='NoSuchDriver'"),
                         ({"srs": "no such system", "overwrite": True}, "srs='no such system'"),
                         ({"encoding": "NO-SUCH", "overwrite": True}, "encoding='NO-SUCH'"),
                         ({"out": tmp_path / "roads.geojson", "format": "GeoJSON"}, "(out='roads')")]:
        with pytest.raises(cadxmlcfg.Error) as raised:
            sample.export_drawing(path, **{"out": out, **kwargs})
        assert said in str(raised.value) and "--" not in str(raised.value), kwargs
    shapes = sample.export_drawing(path, tmp_path / "shapes", format="ESRI Shapefile", srs="EPSG:4547")
    assert shapes.layers == result.layers and (tmp_path / "shapes" / "ControlPoints.prj").exists()
    again = sample.export_drawing(path, out, overwrite=True, xdata_app="SURVEY")
    assert again.layers == result.layers and [f.rule for f in again.findings] == ["no-code"]


def test_an_entity_made_up_is_judged_as_the_drawing_check_judges_it(sample, drawing):
    path, good, bad = drawing
    judge = sample.entity_judge(str(path))
    assert judge.set_layers([cadxmlcfg.LayerFacts("控制点", 1, line_type="Continuous")]) == []
    station = cadxmlcfg.EntityFacts(handle=good, layer="控制点", entity_type="INSERT", block_name="SJD",
                                    code="110101", values={"DM": "北山", "GC": "1"},
                                    coordinates=[(510010, 3410010)])
    verdict = judge.judge(station)
    assert (verdict.judged, verdict.findings, verdict.gis_layer, verdict.exportable) == (True, (), "CPTP", True)
    assert ("NAME", "北山") in verdict.values
    unknown = judge.judge(station._replace(handle=bad, entity_type="POINT", block_name="", code="999999"))
    [finding] = unknown.findings
    [checked] = [f for f in sample.check_drawing(path) if f.handle == bad]
    assert (finding.rule, finding.message, finding.file) == (checked.rule, checked.message, checked.file)
    judge.judge(station._replace(layer="nowhere"))
    assert [(f.rule, f.layer) for f in judge.undefined_layers()] == [("undefined-layer", "nowhere")]
    for wrong in (station._replace(layer=1), station._replace(values=[("DM",)]),
                  station._replace(coordinates=[(1,)])):
        with pytest.raises(TypeError):
            judge.judge(wrong)
    with pytest.raises(cadxmlcfg.Error, match="CADLayerSet.xml"):
        cadxmlcfg.Standard(path.parent).entity_judge()


def test_findings_and_exports_pickle_and_a_pool_ships_them(sample, drawing, tmp_path):
    path = drawing[0]
    exported = sample.export_drawing(path, tmp_path / "out.gpkg")
    assert pickle.loads(pickle.dumps(exported)) == exported
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        shipped = pool.map(operator.methodcaller("check_drawing", path), [sample, sample])
    assert shipped == [sample.check_drawing(path)] * 2


def test_a_check_says_what_it_counted_and_a_batch_sums_the_drawings_up(sample, drawing, tmp_path):
    path = drawing[0]
    found = sample.check_drawing(path)
    assert isinstance(found, list) and type(found) is cadxmlcfg.DrawingFindings
    exported = sample.export_drawing(path, tmp_path / "out.gpkg")
    assert (found.drawing, found.counts) == (str(path), exported.counts)
    shipped = pickle.loads(pickle.dumps(found))
    assert (type(shipped), shipped, shipped.drawing, shipped.counts) == (type(found), found, found.drawing, found.counts)

    (tmp_path / "sub").mkdir()
    (tmp_path / "sub" / "B.DXF").write_bytes(path.read_bytes())
    (tmp_path / "notes.txt").write_text("no drawing")
    found_set = cadxmlcfg.find_drawings([tmp_path, tmp_path / "none"])
    assert found_set.drawings == (str(path), str(tmp_path / "sub" / "B.DXF"))
    assert [e.split(":")[0] for e in found_set.errors] == [str(tmp_path / "none")]
    with pytest.raises(TypeError):
        cadxmlcfg.find_drawings(str(tmp_path))
    # Each drawing's output in a folder, named after it, as the batch export names them.
    assert cadxmlcfg.batch_outputs(found_set.drawings, tmp_path / "out") == [
        str(tmp_path / "out" / "small.gpkg"), str(tmp_path / "out" / "B.gpkg")]
    assert cadxmlcfg.batch_outputs([path], "out", format="ESRI Shapefile") == ["out/small"]
    for drawings, kwargs, said in [([path, tmp_path / "sub" / "SMALL.dxf"], {}, "SMALL.gpkg"),
                                   ([path], {"format": "Nope"}, "format='Nope'")]:
        with pytest.raises(cadxmlcfg.Error, match=said):
            cadxmlcfg.batch_outputs(drawings, "out", **kwargs)
    cadxmlcfg.ready_for_drawings(sample)
    for standard in (cadxmlcfg.Standard(tmp_path), tmp_path):
        with pytest.raises(cadxmlcfg.Error, match="CADLayerSet.xml"):
            cadxmlcfg.ready_for_drawings(standard)

    checked = cadxmlcfg.DrawingReport(found.drawing, found.counts)
    written = cadxmlcfg.DrawingReport(str(path), exported.counts, exported.layers, exported.unwritten)
    not_run = cadxmlcfg.DrawingReport("gone.dxf", error="no such file")
    assert cadxmlcfg.summary_line(not_run).startswith("gone.dxf: not run: ")
    assert cadxmlcfg.batch_summary([checked, not_run]).splitlines() == [
        cadxmlcfg.summary_line(checked).rstrip("\n"), cadxmlcfg.summary_line(not_run).rstrip("\n"),
        cadxmlcfg.batch_summary([checked, not_run]).splitlines()[-1]]
    assert cadxmlcfg.summary_line(written) != cadxmlcfg.summary_line(checked)  # the features exported
    clean = checked._replace(counts=checked.counts._replace(errors=0, warnings=1))
    for reports, kwargs, exit_code in [([], {}, 2), ([checked], {}, 1), ([not_run], {}, 1), ([clean], {}, 0),
                                       ([clean], {"strict": True}, 1), ([clean], {"errors": ["x: gone"]}, 1)]:
        assert cadxmlcfg.batch_exit_code(reports, **kwargs) == exit_code, (reports, kwargs)
    for wrong in ([checked._replace(counts=checked.counts._replace(errors=-1))], [("gone.dxf",)], checked,
                  [checked._replace(drawing=b"x.dxf")]):
        with pytest.raises((TypeError, OverflowError)):
            cadxmlcfg.batch_summary(wrong)


def test_the_capabilities_release_the_gil(sample, drawing, tmp_path):
    """As for the queries (test_threads): the main thread sees the worker inside its call only
    if the call released the GIL. The worker calls again until seen (a loaded machine may wake
    the main thread late), at most 20 times."""
    path = drawing[0]
    calls = [lambda: sample.check_drawing(path),
             lambda: sample.export_drawing(path, tmp_path / "gil.gpkg", overwrite=True),
             lambda: cadxmlcfg.Standard(SAMPLE_DIR).check(),
             lambda: cadxmlcfg.diff(SAMPLE_DIR, SAMPLE_DIR),
             lambda: cadxmlcfg.Standard(SAMPLE_DIR).report(tmp_path / "gil.html")]
    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    try:
        for n, call in enumerate(calls):
            state = {"inside": False, "seen": 0, "done": False}

            def work():
                try:
                    for _ in range(20):
                        state["inside"] = True
                        call()
                        state["inside"] = False
                        if state["seen"]:
                            break
                finally:
                    state["inside"] = False
                    state["done"] = True

            worker = threading.Thread(target=work)
            worker.start()
            while not state["done"]:
                if state["inside"]:
                    state["seen"] += 1
                time.sleep(0.0005)
            worker.join()
            assert state["seen"] > 0, n
    finally:
        sys.setswitchinterval(interval)
