#include "tools/report/Assets.h"

namespace cadxmlcfg::tools {
namespace report {

const char kStyle[] = R"css(
:root{--fg:#1b2230;--dim:#5d6675;--rule:#d5dae3;--head:#eef1f6;--err:#b3261e;--warn:#8a5300;
--note:#2d5f8b;--add:#e3f3e6;--chg:#fff3cf;--del:#fbe4e2;--link:#1a5bb8}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0;color:var(--fg);background:#fff;font:14px/1.45 "Noto Sans","Noto Sans CJK SC",
"Noto Sans SC","Source Han Sans SC","Source Han Sans CN","PingFang SC","Microsoft YaHei",
"WenQuanYi Micro Hei",sans-serif}
code,.mono,td.ln{font-family:"Noto Sans Mono","DejaVu Sans Mono","Noto Sans Mono CJK SC",monospace}
header{padding:16px 24px 8px}
h1{font-size:22px;margin:0 0 4px}
h1 .dir{font-weight:400;color:var(--dim);font-size:16px;word-break:break-all}
h2{font-size:18px;margin:28px 0 6px;padding-top:4px;border-top:2px solid var(--rule)}
h2 small,h3 small{font-weight:400;color:var(--dim);font-size:13px}
h3{font-size:15px;margin:16px 0 4px}
p{margin:4px 0}
.meta{color:var(--dim)}
nav{display:flex;flex-wrap:wrap;gap:4px 14px;margin-top:6px}
a{color:var(--link)}
#search{position:sticky;top:0;z-index:3;background:#fff;padding:6px 24px;
border-bottom:1px solid var(--rule);display:flex;gap:8px;align-items:center}
#search[hidden]{display:none}
#q{font:inherit;padding:4px 8px;width:min(440px,70vw);border:1px solid #9aa3b2;border-radius:4px}
#hits{color:var(--dim)}
main{padding:0 24px 48px}
.c1{content-visibility:auto;contain-intrinsic-size:auto 1472px}.c2{content-visibility:auto;contain-intrinsic-size:auto 2944px}.c3{content-visibility:auto;contain-intrinsic-size:auto 4416px}
.c4{content-visibility:auto;contain-intrinsic-size:auto 5888px}.c5{content-visibility:auto;contain-intrinsic-size:auto 7360px}.c6{content-visibility:auto;contain-intrinsic-size:auto 8832px}
.c7{content-visibility:auto;contain-intrinsic-size:auto 10304px}.c8{content-visibility:auto;contain-intrinsic-size:auto 11776px}.c9{content-visibility:auto;contain-intrinsic-size:auto 13248px}

.chunk.off{content-visibility:hidden;contain-intrinsic-size:0 0;margin:0;height:0}
[id]{scroll-margin-top:48px}
table{border-collapse:collapse;margin:6px 0 10px;font-size:13px}
th,td{border:1px solid var(--rule);padding:3px 6px;text-align:left;vertical-align:top}
thead th{background:var(--head);font-weight:600;white-space:nowrap}
td.ln{color:var(--dim);text-align:right;white-space:nowrap}
td.n{text-align:right}
table.records{margin:0}
.chunk{margin:6px 0 10px;overflow-x:auto}
table.records td{white-space:nowrap}
table.records td.w{white-space:normal;min-width:14em;max-width:40em}
tbody.rec{border-top:2px solid #b9c0cc}
tbody.gl th{background:#f6f7fa;font-weight:400}
details.keys{margin:4px 0;color:var(--dim)}
details.keys table{color:var(--fg)}
tbody.grp th{background:#f6f7fa;font-size:14px;padding:6px}
.c{display:inline-block;margin:1px 2px 1px 0;padding:0 4px;border:1px solid var(--rule);
border-radius:3px;background:#f7f8fa;font-size:12px;white-space:nowrap}
.sw{display:inline-block;width:14px;height:14px;border:1px solid #6b7280;vertical-align:-2px;
margin-right:4px;border-radius:2px}
svg.lt{width:64px;height:10px;vertical-align:middle;margin-right:4px;color:#222;overflow:visible}
svg.defs{position:absolute;width:0;height:0;overflow:hidden}
.w1{stroke-width:1}.w2{stroke-width:1.6}.w3{stroke-width:2.2}.w4{stroke-width:2.8}.w5{stroke-width:3.4}
.dim{color:var(--dim);font-style:italic}
.miss{color:var(--err);text-decoration:underline wavy var(--err);text-underline-offset:3px}
.ws{white-space:pre;outline:1px dashed var(--warn);outline-offset:1px}
.by{color:var(--dim);font-size:12px}
.vl{text-decoration:underline dotted var(--dim);text-underline-offset:3px}
td:has(>svg.lt),.vl{white-space:nowrap}
.ok{color:#1e6b34}.bad{color:var(--err)}
.f{margin:2px 0;padding:1px 6px;border-left:3px solid var(--note);background:#f4f7fb;min-width:22em;max-width:60em}
.f.error{border-color:var(--err);background:#fdf1f0}
.f.warning{border-color:var(--warn);background:#fdf6e9}
.f .sev{font-weight:600}
.f .rule,.f .at{color:var(--dim);font-size:12px}
td.sev.error{color:var(--err);font-weight:600}td.sev.warning{color:var(--warn);font-weight:600}
tr.add>td,tbody.add>tr>td{background:var(--add)}
tr.chg>td,tbody.chg>tr>td{background:var(--chg)}
tr.del>td,tbody.del>tr>td{background:var(--del)}
del{color:var(--err)}ins{color:#1e6b34;text-decoration:none}
.new{color:#1e6b34;font-weight:600}
:target{outline:2px solid var(--link);outline-offset:-1px}
@media print{
@page{size:A4 landscape;margin:12mm}
.chunk{overflow:visible}
table.records td{white-space:normal}
body{font-size:9.5pt}
#search,nav,details.keys:not([open]){display:none}
header{padding:0}
main{padding:0}
.chunk{content-visibility:visible!important}
h2{break-after:avoid;border-top:1px solid #999}
h3{break-after:avoid}
table{font-size:8pt}
thead{display:table-header-group}
tr,.f,.c{break-inside:avoid}
a{color:inherit;text-decoration:none}
.sw,tr.add>td,tbody.add>tr>td,tr.chg>td,tbody.chg>tr>td,tr.del>td,tbody.del>tr>td,.f{
-webkit-print-color-adjust:exact;print-color-adjust:exact}
:target{outline:0}
}
)css";

const char kScript[] = R"js(
(function () {
  // A search hides every chunk of a table without a matching row and, in the others, the rows
  // that do not match: a keystroke touches only what changes. The rows' texts (data-k) come with
  // ASCII letters in lower case, and the query is folded the same way.
  var form = document.getElementById('search'), box = document.getElementById('q'),
      hits = document.getElementById('hits'), rows = null, keys, owner, shown, chunks, open;
  function index() {
    if (rows) return;
    chunks = document.querySelectorAll('.chunk');
    var found = [], of = [];
    for (var c = 0; c < chunks.length; c++) {
      var inside = chunks[c].querySelectorAll('[data-k]');
      for (var r = 0; r < inside.length; r++) {
        found.push(inside[r]);
        of.push(c);
      }
    }
    var outside = document.querySelectorAll('main > section > table [data-k]');
    for (var o = 0; o < outside.length; o++) {
      found.push(outside[o]);
      of.push(-1);
    }
    keys = new Array(found.length);
    for (var i = 0; i < found.length; i++) keys[i] = found[i].getAttribute('data-k');
    owner = Int32Array.from(of);
    shown = new Uint8Array(found.length).fill(1);
    open = new Uint8Array(chunks.length).fill(1);
    rows = found;
  }
  function filter() {
    index();
    var q = box.value.trim().replace(/[A-Z]+/g, function (s) { return s.toLowerCase(); });
    var count = 0, seen = new Uint8Array(chunks.length), match = new Uint8Array(rows.length), j;
    for (j = 0; j < rows.length; j++) {
      if (!q || keys[j].indexOf(q) >= 0) {
        match[j] = 1;
        count++;
        if (owner[j] >= 0) seen[owner[j]] = 1;
      }
    }
    for (j = 0; j < rows.length; j++) {
      if (shown[j] === match[j] || (owner[j] >= 0 && !seen[owner[j]])) continue;
      shown[j] = match[j];
      rows[j].hidden = !match[j];
    }
    for (var k = 0; k < chunks.length; k++) {
      if (open[k] === seen[k]) continue;
      open[k] = seen[k];
      chunks[k].classList.toggle('off', !seen[k]);
    }
    hits.textContent = q ? count + ' of ' + rows.length + ' rows match' : '';
  }
  box.addEventListener('input', filter);
  form.addEventListener('submit', function (e) { e.preventDefault(); });
  // A link to a row that the search hides ends the search.
  window.addEventListener('hashchange', function () {
    var target = document.getElementById(decodeURIComponent(location.hash.slice(1)));
    if (target && box.value && !target.checkVisibility()) {
      box.value = '';
      filter();
      target.scrollIntoView();
    }
  });
  form.hidden = false;
  // The rows are read once the page is idle, so that the first keystroke need not wait.
  (window.requestIdleCallback || setTimeout)(index);
})();
)js";

}  // namespace report
}  // namespace cadxmlcfg::tools
