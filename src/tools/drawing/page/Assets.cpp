/*
 * Holds, as two string constants, the look and the behaviour of a drawing page. They meet through
 * class names and attributes: the script sets classes such as scripted, loading, dragging and
 * selected on elements, and the style sheet gives them their effect. Both also rely on the markup
 * of the plan (layer groups, finding paths, data-mark, data-home) and of the table rows, so a
 * class or attribute renamed in one place must be renamed in all of them.
 */
#include "tools/drawing/page/Assets.h"

namespace cadxmlcfg::tools::drawing::page {

// Plan strokes keep their width in pixels at whatever zoom (non-scaling-stroke), and a dot is a
// line of no length that shows only by its round caps, hence the wider strokes for dots. The
// findings table is displayed as blocks, each row a grid of the same columns, because
// content-visibility has no effect on real table parts; with it a body off screen need not be laid
// out, and 5460px stands in for its height until it has been. The [hidden] rule is needed since
// display:grid would otherwise win over the attribute and filtered rows would stay visible.
const char kStyle[] = R"css(
:root{--fg:#1b2230;--dim:#5d6675;--rule:#d5dae3;--head:#eef1f6;--err:#c4161c;--warn:#d97a00;
--note:#2d6fd0;--sel:#7b2ff7;--link:#1a5bb8}
*{box-sizing:border-box}
body{margin:0;color:var(--fg);background:#fff;font:14px/1.45 "Noto Sans","Noto Sans CJK SC",
"Noto Sans SC","Source Han Sans SC","PingFang SC","Microsoft YaHei","WenQuanYi Micro Hei",
sans-serif}
code,.mono{font-family:"Noto Sans Mono","DejaVu Sans Mono","Noto Sans Mono CJK SC",monospace}
header{padding:16px 24px 8px}
h1{font-size:22px;margin:0 0 4px}
h1 .dir,h2 small{font-weight:400;color:var(--dim);font-size:14px;word-break:break-all}
h2{font-size:18px;margin:24px 0 6px;padding-top:6px;border-top:2px solid var(--rule)}
h3{font-size:15px;margin:14px 0 4px}
p{margin:4px 0}
.meta{color:var(--dim)}
a{color:var(--link)}
main{padding:0 24px 48px}
table{border-collapse:collapse;margin:6px 0}
th,td{border:1px solid var(--rule);padding:3px 8px;text-align:left;vertical-align:top}
th{background:var(--head)}
td.n,table.findings td:nth-child(6){text-align:right;font-variant-numeric:tabular-nums}
.counts .e{color:var(--err);font-weight:600}.counts .w{color:var(--warn);font-weight:600}
.not-run{color:var(--err);font-weight:600}
.view{display:flex;gap:12px;align-items:stretch}
.layers{flex:0 0 auto;max-width:260px;max-height:72vh;overflow:auto;border:1px solid var(--rule);
margin:0;padding:4px 8px}
.layers legend{font-weight:600}
.layers label{display:flex;gap:6px;align-items:center;white-space:nowrap;cursor:pointer}
.swatch{width:24px;height:8px;flex:0 0 auto}
.swatch line{stroke-width:2px}
.plan-box{flex:1 1 auto;min-width:0;display:flex;flex-direction:column}
.tools{display:flex;gap:10px;align-items:center;margin-bottom:4px;color:var(--dim)}
.plan-frame{height:72vh;border:1px solid var(--rule);background:#fff;overflow:hidden;
cursor:grab;touch-action:none;user-select:none}
.plan-frame.dragging{cursor:grabbing}
svg.plan{display:block;width:100%;height:100%;transform-origin:0 0;will-change:transform}
.plan path{fill:none;stroke-width:1px;vector-effect:non-scaling-stroke;stroke-linecap:round;
stroke-linejoin:round}
.plan path.dots{stroke-width:4px}
.plan path.halo{stroke-width:9px;stroke-opacity:.4}
.plan path.mark{stroke-width:14px;stroke-opacity:.3}
.plan .halo.error,.plan .mark.error{stroke:var(--err)}
.plan .halo.warning,.plan .mark.warning{stroke:var(--warn)}
.plan .halo.note,.plan .mark.note{stroke:var(--note)}
.plan path.finding{stroke-width:2px}
.plan path.finding.dots{stroke-width:5px}
.plan path.finding.selected{stroke-width:3px}
.plan .selection path{stroke:var(--sel);pointer-events:none}
.plan .selection .outline{stroke-width:12px;stroke-opacity:.6}
.plan .selection .dot{stroke-width:30px;stroke-opacity:.45}
.filters{display:flex;gap:14px;align-items:center;margin:4px 0}
.filters select{font:inherit}
table.findings,table.findings thead,table.findings tbody,table.findings caption{display:block}
table.findings{border:solid var(--rule);border-width:1px 0 0 1px}
table.findings caption{padding:3px 8px;border:solid var(--rule);border-width:0 1px 1px 0}
table.findings tr{display:grid;grid-template-columns:7em 10em 5.5em 15em minmax(12em,1fr) 4.5em}
table.findings th,table.findings td{display:block;min-width:0;border-width:0 1px 1px 0;
overflow-wrap:anywhere}
table.findings tbody{content-visibility:auto;contain-intrinsic-size:auto 5460px}
table.findings [hidden]{display:none}
table.findings td:nth-child(1),table.findings td:nth-child(4){font-family:"Noto Sans Mono",
"DejaVu Sans Mono","Noto Sans Mono CJK SC",monospace}
table.findings td:nth-child(3){font-weight:600}
tr[data-severity=error] td:nth-child(3){color:var(--err)}
tr[data-severity=warning] td:nth-child(3){color:var(--warn)}
tr[data-severity=note] td:nth-child(3){color:var(--note)}
tr.finding-row:not(.unplaced){cursor:pointer}
tr.finding-row:not(.unplaced):hover{background:#f4f6fb}
tr.finding-row.selected{background:#efe6ff}
tr.unplaced td:first-child::after{content:" (not on the plan)";color:var(--dim);font-size:12px}
html:not(.scripted) .script-only{display:none}
html.loading svg.plan{visibility:hidden}
@media print{.tools,.filters,.layers{display:none}.plan-frame{height:auto;border:0}
h2{break-before:page}}
)css";

// Each section keeps its own state. In want lies the view previewed by a transform, null once the
// viewBox holds it; so the current view is asked of view(), and setView clears timer, want and
// transform together. A wheel step is held to 300 either way, a factor of at most e^0.66, about
// 1.93, and the width between a hundred-thousandth and four times home's; k is then taken again
// from the held width, so that the point under the pointer stays put. Selecting a row turns its
// layer on before getBBox measures the entity.
const char kScript[] = R"js(
(function () {
  'use strict';
  // Run in the head: the plans are not drawn until the whole page is read, since Chromium drew
  // a plan of many entities again each time it had read a part of the page after it (seconds
  // for a page of tens of thousands of findings). Without scripts they are drawn as they come.
  var root = document.documentElement;
  root.classList.add('scripted', 'loading');
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
  function start() {
    root.classList.remove('loading');
    function each(list, f) { Array.prototype.forEach.call(list, f); }
    // A viewBox as SVG reads one: a sign also separates numbers ("-20001-20001 665002 1040002").
    function box(text) {
      return (text.match(/[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) || []).map(Number);
    }

    each(document.querySelectorAll('section.drawing'), function (section) {
      var svg = section.querySelector('svg.plan');
      var groups = svg ? svg.querySelectorAll('g.layer') : [];
      var toggles = section.querySelectorAll('input.layer-toggle');
      var selected = [], overlay = null, SVG = 'http://www.w3.org/2000/svg';
      function groupOf(layer) {
        for (var i = 0; i < groups.length; ++i)
          if (groups[i].getAttribute('data-layer') === layer) return groups[i];
        return null;
      }
      function show(layer, shown) {
        var g = groupOf(layer);
        if (g) g.style.display = shown ? '' : 'none';
        if (g && overlay && selected.length && selected[0].parentNode === g)
          overlay.style.display = shown ? '' : 'none';
        each(toggles, function (t) {
          if (t.getAttribute('data-layer') === layer) t.checked = shown;
        });
      }
      each(toggles, function (t) {
        t.addEventListener('change', function () {
          show(t.getAttribute('data-layer'), t.checked);
        });
      });

      // The plan: drag to pan, the wheel to zoom about the pointer. While a drag or a run of
      // wheel steps lasts, the drawn plan is only moved and scaled (a transform, which Chromium
      // composites without drawing the plan again: a second and more for tens of thousands of
      // paths); the view box is set once the gesture ends, the transform cleared with it.
      var home = svg ? box(svg.getAttribute('data-home') || svg.getAttribute('viewBox')) : null;
      var frame = svg ? svg.parentNode : null;
      var want = null, wheelEnd = 0, drag = null;
      function view() { return want || box(svg.getAttribute('viewBox')); }
      // How a view box lies in the plan's box: its scale and where its origin falls.
      function fit(v) {
        var w = Math.max(svg.clientWidth, 1), h = Math.max(svg.clientHeight, 1);
        var s = Math.min(w / v[2], h / v[3]);
        return { s: s, x: (w - v[2] * s) / 2 - v[0] * s, y: (h - v[3] * s) / 2 - v[1] * s };
      }
      function setView(v) {
        clearTimeout(wheelEnd);
        want = null;
        svg.style.transform = '';
        svg.setAttribute('viewBox', v.join(' '));
      }
      function commit() { if (want) setView(want); }
      // Shows v by moving and scaling what is drawn for the view box set.
      function preview(v) {
        want = v;
        var a = fit(box(svg.getAttribute('viewBox'))), b = fit(v), k = b.s / a.s;
        svg.style.transform = 'translate(' + (b.x - a.x * k) + 'px,' + (b.y - a.y * k) +
                              'px) scale(' + k + ')';
      }
      // A point of the page in plan units, for the view shown.
      function toPlan(clientX, clientY) {
        var r = frame.getBoundingClientRect(), f = fit(view());
        return { x: (clientX - r.left - frame.clientLeft - f.x) / f.s,
                 y: (clientY - r.top - frame.clientTop - f.y) / f.s };
      }
      if (svg) {
        frame.addEventListener('wheel', function (e) {
          e.preventDefault();
          var p = toPlan(e.clientX, e.clientY);
          var v = view();
          var step = e.deltaMode === 1 ? e.deltaY * 16
                   : e.deltaMode === 2 ? e.deltaY * 400 : e.deltaY;
          var k = Math.exp(Math.max(-300, Math.min(300, step)) * 0.0022);
          var w = Math.max(home[2] / 1e5, Math.min(home[2] * 4, v[2] * k));
          k = w / v[2];
          preview([p.x - (p.x - v[0]) * k, p.y - (p.y - v[1]) * k, w, v[3] * k]);
          if (drag) drag = { x: e.clientX, y: e.clientY, v: want, u: 1 / fit(want).s };
          clearTimeout(wheelEnd);
          if (!drag) wheelEnd = setTimeout(commit, 200);
        }, { passive: false });
        frame.addEventListener('pointerdown', function (e) {
          if (e.button !== 0) return;
          clearTimeout(wheelEnd);
          var v = view();
          drag = { x: e.clientX, y: e.clientY, v: v, u: 1 / fit(v).s };
          frame.setPointerCapture(e.pointerId);
          frame.classList.add('dragging');
        });
        frame.addEventListener('pointermove', function (e) {
          if (!drag) return;
          var v = drag.v;
          preview([v[0] - (e.clientX - drag.x) * drag.u, v[1] - (e.clientY - drag.y) * drag.u,
                   v[2], v[3]]);
        });
        function endDrag() {
          if (!drag) return;
          drag = null;
          frame.classList.remove('dragging');
          commit();
        }
        frame.addEventListener('pointerup', endDrag);
        frame.addEventListener('pointercancel', endDrag);
        each(section.querySelectorAll('button.reset-view'), function (b) {
          b.addEventListener('click', function () { setView(home); });
        });
      }

      // A finding's row brings its entity into view, centred, and marks it.
      var marks = {};
      if (svg) each(svg.querySelectorAll('.finding'), function (m) {
        marks[m.getAttribute('data-mark')] = m;
      });
      function select(row) {
        var mark = marks[row.getAttribute('data-mark')];
        if (!svg || !mark) return;
        var g = mark.parentNode;
        if (g && g.style && g.style.display === 'none') show(g.getAttribute('data-layer'), true);
        if (overlay) overlay.style.display = '';
        var b = mark.getBBox();
        // Enlarged where small, the whole of it where large: at least a five-hundredth of the plan.
        var size = Math.min(home[2], Math.max(b.width * 1.6, b.height * 1.6, home[2] / 500));
        var cx = b.x + b.width / 2, cy = b.y + b.height / 2;
        setView([cx - size / 2, cy - size / 2, size, size]);
        each(selected, function (s) { s.classList.remove('selected'); });
        mark.classList.add('selected');
        row.classList.add('selected');
        selected = [mark, row];
        // Drawn over every layer: the entity's outline and a dot at its middle.
        if (!overlay) {
          overlay = document.createElementNS(SVG, 'g');
          overlay.setAttribute('class', 'selection');
          var outline = document.createElementNS(SVG, 'path');
          outline.setAttribute('class', 'outline');
          overlay.appendChild(outline);
          overlay.appendChild(document.createElementNS(SVG, 'path')).setAttribute('class', 'dot');
          svg.appendChild(overlay);
        }
        overlay.firstChild.setAttribute('d', mark.getAttribute('d') || '');
        overlay.lastChild.setAttribute('d', 'M' + cx + ' ' + cy + 'h0');
        var r = svg.getBoundingClientRect();
        if (r.top < 0 || r.bottom > window.innerHeight) svg.scrollIntoView({ block: 'center' });
      }
      var table = section.querySelector('table.findings');
      var rows = table ? table.querySelectorAll('tr.finding-row') : [];
      var bodies = table ? table.tBodies : [];
      function placedRow(e) {
        var row = e.target.closest ? e.target.closest('tr.finding-row') : null;
        return row && !row.classList.contains('unplaced') ? row : null;
      }
      // One listener each for the whole table, where a page may hold tens of thousands of rows.
      if (table) table.addEventListener('click', function (e) {
        var row = placedRow(e);
        if (row) select(row);
      });
      if (table) table.addEventListener('keydown', function (e) {
        var row = (e.key === 'Enter' || e.key === ' ') && placedRow(e);
        if (row) { e.preventDefault(); select(row); }
      });
      each(rows, function (row) { if (!row.classList.contains('unplaced')) row.tabIndex = 0; });

      // The filters hide the rows of other rules and layers.
      var rule = section.querySelector('select.rule-filter');
      var layer = section.querySelector('select.layer-filter');
      var shown = section.querySelector('output.shown');
      // Only the rows and bodies whose state changes are touched; a body without a row shown
      // is hidden whole, so that it takes no room.
      function filter() {
        var r = rule ? rule.value : '', l = layer ? layer.value : '', n = 0;
        each(bodies, function (body) {
          var any = false;
          each(body.rows, function (row) {
            var ok = (r === '' || row.getAttribute('data-rule') === r) &&
                     (l === '' || row.getAttribute('data-layer') === l);
            if (row.hidden === ok) row.hidden = !ok;
            if (ok) { ++n; any = true; }
          });
          if (body.hidden === any) body.hidden = !any;
        });
        if (shown) shown.textContent = n === rows.length ? '' : n + ' of ' + rows.length + ' shown';
      }
      if (rule) rule.addEventListener('change', filter);
      if (layer) layer.addEventListener('change', filter);
      filter();
    });
  }
})();
)js";

}  // namespace cadxmlcfg::tools::drawing::page
