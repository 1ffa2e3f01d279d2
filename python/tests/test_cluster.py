"""The drawings of a folder checked and exported on a dask.distributed cluster of two worker
processes (examples/cluster/drawings_on_dask.py), against what cadcfg says of each drawing."""

import csv
import json
import os
import subprocess
import sys

import pytest

import cadxmlcfg
from conftest import BUILD_DIR, SAMPLE_DIR, SOURCE_DIR

distributed = pytest.importorskip("distributed")
pytest.importorskip("ezdxf")
sys.path.insert(0, str(SOURCE_DIR / "examples" / "cluster"))
import drawings_on_dask as example  # noqa: E402

TOOL = BUILD_DIR / "bin" / "cadcfg"
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


def cadcfg(*args):
    if not TOOL.exists():
        pytest.skip("no cadcfg in the build")
    return subprocess.run([str(TOOL), "--cfg", str(SAMPLE_DIR), *map(str, args)], capture_output=True,
                          text=True)


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """The sample sheet, its copy with planted faults, and a file no drawing can be read from."""
    path = tmp_path_factory.mktemp("drawings")
    subprocess.run([sys.executable, str(SOURCE_DIR / "examples" / "drawings" / "make_sheet.py"), str(path)],
                   check=True)
    (path / "unreadable.dxf").write_text("not a drawing\n")
    return path


@pytest.fixture(scope="module")
def client():
    """One cluster for the module (starting one takes seconds), without a dashboard and with its
    scheduler's HTTP server on a free port, as tests may run side by side."""
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  scheduler_kwargs={"dashboard_address": ":0"}) as cluster, \
            distributed.Client(cluster) as client:
        yield client


def test_the_cluster_finds_what_the_command_finds_drawing_by_drawing(client, folder, tmp_path, capsys):
    table = tmp_path / "findings.csv"
    exit_code = example.main([str(SAMPLE_DIR), str(folder), "--scheduler", client.scheduler.address,
                              "--findings", str(table)])
    summary = capsys.readouterr().out

    with open(table, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    assert rows[0] == list(example.COLUMNS)
    drawings = cadxmlcfg.find_drawings([folder]).drawings
    assert [d.rsplit("/", 1)[1] for d in drawings] == ["faults.dxf", "sheet.dxf", "unreadable.dxf"]
    for drawing in drawings:
        command = cadcfg("drawing", "check", "--format", "json", drawing)
        if drawing.endswith("unreadable.dxf"):
            expected = []
            assert command.returncode == 2
        else:
            expected = [[drawing, f["handle"], f["layer"], str(f["line"] or 0), f["severity"], f["rule"],
                         f["message"]] for f in json.loads(command.stdout)]
        assert [r for r in rows[1:] if r[0] == drawing] == expected, drawing
    assert any(r[0].endswith("faults.dxf") for r in rows)

    # The summary and the exit code are the batch command's over the same folder.
    batch = cadcfg("drawing", "check", folder)
    assert summary and batch.stdout.endswith(summary)
    assert len(summary.splitlines()) == len(drawings) + 1
    assert exit_code == batch.returncode == 1


def test_what_comes_back_from_a_worker_is_what_the_standard_returns_here(client, folder):
    sample = cadxmlcfg.Standard(SAMPLE_DIR)
    faults, unreadable = str(folder / "faults.dxf"), str(folder / "unreadable.dxf")
    [(report, findings), (not_run, none)] = example.run_drawings(client, SAMPLE_DIR, [faults, unreadable])
    # Each worker process holds its standard, opened once when it joined.
    assert list(client.run(lambda dask_worker: dask_worker.plugins[example.PLUGIN].standard is not None).values()) == [
        True, True]

    here = sample.check_drawing(faults)
    there = client.submit(example.run_drawing, faults, pure=False).result()
    assert type(there) is cadxmlcfg.DrawingFindings and there == here == findings
    assert (there.drawing, there.counts) == (here.drawing, here.counts)
    assert report == cadxmlcfg.DrawingReport(faults, here.counts)
    with pytest.raises(cadxmlcfg.Error) as raised:
        sample.check_drawing(unreadable)
    error = client.submit(example.run_drawing, unreadable, pure=False).result()
    assert type(error) is cadxmlcfg.Error and str(error) == str(raised.value)
    assert (not_run, none) == (cadxmlcfg.DrawingReport(unreadable, error=str(raised.value)), [])


def features(path):
    """Each layer of a dataset: its fields' names and its features' values and figures."""
    from osgeo import ogr

    dataset = ogr.Open(str(path))
    layers = {}
    for i in range(dataset.GetLayerCount()):
        layer = dataset.GetLayer(i)
        defn = layer.GetLayerDefn()
        names = [defn.GetFieldDefn(j).GetName() for j in range(defn.GetFieldCount())]
        layers[layer.GetName()] = (names, [([f.GetField(n) for n in names], f.GetGeometryRef().ExportToIsoWkt())
                                           for f in layer])
    return layers


def test_an_export_on_the_cluster_is_the_commands_export(client, folder, tmp_path):
    pytest.importorskip("osgeo.ogr")
    faults = str(folder / "faults.dxf")
    [output] = cadxmlcfg.batch_outputs([faults], tmp_path / "cluster")
    (tmp_path / "cluster").mkdir()
    [(report, findings)] = example.run_drawings(client, SAMPLE_DIR, [faults], [output])
    # The batch export of the folder names the drawing's output alike.
    command = cadcfg("export", "-o", tmp_path / "command", folder)
    assert command.returncode == 1, command.stderr
    exported = features(output)
    assert exported and sum(len(f) for _, f in exported.values()) == sum(g.exported for g in report.layers)
    assert exported == features(tmp_path / "command" / os.path.basename(output))
    assert cadxmlcfg.summary_line(report) in command.stdout
    assert findings == cadxmlcfg.Standard(SAMPLE_DIR).check_drawing(faults)


def test_a_table_cut_short_leaves_the_old_one(tmp_path):
    table = tmp_path / "findings.csv"
    table.write_text("the old table\n")

    def results():
        report = cadxmlcfg.DrawingReport("a.dxf", None)
        yield report, []
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        example.write_findings(str(table), results())
    assert table.read_text() == "the old table\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["findings.csv"]
