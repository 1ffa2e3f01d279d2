#!/usr/bin/python3
"""The page of `cadcfg drawing report` in a real browser: headless Chromium over its DevTools pipe.

On one page of the sample sheet, its planted-fault copy and a drawing whose layer names, block
name, extended data, texts, handle and file name look like markup, it checks that the overview
links to each drawing's section; that every finding of `cadcfg drawing check` is a row, in the
check's order, and every placed one an element of its layer's group within the plan at full
view; that a click on a row brings its element into view and selects it; that the layer toggles
hide and show their groups; that the filters leave only the rows that match; that the wheel
zooms, a drag pans and the reset button shows the whole plan; that texts of the drawing stay
text and Chinese ones are drawn in a CJK font; and that the page fetches nothing. It saves a
screenshot of the planted-fault sheet's page, and prints how long the page of a generated drawing
takes to load, to bring a finding into view, to zoom and to pan. Exit 77 (skipped) when there is
no Chromium.

The tool and the source folder come from CADCFG_TOOL and CADXMLCFG_SOURCE_DIR.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'support'))
sys.path.insert(0, HERE)
from devtools import NEXT_FRAME, SKIP, Browser, chromium  # noqa: E402

# Texts of the drawing that look like markup; each is one layer, block, code or value below.
# Each sets window.injected (or opens a dialog) if the page ever runs it.
MARKUP = {
    b'@@LAYER-IMG@@': '<img src=x onerror="window.injected=1;alert(1)">',
    b'@@LAYER-SCRIPT@@': '</script><script>window.injected=2</script>',
    b'@@LAYER-AMP@@': '&amp; "quoted" \'single\' &lt;b&gt;',
    b'@@BLOCK@@': '<svg onload="window.injected=3">',
}
MARKUP_CODE = '<img src=x onerror=window.injected=4>'
MARKUP_VALUE = '</textarea><b>三</b>&amp;'
MARKUP_TEXT = '<b>&amp;</b></script><script>window.injected=6</script>'
MARKUP_HANDLE = '"><img src=x onerror=window.injected=5>'
MARKUP_FILE = 'x"<b>&amp;图\'.dxf'
CHINESE_LAYER = '中文图层'


def write_markup_drawing(path):
    """A small drawing of the sample standard whose texts look like markup: ezdxf refuses such
    layer and block names, so they are written as placeholders and replaced in the file."""
    import fixtures  # ezdxf, and the sample sheet's helpers
    from make_sheet import coded, new_drawing

    doc = new_drawing()
    for name in ('@@LAYER-IMG@@', '@@LAYER-SCRIPT@@', '@@LAYER-AMP@@', CHINESE_LAYER):
        doc.layers.add(name, color=3)
    doc.blocks.new('@@BLOCK@@').add_circle((0, 0), 0.5)
    msp = doc.modelspace()
    x, y = 510000, 3410000
    coded(msp.add_point((x + 10, y + 10), dxfattribs={'layer': '@@LAYER-IMG@@'}), '110301', GC='1')
    line = msp.add_line((x + 20, y), (x + 40, y + 5), dxfattribs={'layer': '@@LAYER-SCRIPT@@'})
    msp.add_text(MARKUP_TEXT, dxfattribs={'layer': '@@LAYER-AMP@@', 'insert': (x + 50, y + 20),
                                          'height': 2})
    msp.add_blockref('@@BLOCK@@', (x + 60, y + 30), dxfattribs={'layer': '独立地物'})
    square = [(0, 0), (30, 0), (30, 20), (0, 20)]
    coded(msp.add_lwpolyline([(x + a, y + 50 + b) for a, b in square], close=True,
                             dxfattribs={'layer': '居民地'}), MARKUP_CODE)
    coded(msp.add_lwpolyline([(x + 40 + a, y + 50 + b) for a, b in square], close=True,
                             dxfattribs={'layer': '居民地'}), '310101', CS=MARKUP_VALUE, MC='"引号"')
    msp.add_point((x + 80, y + 80), dxfattribs={'layer': CHINESE_LAYER})
    doc.saveas(path)
    fixtures.replace_bytes(path, [(k, v.encode()) for k, v in MARKUP.items()] + [
        (b'  5\n%s\n' % line.dxf.handle.encode(),
         b'  5\n%s%s\n' % (line.dxf.handle.encode(), MARKUP_HANDLE.encode()))])
    return line.dxf.handle + MARKUP_HANDLE


def anchor_id(prefix, key):
    """The page's id of a key: letters, digits, '_', '.' and whole UTF-8 characters beyond
    ASCII as they are, every other byte ~XX."""
    out = prefix + '-'
    for ch in key:
        plain = ch.isascii() and (ch.isalnum() or ch in '_.')
        out += ch if plain or not ch.isascii() else ''.join('~%02X' % b for b in ch.encode())
    return out


# Helpers the test installs in the page once it is loaded (window.pt).
HELPERS = r'''window.pt = (() => {
  const rect = e => { const r = e.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; };
  const section = path => [...document.querySelectorAll('section.drawing')]
    .find(s => s.getAttribute('data-drawing') === path);
  const plan = path => section(path).querySelector('svg.plan');
  const elements = path => { const m = new Map();
    for (const e of plan(path).querySelectorAll('[data-handle]')) {
      const h = e.getAttribute('data-handle');
      if (!m.has(h)) m.set(h, []);
      m.get(h).push(e); }
    return m; };
  // The viewBox once the plan has stopped moving: it and the plan's transform the same for
  // three frames, and, unless a drag is held, the transform gone (the view set).
  const settle = (path, held) => new Promise(done => {
    const svg = plan(path), start = performance.now();
    const now = () => svg.getAttribute('viewBox') + ' ' + getComputedStyle(svg).transform;
    let last = now(), still = 0;
    const step = () => {
      const v = now();
      if (v === last) still++; else { still = 0; last = v; }
      const rest = held || getComputedStyle(svg).transform === 'none';
      if ((still >= 3 && rest) || performance.now() - start > 5000)
        done(svg.getAttribute('viewBox'));
      else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  });
  // The time from the first input event of the armed types to the frames after the plan
  // changed: the first change drawn, and the last.
  const probe = {armed: null, start: 0, first: null, last: null};
  const watched = new WeakSet();
  const watch = path => {
    const svg = plan(path);
    if (watched.has(svg)) return;
    watched.add(svg);
    new MutationObserver(() => {
      if (!probe.start) return;
      requestAnimationFrame(() => setTimeout(() => {
        const t = performance.now() - probe.start;
        if (probe.first === null) probe.first = t;
        probe.last = t;
      }));
    }).observe(svg, {attributes: true, attributeFilter: ['viewBox', 'style'], childList: true,
                     subtree: true});
  };
  for (const type of ['pointerdown', 'mousedown', 'click', 'wheel', 'pointermove', 'mousemove',
                      'pointerup', 'mouseup'])
    addEventListener(type, () => {
      if (probe.armed && probe.armed.includes(type)) {
        probe.start = performance.now(); probe.armed = null; }
    }, {capture: true});
  const arm = (path, types) => { watch(path);
    Object.assign(probe, {armed: types, start: 0, first: null, last: null}); };
  return {rect, section, plan, elements, settle, probe, arm};
})(); true'''

# A section: its id, counts, toggles, groups, filters, and each row with what it shows.
STATE = r'''((path, cells) => {
  const s = pt.section(path);
  if (!s) return null;
  const svg = s.querySelector('svg.plan'), box = svg && pt.rect(svg);
  const handles = svg ? pt.elements(path) : new Map();
  const meets = (r, b) => r.left <= b.right && r.right >= b.left && r.top <= b.bottom &&
                          r.bottom >= b.top;
  const options = c => { const f = s.querySelector('select.' + c);
    return f ? [...f.options].map(o => [o.value, o.textContent]) : null; };
  return {
    id: s.id, counts: (s.querySelector('.counts') || {}).textContent || null,
    viewBox: svg ? svg.getAttribute('viewBox') : null,
    toggles: [...s.querySelectorAll('input.layer-toggle')].map(t => ({
      layer: t.getAttribute('data-layer'), checked: t.checked, type: t.type,
      label: t.closest('label') ? t.closest('label').textContent.trim() : null})),
    groups: svg ? [...svg.querySelectorAll('g.layer')].map(g => g.getAttribute('data-layer')) : [],
    ruleFilter: options('rule-filter'), layerFilter: options('layer-filter'),
    reset: !!s.querySelector('button.reset-view'),
    rows: [...s.querySelectorAll('table.findings tr.finding-row')].map(r => {
      const h = r.getAttribute('data-handle'), found = handles.get(h) || [];
      return {handle: h, rule: r.getAttribute('data-rule'), layer: r.getAttribute('data-layer'),
        severity: r.getAttribute('data-severity'), unplaced: r.classList.contains('unplaced'),
        text: cells ? r.textContent : null,
        shown: found.map(e => ({
          layer: e.closest('g.layer') ? e.closest('g.layer').getAttribute('data-layer') : null,
          classes: [...e.classList], inView: meets(pt.rect(e), box)}))};
    })};
})(%s, %s)'''

# Unchecks and checks each toggle of a section; the layers whose group did not follow.
TOGGLES = r'''(path => {
  const s = pt.section(path), wrong = [];
  for (const t of s.querySelectorAll('input.layer-toggle')) {
    const layer = t.getAttribute('data-layer');
    const groups = [...s.querySelectorAll('svg.plan g.layer')]
      .filter(g => g.getAttribute('data-layer') === layer);
    const shown = () => groups.map(g => getComputedStyle(g).display !== 'none');
    t.click();
    const off = shown();
    t.click();
    const on = shown();
    if (!groups.length || off.some(x => x) || !on.every(x => x) || !t.checked)
      wrong.push({layer, groups: groups.length, off, on, checked: t.checked});
  }
  return wrong;
})(%s)'''

# Sets the filters of a section and says which rows show, then sets them back to all.
FILTER = r'''((path, rule, layer) => {
  const s = pt.section(path);
  const set = (c, v) => { const f = s.querySelector('select.' + c); f.value = v;
    f.dispatchEvent(new Event('input', {bubbles: true}));
    f.dispatchEvent(new Event('change', {bubbles: true})); };
  set('rule-filter', rule); set('layer-filter', layer);
  const shown = [...s.querySelectorAll('table.findings tr.finding-row')]
    .map(r => r.checkVisibility());
  set('rule-filter', ''); set('layer-filter', '');
  return shown;
})(%s, %s, %s)'''

# Where a row, its element and the plan are after a click on the row.
AFTER_CLICK = r'''((path, index) => {
  const s = pt.section(path), svg = pt.plan(path);
  const row = s.querySelectorAll('table.findings tr.finding-row')[index];
  const found = pt.elements(path).get(row.getAttribute('data-handle')) || [];
  return {box: pt.rect(svg), viewBox: svg.getAttribute('viewBox'),
          shown: found.map(e => ({rect: pt.rect(e), selected: e.classList.contains('selected')})),
          selected: svg.querySelectorAll('.selected').length};
})(%s, %s)'''

# Scrolls an element of a section into the middle of the viewport; its rect.
SHOW = r'''((path, selector, index) => {
  const e = pt.section(path).querySelectorAll(selector)[index];
  e.scrollIntoView({block: 'center', inline: 'nearest'});
  return pt.rect(e);
})(%s, %s, %s)'''

# What the page made of the drawing's texts beyond the sections' rows.
MARKUP_SEEN = r'''(texts => {
  const all = [...document.querySelectorAll('*')];
  const ran = all.filter(e => [...e.attributes].some(a => /^on/i.test(a.name)
                                                       && a.value.includes('injected')))
    .map(e => e.outerHTML.slice(0, 200));
  const toggles = [...document.querySelectorAll('input.layer-toggle')];
  const options = [...document.querySelectorAll('select.layer-filter option')];
  const groups = [...document.querySelectorAll('svg.plan g.layer')];
  return {injected: window.injected === undefined ? null : String(window.injected),
    made: document.querySelectorAll('img, iframe, object, embed, textarea, svg svg').length +
      [...document.querySelectorAll('b')].filter(b => /[三图&]/.test(b.textContent)).length,
    scripts: [...document.scripts].filter(s => s.textContent.includes('injected')).length,
    ran,
    texts: texts.map(t => ({text: t,
      toggle: toggles.some(i => i.getAttribute('data-layer') === t &&
                                i.closest('label') && i.closest('label').textContent.trim() === t),
      option: options.some(o => o.value === t && o.textContent.trim() === t),
      group: groups.some(g => g.getAttribute('data-layer') === t)}))};
})(%s)'''


class Test:
    def __init__(self, args, work):
        self.args, self.work, self.failures, self.checked = args, work, [], {}
        self.cfg = os.path.join(args.source, 'examples', 'cfg')

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
            print('FAIL: ' + what)
        return ok

    def tool(self, *arguments):
        run = subprocess.run([self.args.tool, '--cfg', self.cfg] + list(arguments),
                             capture_output=True, text=True, cwd=self.work)
        # A sanitizer's report exits 1 too, as findings do.
        if run.returncode not in (0, 1) or re.search(r'Sanitizer|runtime error:', run.stderr):
            raise RuntimeError('cadcfg %s: %s' % (' '.join(arguments), run.stderr))
        return run.stdout

    def findings(self, drawing):
        """The findings of `drawing check --format json` of one drawing, asked once."""
        if drawing not in self.checked:
            data = json.loads(self.tool('drawing', 'check', '--format', 'json', drawing))
            if isinstance(data, dict):
                data = data['findings']
            elif data and 'findings' in data[0]:
                data = data[0]['findings']
            self.checked[drawing] = data
        return self.checked[drawing]

    def entities(self, drawing):
        return int(re.search(r'(\d+) entities read', self.tool('drawing', 'check', drawing))[1])

    def report(self, name, drawings):
        page = os.path.join(self.work, name)
        start = time.time()
        self.tool('drawing', 'report', *drawings, '-o', page)
        return page, time.time() - start


def key(finding):
    return (finding['handle'], finding['rule'], finding['layer'], finding['severity'])


def figured(finding):
    """Whether the check's finding is about an entity that has a figure: every one of these
    drawings but those GDAL could not read."""
    return bool(finding['handle']) and finding['rule'] != 'unreadable-entity'


def check_section(test, browser, drawing, findings, what, texts=True):
    """The rows, elements, toggles and filters of a drawing's section against its findings."""
    state = browser.js(STATE % (json.dumps(drawing), json.dumps(texts)))
    if not test.check(state is not None, '%s: no section.drawing[data-drawing=%r]'
                      % (what, drawing)):
        return None
    test.check(state['id'] == anchor_id('drawing', os.path.basename(drawing)),
               '%s: the section\'s id is %r' % (what, state['id']))
    rows = state['rows']
    test.check([key(r) for r in rows] == [key(f) for f in findings],
               '%s: the rows are not the findings in their order: %s rows for %d findings, '
               'first that differs: %s' % (what, len(rows), len(findings), next(
                   ((key(r), key(f)) for r, f in zip(rows, findings) if key(r) != key(f)),
                   None)))
    errors = sum(f['severity'] == 'error' for f in findings)
    warnings = sum(f['severity'] == 'warning' for f in findings)
    numbers = re.findall(r'\d+', (state['counts'] or '').replace(',', ''))
    test.check(str(errors) in numbers and str(warnings) in numbers,
               '%s: the counts %r do not say %d errors and %d warnings'
               % (what, state['counts'], errors, warnings))

    wrong = []
    for row, finding in zip(rows, findings):
        if texts and finding['message'] not in row['text']:
            wrong.append('the row of %s does not show its message %r: %r'
                         % (key(finding), finding['message'], row['text']))
        if figured(finding) == row['unplaced']:
            wrong.append('%s is %s' % (key(finding), 'unplaced' if row['unplaced'] else 'placed'))
        if row['unplaced']:
            if row['shown'] and not finding['handle']:
                wrong.append('%s has elements' % (key(finding),))
            continue
        if not row['shown']:
            wrong.append('%s has no element [data-handle] in the plan' % (key(finding),))
        for shown in row['shown']:
            if (shown['layer'] != finding['layer'] or 'finding' not in shown['classes']
                    or not {'error', 'warning', 'note'} & set(shown['classes'])
                    or not shown['inView']):
                wrong.append('%s is shown as %s' % (key(finding), shown))
    test.check(not wrong, '%s: %d rows wrong: %s' % (what, len(wrong), wrong[:5]))

    toggled = {t['layer'] for t in state['toggles']}
    test.check(all(t['checked'] and t['type'] == 'checkbox' and t['label'] == t['layer']
                   for t in state['toggles'])
               and {f['layer'] for f in findings if figured(f)} <= toggled
               and toggled <= set(state['groups']),
               '%s: toggles %s for groups %s' % (what, state['toggles'], state['groups']))
    for name, field in (('ruleFilter', 'rule'), ('layerFilter', 'layer')):
        options = state[name]
        values = {f[field] for f in findings if f[field]}
        test.check(options and options[0][0] == '' and values <= {v for v, _ in options},
                   '%s: the %s options %s lack some of %s' % (what, field, options, values))
    test.check(state['reset'], what + ': no button.reset-view')
    return state


def check_filters(test, browser, drawing, findings, what):
    wrong = []
    cases = [(r, '') for r in sorted({f['rule'] for f in findings})]
    cases += [('', l) for l in sorted({f['layer'] for f in findings if f['layer']})]
    if findings:
        cases.append((findings[-1]['rule'], findings[-1]['layer']))
    for rule, layer in cases:
        shown = browser.js(FILTER % (json.dumps(drawing), json.dumps(rule), json.dumps(layer)))
        wanted = [(not rule or f['rule'] == rule) and (not layer or f['layer'] == layer)
                  for f in findings]
        if shown != wanted:
            wrong.append('rule %r layer %r shows %d rows of %d, %d of them others'
                         % (rule, layer, sum(shown), sum(wanted),
                            sum(s and not w for s, w in zip(shown, wanted))))
    shown = browser.js(FILTER % (json.dumps(drawing), '""', '""'))
    test.check(all(shown), '%s: all filters back to all hide rows' % what)
    test.check(not wrong, '%s: filters: %s' % (what, wrong))


def view_box(text):
    return [float(v) for v in re.findall(r'[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?', text or '')]


def click_row(browser, drawing, index):
    """Clicks a row of the findings table as a person does; where things are once the plan has
    stopped moving."""
    rect = browser.js(SHOW % (json.dumps(drawing), json.dumps('table.findings tr.finding-row'),
                              index))
    browser.click((rect['left'] + rect['right']) / 2, (rect['top'] + rect['bottom']) / 2)
    browser.js('pt.settle(%s)' % json.dumps(drawing))
    return browser.js(AFTER_CLICK % (json.dumps(drawing), index))


def check_click(test, after, what):
    box = after['box']
    middle = ((box['left'] + box['right']) / 2, (box['top'] + box['bottom']) / 2)
    for shown in after['shown']:
        r = shown['rect']
        inside = (r['left'] >= box['left'] - 1 and r['right'] <= box['right'] + 1
                  and r['top'] >= box['top'] - 1 and r['bottom'] <= box['bottom'] + 1)
        centre = ((r['left'] + r['right']) / 2, (r['top'] + r['bottom']) / 2)
        centred = (abs(centre[0] - middle[0]) <= 0.05 * (box['right'] - box['left']) + 2
                   and abs(centre[1] - middle[1]) <= 0.05 * (box['bottom'] - box['top']) + 2)
        if not test.check(inside and centred and shown['selected'] and after['selected'] == 1,
                          '%s: after the click the element is at %s (selected %s, %d selected) '
                          'in the plan at %s, viewBox %s' % (what, r, shown['selected'],
                                                             after['selected'], box,
                                                             after['viewBox'])):
            return False
    return test.check(after['shown'], what + ': no element')


def check_clicks(test, browser, drawing, findings, what):
    clicked = 0
    for index, finding in enumerate(findings):
        if figured(finding):
            after = click_row(browser, drawing, index)
            if not check_click(test, after, '%s: a click on the row of %s' % (what, key(finding))):
                break
            clicked += 1
    return clicked


def measured(browser, drawing, held=False):
    browser.js('pt.settle(%s, %s)' % (json.dumps(drawing), json.dumps(held)))
    return browser.js('[pt.probe.first, pt.probe.last]')


def reset_view(test, browser, drawing, full, what):
    path = json.dumps(drawing)
    button = browser.js(SHOW % (path, '"button.reset-view"', 0))
    browser.click((button['left'] + button['right']) / 2, (button['top'] + button['bottom']) / 2)
    back = view_box(browser.js('pt.settle(%s)' % path))
    test.check(len(back) == 4 and all(abs(a - b) <= 1e-6 * max(full[2:]) for a, b in zip(back, full)),
               '%s: the reset button shows %s, not the whole plan %s' % (what, back, full))


def check_navigation(test, browser, drawing, full, what):
    """The reset button shows the whole plan (full, the viewBox the page opened with), the wheel
    zooms in, a drag pans the plan as far as the pointer moved, the reset button shows the
    whole plan again. Returns the times the plan took to be drawn after each input (ms)."""
    path = json.dumps(drawing)
    full = view_box(full)
    if not test.check(len(full) == 4 and min(full[2:]) > 0, '%s: the plan\'s viewBox at full '
                      'view is %s' % (what, full)):
        return {}
    reset_view(test, browser, drawing, full, what)
    box = browser.js(SHOW % (path, '"svg.plan"', 0))
    middle = ((box['left'] + box['right']) / 2, (box['top'] + box['bottom']) / 2)
    times = {'zoom': [], 'pan': []}
    for _ in range(3):
        browser.js('pt.arm(%s, ["wheel"])' % path)
        browser.call('Input.dispatchMouseEvent', {'type': 'mouseWheel', 'x': middle[0],
                                                  'y': middle[1], 'deltaX': 0, 'deltaY': -120},
                     page=True)
        times['zoom'].append(measured(browser, drawing))
    zoomed = view_box(browser.js('pt.plan(%s).getAttribute("viewBox")' % path))
    if not test.check(len(zoomed) == 4 and zoomed[2] < full[2] * 0.95
                      and zoomed[3] < full[3] * 0.95,
                      '%s: the wheel does not zoom in: viewBox %s, then %s' % (what, full, zoomed)):
        return times
    box = browser.js('pt.rect(pt.plan(%s))' % path)
    scale = max(zoomed[2] / (box['right'] - box['left']), zoomed[3] / (box['bottom'] - box['top']))
    by, steps = (120, 60), 4
    mouse = {'x': middle[0], 'y': middle[1], 'button': 'left', 'buttons': 1, 'clickCount': 1}
    browser.call('Input.dispatchMouseEvent', dict(mouse, type='mouseMoved', buttons=0),
                 page=True)
    browser.call('Input.dispatchMouseEvent', dict(mouse, type='mousePressed'), page=True)
    for step in range(1, steps + 1):
        mouse.update(x=middle[0] + by[0] * step / steps, y=middle[1] + by[1] * step / steps)
        browser.js('pt.arm(%s, ["pointermove", "mousemove"])' % path)
        browser.call('Input.dispatchMouseEvent', dict(mouse, type='mouseMoved'), page=True)
        times['pan'].append(measured(browser, drawing, held=True))
    browser.js('pt.arm(%s, ["pointerup", "mouseup"])' % path)
    browser.call('Input.dispatchMouseEvent', dict(mouse, type='mouseReleased', buttons=0),
                 page=True)
    times['release'] = [measured(browser, drawing)]
    panned = view_box(browser.js('pt.plan(%s).getAttribute("viewBox")' % path))
    moved = (zoomed[0] - panned[0], zoomed[1] - panned[1]) if len(panned) == 4 else (0, 0)
    test.check(all(abs(m - b * scale) <= 0.25 * abs(b * scale) for m, b in zip(moved, by))
               and panned[2:] == zoomed[2:],
               '%s: a drag of %s px moves the viewBox %s to %s (%s units a pixel)'
               % (what, by, zoomed, panned, scale))
    reset_view(test, browser, drawing, full, what)
    return times


def open_page(browser, page):
    browser.events('Network.requestWillBeSent')
    seconds = browser.open(page)
    browser.js(NEXT_FRAME)
    browser.js(HELPERS)
    return seconds


def check_requests(test, browser, page, what, opened=True):
    """Whether the page asked for nothing but itself (data: and blob: URLs aside) since the last
    look, and for itself when it was opened since."""
    own = 'file://' + os.path.abspath(page)
    urls = [urllib.parse.unquote(e['request']['url'])
            for e in browser.events('Network.requestWillBeSent')]
    test.check((own in urls or not opened) and all(u == own or u.startswith(('data:', 'blob:')) for u in urls),
               '%s: requests %s' % (what, urls))


def drawings_page(test, browser, sheets, markup):
    """The page of the sample sheet, its planted faults and the markup drawing."""
    drawings = sheets + [markup['path']]
    page, _ = test.report('drawings.html', drawings)
    open_page(browser, page)
    check_requests(test, browser, page, 'drawings')
    test.check(browser.js('''(document.querySelector('meta[name="generator"]') || {})
        .content === "cadcfg drawing report"'''), 'drawings: no generator meta')

    overview = browser.js(r'''[...document.querySelectorAll('table#overview tr[data-drawing]')]
      .map(r => ({drawing: r.getAttribute('data-drawing'),
                  cells: [...r.cells].map(c => c.textContent.trim().replace(/,/g, '')),
                  links: [...r.querySelectorAll('a[href^="#"]')].map(a => {
                    const id = decodeURIComponent(a.getAttribute('href').slice(1));
                    const t = document.getElementById(id);
                    return {id, section: t && t.matches('section.drawing')
                            ? t.getAttribute('data-drawing') : null}; })}))''')
    test.check([o['drawing'] for o in overview] == drawings,
               'drawings: the overview rows are %s' % [o['drawing'] for o in overview])
    for drawing, row in zip(drawings, overview):
        findings = test.findings(drawing)
        counts = [str(test.entities(drawing)),
                  str(sum(f['severity'] == 'error' for f in findings)),
                  str(sum(f['severity'] == 'warning' for f in findings))]
        test.check(all(c in row['cells'] for c in counts),
                   'drawings: the overview row of %s shows %s, not entities, errors and warnings '
                   '%s' % (drawing, row['cells'], counts))
        test.check(row['links'] and all(l['section'] == drawing and l['id'] == anchor_id(
            'drawing', os.path.basename(drawing)) for l in row['links']),
                   'drawings: the overview row of %s links to %s' % (drawing, row['links']))

    for drawing in drawings:
        what = os.path.basename(drawing)
        findings = test.findings(drawing)
        if drawing == markup['path']:
            test.check(any(f['handle'] == markup['handle'] for f in findings),
                       'markup: the check does not report the handle %r' % markup['handle'])
        test.check(findings or drawing == sheets[0], what + ': the check finds nothing')
        state = check_section(test, browser, drawing, findings, what)
        if not state:
            continue
        wrong = browser.js(TOGGLES % json.dumps(drawing))
        test.check(not wrong, '%s: toggles whose groups do not follow: %s' % (what, wrong))
        check_filters(test, browser, drawing, findings, what)
        clicked = check_clicks(test, browser, drawing, findings, what)
        if drawing == sheets[1]:
            check_navigation(test, browser, drawing, state['viewBox'], what)
        print('%s: %d findings, %d brought into view' % (what, len(findings), clicked))

    seen = browser.js(MARKUP_SEEN % json.dumps(list(MARKUP.values())[:3] + [CHINESE_LAYER]))
    test.check(seen['injected'] is None and not browser.dialogs and not seen['ran']
               and not seen['scripts'] and not seen['made'],
               'markup: the page ran or made elements of a text of the drawing: %s, dialogs %s'
               % (seen, browser.dialogs))
    test.check(all(t['toggle'] and t['option'] and t['group'] for t in seen['texts']),
               'markup: layer names not shown as they are: %s' % seen['texts'])

    for what, expression in (
            ('the toggle of 控制点', '''[...document.querySelectorAll('input.layer-toggle')]
              .find(t => t.getAttribute('data-layer') === '控制点').closest('label')'''),
            ('a row on %s' % CHINESE_LAYER, '''[...document.querySelectorAll(
              'tr.finding-row')].find(r => r.getAttribute('data-layer') === %s)''' % json.dumps(
                  CHINESE_LAYER))):
        fonts = browser.node_fonts(expression)
        test.check(any('CJK' in f for f in fonts), 'drawings: %s is not drawn in a CJK font: %s'
                   % (what, fonts))
    check_requests(test, browser, page, 'drawings after use', opened=False)


# The client rects of the plan, of the section, of a row of its findings and of a set of its
# marks: the given ones, else those that lie together at full view (the sheet, without the
# mark planted 30 km away from it).
SHEET = r'''((path, chosen) => {
  const marks = [...pt.plan(path).querySelectorAll('.finding')], rects = marks.map(pt.rect);
  if (!chosen) {
    const near = a => rects.map((r, i) => i).filter(i => Math.abs(rects[i].left - a.left) < 60 &&
                                                         Math.abs(rects[i].top - a.top) < 60);
    chosen = rects.map(near).reduce((a, b) => b.length > a.length ? b : a, []);
  }
  const near = chosen.map(i => rects[i]);
  const rows = pt.section(path).querySelectorAll('table.findings tr');
  return {chosen, left: Math.min(...near.map(r => r.left)),
          right: Math.max(...near.map(r => r.right)),
          top: Math.min(...near.map(r => r.top)), bottom: Math.max(...near.map(r => r.bottom)),
          plan: pt.rect(pt.plan(path)), section: pt.rect(pt.section(path)),
          table: pt.rect(rows[Math.min(8, rows.length - 1)]), scrollY: window.scrollY};
})(%s, %s)'''


def screenshot(test, browser, faults):
    """The planted-fault sheet's page alone, named as given (relative to the work folder), its
    plan dragged and zoomed with the wheel to the sheet as a person would, down to the first
    rows of its findings."""
    page, _ = test.report('faults.html', [faults])
    open_page(browser, page)
    check_requests(test, browser, page, 'faults')
    test.check(check_section(test, browser, faults, test.findings(faults), 'faults alone'),
               'faults alone: no section')
    path = json.dumps(faults)
    browser.js(SHOW % (path, '"svg.plan"', 0))
    sheet = browser.js(SHEET % (path, 'null'))
    plan = sheet['plan']
    middle = ((plan['left'] + plan['right']) / 2, (plan['top'] + plan['bottom']) / 2)
    mouse = {'x': (sheet['left'] + sheet['right']) / 2, 'y': (sheet['top'] + sheet['bottom']) / 2,
             'button': 'left', 'buttons': 1, 'clickCount': 1}
    browser.call('Input.dispatchMouseEvent', dict(mouse, type='mouseMoved', buttons=0), page=True)
    browser.call('Input.dispatchMouseEvent', dict(mouse, type='mousePressed'), page=True)
    mouse.update(x=middle[0], y=middle[1])
    browser.call('Input.dispatchMouseEvent', dict(mouse, type='mouseMoved'), page=True)
    browser.call('Input.dispatchMouseEvent', dict(mouse, type='mouseReleased', buttons=0),
                 page=True)
    for _ in range(40):
        sheet = browser.js(SHEET % (path, json.dumps(sheet['chosen'])))
        if (sheet['right'] - sheet['left'] > 0.45 * (plan['right'] - plan['left'])
                or sheet['bottom'] - sheet['top'] > 0.45 * (plan['bottom'] - plan['top'])):
            break
        browser.call('Input.dispatchMouseEvent', {
            'type': 'mouseWheel', 'x': (sheet['left'] + sheet['right']) / 2,
            'y': (sheet['top'] + sheet['bottom']) / 2, 'deltaX': 0, 'deltaY': -300}, page=True)
        browser.js('pt.settle(%s)' % path)
    top = sheet['section']['top']
    clip = {'x': 0, 'y': top + sheet['scrollY'], 'width': browser.js('innerWidth'),
            'height': sheet['table']['bottom'] - top + 8, 'scale': 1}
    shot = os.path.join(test.args.artefacts, 'drawing-report-screenshot.png')
    png = browser.save('Page.captureScreenshot', {'format': 'png', 'clip': clip,
                                                  'captureBeyondViewport': True}, shot)
    test.check(png.startswith(b'\x89PNG'), 'faults: no screenshot')
    print('faults: screenshot %s (%d KB)' % (shot, len(png) // 1024))


def large(test, browser, size):
    """The page of a generated drawing of that many entities, every other sheet of it without
    codes so that it has findings to click: how long it takes to load, to bring a finding into
    view, to zoom and to pan."""
    out = os.path.join(test.work, 'large')
    start = time.time()
    subprocess.run(['/usr/bin/python3', os.path.join(test.args.source, 'examples', 'drawings',
                                                     'make_sheet.py'),
                    out, '--size', str(size), '--uncoded'], check=True)
    drawing = os.path.join(out, 'uncoded-%d.dxf' % size)
    made = time.time() - start
    page, wrote = test.report('large.html', [drawing])
    findings = test.findings(drawing)
    print('%d entities: drawing made in %.1f s, page written in %.1f s, %.1f MB (the DXF %.1f MB)'
          % (size, made, wrote, os.path.getsize(page) / 1e6, os.path.getsize(drawing) / 1e6))

    start = time.time()
    open_page(browser, page)
    load = time.time() - start
    what = '%d entities' % size
    state = check_section(test, browser, drawing, findings, what, texts=False)
    if not state:
        return
    placed = [i for i, f in enumerate(findings) if figured(f)]
    index = placed[len(placed) // 2]
    rect = browser.js(SHOW % (json.dumps(drawing), json.dumps('table.findings tr.finding-row'),
                              index))
    browser.js('pt.arm(%s, ["pointerdown", "mousedown", "click"])' % json.dumps(drawing))
    browser.click((rect['left'] + rect['right']) / 2, (rect['top'] + rect['bottom']) / 2)
    click = measured(browser, drawing)
    check_click(test, browser.js(AFTER_CLICK % (json.dumps(drawing), index)),
                '%s: a click on the row of %s' % (what, key(findings[index])))
    times = check_navigation(test, browser, drawing, state['viewBox'], what)

    def ms(pair):
        return '%s ms' % ('/'.join('%.0f' % t for t in pair) if None not in pair else 'no frame')

    print('%s, %d findings: loaded and laid out in %.2f s; a click on a row drawn in %s; '
          'zoom %s; pan %s; the drag let go %s (first frame/last frame after the input)'
          % (what, len(findings), load, ms(click),
             ', '.join(ms(t) for t in times.get('zoom', [])),
             ', '.join(ms(t) for t in times.get('pan', [])),
             ', '.join(ms(t) for t in times.get('release', []))))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--artefacts', default='.', help='where the screenshot is saved')
    parser.add_argument('--large-entities', type=int, default=5000,
                        help='the entities of the generated drawing whose times are printed '
                        '(0: none); 5,000 keeps the run short, 100,000 is the size the page '
                        'is meant for and takes about a minute')
    args = parser.parse_args()
    args.tool = os.environ.get('CADCFG_TOOL')
    args.source = os.environ.get('CADXMLCFG_SOURCE_DIR')
    if not args.tool or not args.source:
        parser.error('CADCFG_TOOL and CADXMLCFG_SOURCE_DIR name the tool and the source folder')
    binary = chromium()
    if not binary:
        print('no Chromium: skipped (Debian package chromium)')
        return SKIP
    work = tempfile.mkdtemp(prefix='cadcfg-drawing-page-')
    test = Test(args, work)
    subprocess.run(['/usr/bin/python3', os.path.join(args.source, 'examples', 'drawings',
                                                     'make_sheet.py'), work], check=True)
    markup = {'path': os.path.join(work, MARKUP_FILE)}
    markup['handle'] = write_markup_drawing(markup['path'])
    sheets = [os.path.join(work, 'sheet.dxf'), os.path.join(work, 'faults.dxf')]
    browser = Browser(binary, os.path.join(work, 'profile'))
    try:
        browser.call('Network.enable', page=True)
        drawings_page(test, browser, sheets, markup)
        screenshot(test, browser, os.path.basename(sheets[1]))
        if args.large_entities:
            large(test, browser, args.large_entities)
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
