#!/usr/bin/python3
"""The pages of `cadcfg report` in a real browser: headless Chromium, driven over its DevTools
pipe with nothing but the standard library.

On the sample standard it checks that every entity code and layer is on the page, that every
internal link finds its element, that the search box leaves only matching rows and that Chinese
texts are drawn with a CJK font; on each standard of examples/broken that every finding of the
checker is shown at the record whose lines hold it; on a standard written to look like markup
that its texts stay text. It saves a screenshot of the top of the sample's page and its print
as artefacts, and prints how long a synthetic standard of 20,000 records a file takes to write,
to load and to search. Exit 77 (skipped) when there is no Chromium.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import xml.parsers.expat

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from devtools import NEXT_FRAME, SKIP, Browser, chromium  # noqa: E402


def type_search(browser, text):
    """Types text into the search box as a person would, and waits for the next frame."""
    browser.js("document.getElementById('q').focus(); document.getElementById('q').select()")
    browser.call('Input.insertText', {'text': text}, page=True)
    browser.js(NEXT_FRAME)


class Test:
    def __init__(self, args, work):
        self.args, self.work, self.failures = args, work, []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
            print('FAIL: ' + what)

    def tool(self, *arguments, refused=False):
        """What cadcfg prints; None when it refuses the arguments and refused allows that."""
        run = subprocess.run([self.args.tool] + list(arguments), capture_output=True, text=True)
        if run.returncode == 2 and refused:
            return None
        if run.returncode not in (0, 1):
            raise RuntimeError('cadcfg %s: %s' % (' '.join(arguments), run.stderr))
        return run.stdout

    def report(self, cfg, name, refused=False, options=()):
        page = os.path.join(self.work, name + '.html')
        start = time.time()
        summary = self.tool('--cfg', cfg, 'report', '-o', page, *options, refused=refused)
        return (page if summary is not None else None), time.time() - start, summary

    def dump(self, cfg, definition, field):
        return [r[field] for r in json.loads(self.tool('--cfg', cfg, '--format', 'json', 'dump',
                                                       definition))]

    def findings(self, cfg):
        data = json.loads(self.tool('--cfg', cfg, '--format', 'json', 'check'))
        return data['findings'] if isinstance(data, dict) else data

    def loaded(self, cfg):
        states = json.loads(self.tool('--cfg', cfg, '--format', 'json', 'status'))
        return {s['file']: s['state'] == 'loaded' for s in states}


# Run in the page: the internal links that find no element, and ids that two elements share.
LINKS = '''(() => {
  const broken = [], ids = new Map();
  for (const e of document.querySelectorAll('[id]')) ids.set(e.id, (ids.get(e.id) || 0) + 1);
  for (const a of document.querySelectorAll('a[href^="#"]')) {
    const id = decodeURIComponent(a.getAttribute('href').slice(1));
    if (!document.getElementById(id)) broken.push(id);
  }
  return {links: document.querySelectorAll('a[href^="#"]').length, broken: broken.slice(0, 20),
          twice: [...ids].filter(([, n]) => n > 1).map(([id]) => id).slice(0, 20)};
})()'''

# The texts of the cells of a section's records.
CELLS = '''(s => [...document.getElementById(s).querySelectorAll('.rec td')]
  .map(td => td.textContent))(%s)'''

# Which rows the search shows, and whether each holds the query.
SHOWN = '''(q => {
  const rows = [...document.querySelectorAll('[data-k]')];
  const shown = rows.filter(r => r.checkVisibility());
  return {rows: rows.length, shown: shown.length,
          strays: shown.filter(r => !r.getAttribute('data-k').includes(q)).length};
})(%s)'''

# Every finding shown: its rule, message, section and the first line of its record, if any.
MARKERS = '''[...document.querySelectorAll('.f')].map(f => {
  const record = f.closest('.rec');
  const line = record && record.querySelector('td.ln');
  return {rule: f.querySelector('.rule').textContent, message: f.querySelector('.msg').textContent,
          section: f.closest('section').id, line: line ? parseInt(line.textContent, 10) : null};
})'''


def record_lines(path):
    """The line on which each record element (each child of the document element) begins, read
    by expat on its own; None when expat cannot read the file."""
    lines, depth = [], [0]
    parser = xml.parsers.expat.ParserCreate()

    def start(name, attributes):
        if depth[0] == 1:
            lines.append(parser.CurrentLineNumber)
        depth[0] += 1

    def end(name):
        depth[0] -= 1

    parser.StartElementHandler, parser.EndElementHandler = start, end
    try:
        with open(path, 'rb') as f:
            parser.ParseFile(f)
    except (xml.parsers.expat.ExpatError, OSError, ValueError):
        return None
    return lines


def check_links(test, browser, what):
    links = browser.js(LINKS)
    test.check(links['links'] > 0 and not links['broken'],
               '%s: links that find no element: %s' % (what, links['broken']))
    test.check(not links['twice'], '%s: ids given twice: %s' % (what, links['twice']))


def sample(test, browser):
    cfg = os.path.join(test.args.source, 'examples', 'cfg')
    page, _, _ = test.report(cfg, 'sample')
    browser.open(page)
    check_links(test, browser, 'sample')

    for section, definition, field in (('file-CADEntSet.xml', 'entities', 'Code'),
                                       ('file-CADLayerSet.xml', 'layers', 'LayerID')):
        cells = set(browser.js(CELLS % json.dumps(section)))
        missing = [k for k in test.dump(cfg, definition, field) if k not in cells]
        test.check(not missing, 'sample: %s not on the page: %s' % (definition, missing))
    for anchor in ('entity-110101', 'layer-KZD', 'gis-layer-RESA'):
        test.check(browser.js('!!document.getElementById(%s)' % json.dumps(anchor)),
                   'sample: no element #' + anchor)

    test.check(browser.js("!document.getElementById('search').hidden"),
               'sample: the search box does not show')
    for typed, query, row in (('110101', '110101', 'entity-110101'),
                              ('KZD', 'kzd', 'layer-KZD')):
        type_search(browser, typed)
        shown = browser.js(SHOWN % json.dumps(query))
        test.check(shown['strays'] == 0 and 0 < shown['shown'] < shown['rows'],
                   'sample: typing %s shows %s' % (typed, shown))
        test.check(browser.js('document.getElementById(%s).checkVisibility()' % json.dumps(row)),
                   'sample: typing %s hides #%s' % (typed, row))
    type_search(browser, '')
    shown = browser.js(SHOWN % json.dumps(''))
    test.check(shown['shown'] == shown['rows'], 'sample: an empty search hides rows: %s' % shown)

    fonts = browser.fonts('#layer-KZD td:nth-child(3)')
    test.check(any('CJK' in f for f in fonts), 'sample: 控制点 is not drawn in a CJK font: %s'
               % fonts)

    browser.js('window.scrollTo(0, 0)')
    shot = os.path.join(test.args.artefacts, 'report-screenshot.png')
    png = browser.save('Page.captureScreenshot', {'format': 'png'}, shot)
    test.check(png.startswith(b'\x89PNG'), 'sample: no screenshot')
    printed = os.path.join(test.args.artefacts, 'report-print.pdf')
    pdf = browser.save('Page.printToPDF', {'landscape': True, 'printBackground': True}, printed)
    test.check(pdf.startswith(b'%PDF') and len(pdf) > 20000, 'sample: the print is empty')
    print('sample: screenshot %s, print %s (%d KB)' % (shot, printed, len(pdf) // 1024))


def planted(test, browser):
    broken = os.path.join(test.args.source, 'examples', 'broken')
    for name in sorted(os.listdir(broken)):
        cfg = os.path.join(broken, name)
        if not os.path.isdir(cfg):
            continue
        page, _, _ = test.report(cfg, 'broken-' + name, refused=True)
        if not page:
            print('%s: cadcfg finds no standard there' % name)
            continue
        browser.open(page)
        check_links(test, browser, name)
        markers = browser.js(MARKERS)
        loaded = test.loaded(cfg)
        findings = test.findings(cfg)
        test.check(findings, name + ': the checker finds nothing')
        for finding in findings:
            base = os.path.basename(finding['file'])
            what = '%s: %s:%s %s' % (name, base, finding['line'], finding['rule'])
            shown = [m for m in markers
                     if m['rule'] == finding['rule'] and m['message'] == finding['message']]
            if not shown:
                test.check(False, what + ' is not on the page')
                continue
            marker = shown[0]
            test.check(marker['section'] == 'file-' + base,
                       '%s is shown in %s' % (what, marker['section']))
            begins = record_lines(os.path.join(cfg, base)) if loaded.get(base) else []
            line = finding['line'] or 0
            if begins is None:
                continue  # expat cannot read it: the section is all there is to check
            at = [b for b in begins if b <= line]
            if not line or not at:
                test.check(marker['line'] is None, what + ' is shown at a record')
                continue
            first = at[-1]
            after = begins[len(at)] if len(at) < len(begins) else float('inf')
            test.check(marker['line'] is not None and first <= marker['line'] < after,
                       '%s is shown at the record of line %s, not at the one of lines %d-%s'
                       % (what, marker['line'], first, after))
        print('%s: %d findings at their records' % (name, len(findings)))


HOSTILE_LAYERS = '''<?xml version="1.0" encoding="UTF-8"?>
<CADLayerSet.Root IsAttr="true">
  <Layer LayerID="A&quot; onmouseover=&quot;window.injected=3" GroupName="g"
         LayerName="&lt;script&gt;window.injected=1&lt;/script&gt;" Color="1"/>
</CADLayerSet.Root>
'''
HOSTILE_ENTITIES = '''<?xml version="1.0" encoding="UTF-8"?>
<CADEntSet.Root>
  <Entity><Code>E&lt;1&gt;</Code><Des>&lt;img src=x onerror="window.injected=2"&gt;</Des>
    <LayerID>A" onmouseover="window.injected=3</LayerID></Entity>
</CADEntSet.Root>
'''


def hostile(test, browser):
    cfg = os.path.join(test.work, 'hostile')
    os.makedirs(cfg)
    for name, text in (('CADLayerSet.xml', HOSTILE_LAYERS), ('CADEntSet.xml', HOSTILE_ENTITIES)):
        with open(os.path.join(cfg, name), 'w', encoding='utf-8') as f:
            f.write(text)
    page, _, _ = test.report(cfg, 'hostile')
    browser.open(page)
    check_links(test, browser, 'hostile')
    seen = browser.js('''({injected: window.injected === undefined ? null : window.injected,
        images: document.querySelectorAll('main img').length,
        scripts: document.querySelectorAll('script').length,
        layers: document.getElementById('file-CADLayerSet.xml').textContent,
        entities: document.getElementById('file-CADEntSet.xml').textContent})''')
    test.check(seen['injected'] is None, 'hostile: a text of the standard ran: %s'
               % seen['injected'])
    test.check(seen['images'] == 0 and seen['scripts'] == 1,
               'hostile: elements made of texts: %s' % seen)
    test.check('<script>window.injected=1</script>' in seen['layers'],
               'hostile: the layer name does not show as text')
    test.check('<img src=x onerror="window.injected=2">' in seen['entities'],
               'hostile: the description does not show as text')
    print('hostile: texts that look like markup show as text')


def large(test, browser):
    cfg = os.path.join(test.work, 'large')
    records = test.args.large_records
    subprocess.run([test.args.write_standard, cfg, str(records)], check=True, capture_output=True)
    codes = test.tool('--cfg', cfg, 'list', 'entities').split()
    # Without the checker, whose time on such a standard is its own.
    page, wall, summary = test.report(cfg, 'large', options=('--no-check',))
    print('%d records a file: %s (%.1f s in all)' % (records, summary.strip(), wall))
    load = browser.open(page)
    browser.js('new Promise(r => (window.requestIdleCallback || setTimeout)(r))')
    code = codes[len(codes) // 2]
    timings = []
    for typed in (code, '', code[:4], ''):
        ms = browser.js('''new Promise(done => {
          const box = document.getElementById('q'), start = performance.now();
          box.value = %s;
          box.dispatchEvent(new Event('input'));
          requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
        })''' % json.dumps(typed))
        timings.append('%r %.0f ms' % (typed, ms))
    browser.js("document.getElementById('q').value = %s; "
               "document.getElementById('q').dispatchEvent(new Event('input'))" % json.dumps(code))
    test.check(browser.js('''(c => [...document.querySelectorAll('#file-CADEntSet\\\\.xml .rec')]
        .some(r => r.checkVisibility() && r.querySelector('td:nth-child(2)').textContent === c))(%s)'''
                          % json.dumps(code)), 'large: the search for %s hides its entity' % code)
    print('%d records a file: page loaded in %.1f s; search (typed, shown): %s'
          % (records, load, ', '.join(timings)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--tool', required=True)
    parser.add_argument('--write-standard', required=True)
    parser.add_argument('--source', required=True)
    parser.add_argument('--artefacts', required=True)
    parser.add_argument('--skip-large', action='store_true')
    # A sanitizer build writes and reads a large standard many times slower: there the page of a
    # smaller one shows that the search still finds its record, and the plain build the size.
    parser.add_argument('--large-records', type=int, default=20000)
    args = parser.parse_args()
    binary = chromium()
    if not binary:
        print('no Chromium: skipped (Debian package chromium)')
        return SKIP
    work = tempfile.mkdtemp(prefix='cadcfg-report-')
    test = Test(args, work)
    browser = Browser(binary, os.path.join(work, 'profile'))
    try:
        sample(test, browser)
        planted(test, browser)
        hostile(test, browser)
        if not args.skip_large:
            large(test, browser)
    finally:
        browser.close()
        shutil.rmtree(work, ignore_errors=True)
    if test.failures:
        print('%d failures' % len(test.failures))
        return 1
    print('passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
