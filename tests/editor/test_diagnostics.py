"""Every finding of the planted-defect standards is a diagnostic of its file while the file is
open in the editor, at its line, with its rule and severity; and mending the line in the buffer,
unsaved, takes the diagnostic away, and undoing the mend brings it back.

`cadcfg check` is the oracle: what it reports of a folder, file by file, is what the server
publishes of the same folder with every file open."""

import collections
import json
import os
import shutil
import subprocess

import pytest

from lsp_client import Client, editor_text, uri_of

CADCFG = os.environ['CADCFG']
BROKEN = os.path.join(os.environ['CADXMLCFG_SOURCE_DIR'], 'examples', 'broken')
SEVERITY = {1: 'error', 2: 'warning', 3: 'note'}
FILES = [f['fileName'] for f in json.loads(subprocess.run(
    [CADCFG, 'describe', '--format', 'json'], capture_output=True, check=True,
    text=True).stdout)['files']]

# file-missing holds none of the eleven file names: neither the tool nor the server finds a
# standard there.
FIXTURES = sorted(d for d in os.listdir(BROKEN)
                  if os.path.isdir(os.path.join(BROKEN, d)) and d != 'file-missing')

# A mend of a finding (file, line, rule): the first `old` from the start of line `at` of file
# `edit` (the finding's own line and file unless given) becomes `new` in the buffer. Every
# finding of a line has one here but those that take two places to mend (a document element's
# start and end tags: wrong-root) and those about a file's bytes (bad-encoding,
# misdeclared-encoding: an editor's buffer is text already decoded).
Mend = collections.namedtuple('Mend', 'file line rule old new edit at', defaults=(None, None))
MENDS = {
    'advisory-link': [Mend('CADLogicSet.xml', 11, 'advisory-link', '610101', '410101')],
    'blank-around-id': [
        Mend('CADEntSet.xml', 6, 'blank-around-id', '<Code>\n      310101\n    </Code>',
             '<Code>310101</Code>'),
        Mend('CADEntSet.xml', 13, 'blank-around-id', 'Building ', 'Shed'),
    ],
    'dangling-cad-attribute': [Mend('CADtoGISDef.xml', 14, 'dangling-link', 'HEIGHT', 'FLOORS')],
    'dangling-command-entity': [
        Mend('CADCmdEntIDMap.xml', 11, 'dangling-link', '41010l', '410101')],
    'dangling-command-layer': [Mend('CADCmdEntIDMap.xml', 13, 'dangling-link', 'JTS', 'JTSS')],
    'dangling-layer-list': [Mend('CADLayerToEntSet.xml', 10, 'dangling-link', 'jtss', 'JTSS')],
    'dangling-link': [
        # The layer it names, added to the layer file: the entity file's diagnostic goes.
        Mend('CADEntSet.xml', 14, 'dangling-link', '</Layer>',
             '</Layer><Layer><LayerID>JTSS</LayerID></Layer>', 'CADLayerSet.xml', 7),
        Mend('CADEntSet.xml', 16, 'dangling-link', 'att_jmd', 'ATT_JMD'),
        Mend('CADLayerToEntSet.xml', 10, 'dangling-link', '310102', '310101'),
        Mend('CADtoGISDef.xml', 15, 'dangling-link', '</Attr>',
             '</Attr><Attr><AttrCode>HEIGHT</AttrCode></Attr>', 'GISAttDef.xml', 8),
        Mend('CADtoGISDef.xml', 21, 'dangling-link', '999999', '430101'),
        Mend('CADtoGISDef.xml', 22, 'dangling-link', 'respy', 'RESPY'),
        Mend('GISLayerDef.xml', 12, 'dangling-link', 'ROAD_ATT', 'RES_ATT'),
    ],
    'dangling-subject-member': [
        Mend('CADEntSubjectSet.xml', 6, 'dangling-link', '310199', '310101')],
    'default-refused': [
        Mend('GISAttDef.xml', 9, 'default-refused', '石', '砖'),
        Mend('GISAttDef.xml', 16, 'default-refused', '>0<', '>1<'),
    ],
    'domain-not-of-type': [Mend('GISAttDef.xml', 8, 'domain-not-of-type', '|many', '')],
    'duplicate-attr-code': [Mend('GISAttDef.xml', 9, 'duplicate-attr-code', 'Name', 'ALIAS')],
    'duplicate-layer-name': [
        Mend('GISLayerDef.xml', 10, 'duplicate-layer-name', 'ROADS', 'Road areas'),
        Mend('GISLayerDef.xml', 15, 'duplicate-layer-name', 'Roads', 'Pipes'),
    ],
    'key-in-wrong-form': [
        Mend('CADCheckItemSet.xml', 5, 'key-in-wrong-form', ' Command="CHKOVERLAP">',
             '><Command>CHKOVERLAP</Command>'),
        Mend('CADEntAttrSet.xml', 5, 'key-in-wrong-form',
             '<Attr FieldID="FLOORS" FieldName="Floors" DataType="int"/>',
             '<Attr ID="FLOORS"><AttrName>Floors</AttrName></Attr>'),
        Mend('CADEntSubjectSet.xml', 5, 'key-in-wrong-form', '<Subject>\n    <ID>Buildings</ID>',
             '<Subject ID="Buildings">', 'CADEntSubjectSet.xml', 4),
        Mend('CADLayerSet.xml', 5, 'key-in-wrong-form', ' IsClose="true"', ''),
        Mend('CADLayerSet.xml', 6, 'key-in-wrong-form', '<LayerName>Settlements</LayerName>', ''),
        Mend('CADLogicSet.xml', 5, 'key-in-wrong-form', '<Logic>\n    <ID>R1</ID>',
             '<Logic ID="R1">', 'CADLogicSet.xml', 4),
        Mend('CADtoGISDef.xml', 7, 'key-in-wrong-form',
             '<Pair>\n      <CADAttCode>FLOORS</CADAttCode>\n      <GISAttCode>FLOORS</GISAttCode>'
             '\n    </Pair>', '<Attributes><Pair><CADAttCode>FLOORS</CADAttCode>'
             '<GISAttCode>FLOORS</GISAttCode></Pair></Attributes>'),
    ],
    'link-disagrees': [
        Mend('CADCmdEntIDMap.xml', 12, 'link-disagrees', 'JMD', 'JTSS', 'CADCmdEntIDMap.xml', 13),
        Mend('CADLayerToEntSet.xml', 9, 'link-disagrees', '410101', '310101'),
    ],
    'list-separator': [Mend('CADEntSet.xml', 6, 'list-separator', ',', '|')],
    'merged-in-listing': [
        Mend('CADLayerSet.xml', 10, 'merged-in-listing', 'roads', 'Roads'),
        Mend('CADLogicSet.xml', 7, 'merged-in-listing', 'r1', 'R2'),
    ],
    'missing-id': [
        Mend('CADLayerToEntSet.xml', 6, 'missing-id', '<EntId></EntId>', '<EntId>310101</EntId>'),
        Mend('CADLogicSet.xml', 4, 'missing-id', '<Logic>', '<Logic ID="R1">'),
    ],
    'not-a-boolean': [
        Mend('CADEntAttrSet.xml', 7, 'not-a-boolean', '<IsNull/>', '<IsNull>true</IsNull>'),
        Mend('CADEntSet.xml', 6, 'not-a-boolean', 'yes', 'true'),
        Mend('CADEntSet.xml', 8, 'not-a-boolean', ' true ', 'true'),
    ],
    'not-a-number': [
        Mend('CADEntSet.xml', 5, 'not-a-number', 'red', '1'),
        Mend('CADEntSet.xml', 7, 'not-a-number', '0.35', '35'),
        Mend('GISLayerDef.xml', 6, 'not-a-number', '12,5', '12.5'),
        Mend('GISLayerDef.xml', 9, 'not-a-number', 'polygon', '3'),
    ],
    'not-well-formed': [
        Mend('CADLogicSet.xml', 6, 'not-well-formed', '</Element1>', '</Element2>')],
    'repeated-key': [Mend('CADEntSet.xml', 7, 'repeated-key', '<Code>310102</Code>', '')],
    'repeated-nature-pair': [Mend('CADtoGISDef.xml', 15, 'repeated-nature-pair', '>1<', '>0<')],
    'reversed-extent': [Mend('GISLayerDef.xml', 6, 'reversed-extent', '600000.0', '400000.0')],
    'reversed-range': [Mend('GISAttDef.xml', 8, 'reversed-range', '300|0', '0|300')],
    'unchecked-links': [
        # Where the parser stops is the end tag it wanted; the mend is where the layer opens.
        Mend('CADLayerSet.xml', 5, 'not-well-formed', '"Settlements">', '"Settlements"/>',
             'CADLayerSet.xml', 3)],
    'unknown-key': [
        Mend('CADEntSet.xml', 6, 'unknown-key', '<LayerId>JMD</LayerId>', '<LayerID>JMD</LayerID>'),
        Mend('CADEntSet.xml', 7, 'unknown-key', '<ColourIndex>7</ColourIndex>',
             '<ColorIndex>7</ColorIndex>'),
        Mend('CADtoGISDef.xml', 10, 'unknown-key', '<IsNatureAttr>1</IsNatureAttr>',
             '<IsNatrueAttr>1</IsNatrueAttr>'),
    ],
    'unknown-value': [
        Mend('CADLayerSet.xml', 5, 'unknown-value', 'Color="300"', 'Color="3"'),
        Mend('CADLayerSet.xml', 5, 'unknown-value', 'LineWidth="17"', 'LineWidth="18"'),
        Mend('GISAttDef.xml', 11, 'unknown-value', 'Interger', 'Integer'),
    ],
    'unreachable-record': [
        Mend('CADEntAttrSet.xml', 6, 'unreachable-record', 'FLOORS', 'HEIGHT'),
        Mend('CADEntSet.xml', 9, 'unreachable-record', '310101', '310102'),
        Mend('CADLayerSet.xml', 6, 'unreachable-record', '"jmd"', '"JTSS"'),
    ],
    'unused-vocabulary': [Mend('GISAttDef.xml', 7, 'unused-vocabulary', 'VARCHAR2', 'Text')],
}


def present(folder):
    return [name for name in FILES if os.path.isfile(os.path.join(folder, name))]


def check(folder):
    """What `cadcfg check` reports of each file of the folder: its findings as (line, rule,
    severity), line 0 (the file as a whole) counted as the first line."""
    run = subprocess.run([CADCFG, '--cfg', folder, 'check', '--format', 'json'],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode in (0, 1), run.stderr
    found = collections.defaultdict(list)
    for f in json.loads(run.stdout)['findings']:
        found[os.path.basename(f['file'])].append((max(f['line'], 1), f['rule'], f['severity']))
    return {name: sorted(found[name]) for name in present(folder)}


def published(client, folder):
    """What the editor shows of each file of the folder, in the same terms."""
    shown = {}
    for name in present(folder):
        diagnostics = client.diagnostics.get(uri_of(os.path.join(folder, name)), [])
        shown[name] = sorted((d['range']['start']['line'] + 1, d.get('code'),
                              SEVERITY.get(d.get('severity'), d.get('severity')))
                             for d in diagnostics)
    return shown


def mended(text, mend):
    start = 0
    for _ in range(mend.at - 1):
        start = text.index('\n', start) + 1
    end = text.find('\n', start)
    at = text.find(mend.old, start)
    assert start <= at <= (len(text) if end < 0 else end), \
        '%r is not on line %d of %s' % (mend.old, mend.at, mend.edit)
    return text[:at] + mend.new + text[at + len(mend.old):]


def test_every_mend_is_of_a_fixture():
    assert set(MENDS) <= set(FIXTURES)


@pytest.fixture(scope='module')
def server(tmp_path_factory):
    """One server for every fixture, each a folder of its own (and a standard of its own)."""
    root = tmp_path_factory.mktemp('broken')
    for fixture in FIXTURES:
        shutil.copytree(os.path.join(BROKEN, fixture), str(root / fixture))
    client = Client(CADCFG, [str(root / fixture) for fixture in FIXTURES])
    client.root = str(root)
    yield client
    status = client.close()
    assert status == 0, 'the server ended with %s%s' % (status, client.stderr())


@pytest.mark.parametrize('fixture', FIXTURES)
def test_findings_are_the_open_files_diagnostics(server, fixture):
    folder = os.path.join(server.root, fixture)
    expected = check(folder)
    raw = {name: open(os.path.join(folder, name), 'rb').read() for name in present(folder)}
    texts = {name: editor_text(raw[name]) for name in raw}

    def shows(wanted):
        server.wait_until(lambda: published(server, folder) == wanted)
        return published(server, folder)

    try:
        for name in present(folder):
            server.open(os.path.join(folder, name), texts[name])
        assert shows(expected) == expected, 'every file open, as on disk'

        for mend in MENDS.get(fixture, []):
            mend = mend._replace(edit=mend.edit or mend.file, at=mend.at or mend.line)
            finding = (mend.line, mend.rule)
            shown = lambda: [d[:2] for d in published(server, folder)[mend.file]].count(finding)
            before = shown()
            assert before > 0, 'no finding to mend: %s' % (mend,)
            path = os.path.join(folder, mend.edit)
            server.change(path, mended(texts[mend.edit], mend))
            assert server.wait_until(lambda: shown() < before), 'mended in the buffer: %s' % (mend,)
            server.change(path, texts[mend.edit])
            assert shows(expected) == expected, 'the mend undone: %s' % (mend,)
    finally:
        for name in present(folder):
            server.close_document(os.path.join(folder, name))
