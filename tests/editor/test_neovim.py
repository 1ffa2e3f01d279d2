"""Neovim, headless, with its built-in LSP client on `cadcfg lsp`: what the editor shows an
author of the sample standard and of a planted-defect standard (neovim.lua drives it and writes
down what it saw). Exit 77 (skipped) when there is no Neovim."""

import json
import os
import re
import shutil
import subprocess

import pytest

CADCFG = os.environ['CADCFG']
SOURCE = os.environ['CADXMLCFG_SOURCE_DIR']
HERE = os.path.dirname(os.path.abspath(__file__))
NVIM = shutil.which(os.environ.get('NVIM', 'nvim'))
if not NVIM:
    pytest.exit('no nvim: the Neovim test is skipped', returncode=77)

# The planted defects opened, and the one whose quick fix is applied: a link in other letter
# case than its target's identifier.
BROKEN = 'dangling-link'


def nvim(arguments, root, **environment):
    """Runs Neovim headless in root, none of the user's own files read or written; what its
    script wrote to RESULTS."""
    results = root / 'results.json'
    environment = dict(os.environ, RESULTS=str(results), XDG_CONFIG_HOME=str(root / 'config'),
                       XDG_DATA_HOME=str(root / 'data'), XDG_STATE_HOME=str(root / 'state'),
                       XDG_CACHE_HOME=str(root / 'cache'), **environment)
    run = subprocess.run([NVIM, '--headless', '-i', 'NONE', '-n'] + arguments, env=environment,
                         cwd=str(root), stdin=subprocess.DEVNULL, capture_output=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr.decode('utf-8', 'replace')
    assert results.exists(), 'Neovim wrote no results: %s' % run.stderr.decode()
    return json.loads(results.read_text(encoding='utf-8'))


@pytest.fixture(scope='module')
def shown(tmp_path_factory):
    """Runs Neovim once over copies of the two standards; what each step recorded."""
    root = tmp_path_factory.mktemp('neovim')
    sample, broken = str(root / 'sample'), str(root / BROKEN)
    shutil.copytree(os.path.join(SOURCE, 'examples', 'cfg'), sample)
    shutil.copytree(os.path.join(SOURCE, 'examples', 'broken', BROKEN), broken)
    recorded = nvim(['-u', 'NONE', '-c', 'luafile ' + os.path.join(HERE, 'neovim.lua')], root,
                    CADCFG=CADCFG, SAMPLE=sample, BROKEN=broken)
    assert 'error' not in recorded, recorded['error']
    recorded['sample'] = dict(recorded['sample'], folder=sample)
    recorded['broken'] = dict(recorded['broken'], folder=broken)
    return recorded


def step(shown, name, whole=True):
    """What a step recorded; with whole, only a step that ran to its end."""
    got = shown.get(name)
    assert got is not None, 'the step %s was not reached' % name
    assert not whole or 'error' not in got, got['error']
    return got


def line_holding(path, text):
    with open(path, encoding='utf-8') as f:
        return next(i + 1 for i, line in enumerate(f) if text in line)


def test_the_sample_shows_no_diagnostics_and_the_server_ends_cleanly(shown):
    assert shown['sample']['diagnostics'] == []
    assert shown['exit'] == {'code': 0, 'signal': 0}


def test_the_planted_defects_are_the_buffers_diagnostics(shown):
    folder = shown['broken']['folder']
    run = subprocess.run([CADCFG, '--cfg', folder, 'check', '--format', 'json'],
                         capture_output=True, text=True, timeout=60)
    findings = [f for f in json.loads(run.stdout)['findings']
                if os.path.basename(f['file']) == 'CADEntSet.xml']
    severity = {'error': 1, 'warning': 2, 'note': 3}
    got = step(shown, 'broken', whole=False)['diagnostics']
    assert sorted((d['line'], d['code'], d['severity'], d['message']) for d in got) == \
        sorted((f['line'], f['rule'], severity[f['severity']], f['message']) for f in findings)


def test_a_dangling_id_typed_shows_its_diagnostic(shown):
    typing = step(shown, 'typing', whole=False)
    assert [d['code'] for d in typing['typed']] == ['dangling-link'], typing['typed']
    assert "layer 'K'" in typing['typed'][0]['message']


def test_completion_of_a_layer_id_offers_the_layers_and_mends_the_link(shown):
    typing = step(shown, 'typing')
    with open(os.path.join(shown['sample']['folder'], 'CADLayerSet.xml'), encoding='utf-8') as f:
        layers = re.findall(r'LayerID="([^"]*)"', f.read())
    assert set(layers) <= set(typing['labels']), typing['labels']
    assert typing['completed'].strip() == '<LayerID>KZD</LayerID>'


def test_hover_on_a_link_tells_the_field_and_the_record_it_names(shown):
    text = step(shown, 'hover')['text']
    line = line_holding(os.path.join(shown['sample']['folder'], 'CADLayerSet.xml'),
                        'LayerID="KZD"')
    assert 'LayerID' in text and 'KZD' in text, text
    assert 'CADLayerSet.xml' in text and re.search(r'\b%d\b' % line, text), text


def test_definition_of_a_link_jumps_to_the_record_it_names(shown):
    jump = step(shown, 'definition')
    layers = os.path.join(shown['sample']['folder'], 'CADLayerSet.xml')
    assert (jump['name'], jump['line']) == (layers, line_holding(layers, 'LayerID="KZD"')), jump


def test_a_code_action_spells_the_link_as_its_target_and_the_finding_goes(shown):
    broken = step(shown, 'broken')
    action = broken['action']
    assert action['text'].strip() == '<AttributeID>ATT_JMD</AttributeID>', action
    assert action['after'] == [d for d in broken['diagnostics'] if d['line'] != action['line']]


def test_the_readme_setting_starts_one_server_a_folder(tmp_path):
    """The README's Neovim 0.7 setting as an author's init.lua, `cadcfg` found on the PATH."""
    with open(os.path.join(SOURCE, 'README.md'), encoding='utf-8') as f:
        editors = f.read().split('\n## Editors\n', 1)[1]
    (tmp_path / 'init.lua').write_text(editors.split('```lua\n', 1)[1].split('```', 1)[0])
    (tmp_path / 'bin').mkdir()
    os.symlink(CADCFG, str(tmp_path / 'bin' / 'cadcfg'))
    folder = str(tmp_path / BROKEN)
    shutil.copytree(os.path.join(SOURCE, 'examples', 'broken', BROKEN), folder)
    got = nvim(['-u', str(tmp_path / 'init.lua'), '-c',
                'luafile ' + os.path.join(HERE, 'readme_setting.lua')], tmp_path, FOLDER=folder,
               PATH=str(tmp_path / 'bin') + os.pathsep + os.environ.get('PATH', ''))
    assert got['clients'] == 1, got
    for buffer in got['buffers']:
        assert (buffer['filetype'], buffer['clients']) == ('xml', 1), got
        assert buffer['diagnostics'] > 0, got
