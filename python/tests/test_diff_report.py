"""Two standards compared, and the report page, from Python."""

import shutil

import pytest

import cadxmlcfg
from conftest import SAMPLE_DIR


@pytest.fixture
def changed(tmp_path):
    """A copy of the sample whose control point layer has another name, and without its
    commands."""
    copy = tmp_path / "changed"
    shutil.copytree(SAMPLE_DIR, copy)
    layers = copy / "CADLayerSet.xml"
    layers.write_text(layers.read_text(encoding="utf-8").replace('LayerName="控制点"', 'LayerName="控制"'),
                      encoding="utf-8")
    (copy / "CADCmdEntIDMap.xml").unlink()
    return copy


def test_diff_gives_the_records_and_answers_that_changed(changed):
    sample = cadxmlcfg.Standard(SAMPLE_DIR)
    for old, new in ((SAMPLE_DIR, changed), (sample, cadxmlcfg.Standard(changed)), (sample, str(changed))):
        d = cadxmlcfg.diff(old, new)
        files = {f.definition: f for f in d.files}
        assert list(files) == ["layers", "commands"]
        layer = files["layers"]
        assert (layer.file_name, layer.old_loaded, layer.new_loaded) == ("CADLayerSet.xml", True, True)
        [record] = layer.records
        assert (record.kind, record.key, record.old_index, record.new_index) == ("changed", "KZD", 0, 0)
        assert record.fields == (cadxmlcfg.FieldChange("LayerName", "控制点", "控制"),)
        if old is SAMPLE_DIR:  # lines are known for files loaded by the comparison
            assert record.old_line > 0 and record.new_line > 0
        commands = files["commands"]
        assert commands.old_loaded and not commands.new_loaded and commands.new_message
        assert {r.kind for r in commands.records} == {"removed"}
        [answer] = [(q.before, q.after) for q in d.queries if q.key == "110101" and "Layer" in q.query]
        assert "控制点" in answer[0] and "控制点" not in answer[1] and "控制" in answer[1]
    assert cadxmlcfg.diff(sample, sample) == cadxmlcfg.Diff((), ())
    added = cadxmlcfg.diff(changed, SAMPLE_DIR).files[1].records[0]
    assert added.kind == "added" and added.old_index is None and added.new_index == 0


def test_diff_refuses_what_is_no_standard(tmp_path):
    with pytest.raises(FileNotFoundError):
        cadxmlcfg.diff(SAMPLE_DIR, tmp_path / "none")
    (tmp_path / "file").write_text("")
    with pytest.raises(NotADirectoryError):
        cadxmlcfg.diff(tmp_path / "file", SAMPLE_DIR)
    with pytest.raises(TypeError):
        cadxmlcfg.diff(SAMPLE_DIR, 1)


def test_report_writes_the_page_and_replaces_only_its_own(changed, tmp_path):
    page = tmp_path / "report.html"
    written = cadxmlcfg.Standard(changed).report(page, diff=SAMPLE_DIR)
    html = page.read_text(encoding="utf-8")
    assert written.path == str(page) and written.bytes == len(html.encode()) and written.records > 100
    assert '<meta name="generator" content="cadcfg report">' in html and "控制点" in html
    # An earlier page is replaced, whole; the older version may be a Standard.
    assert cadxmlcfg.Standard(SAMPLE_DIR).report(page, diff=cadxmlcfg.Standard(changed)).records > 100
    assert page.read_text(encoding="utf-8") != html and not list(tmp_path.glob("report.html.tmp*"))

    other = tmp_path / "notes.html"
    other.write_text("mine")
    for path, diff, error in [(other, None, cadxmlcfg.Error), (tmp_path / "CADLayerSet.xml", None, cadxmlcfg.Error),
                              (tmp_path, None, cadxmlcfg.Error), (page, tmp_path / "none", FileNotFoundError)]:
        with pytest.raises(error) as raised:
            cadxmlcfg.Standard(SAMPLE_DIR).report(path, diff=diff)
        assert "--" not in str(raised.value) and "-o " not in str(raised.value), path
    assert other.read_text() == "mine"
