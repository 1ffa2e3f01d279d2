"""The tools host of tools.cpp as a Python script of the installed module: checks a standard and
a drawing, judges an entity it makes up (no file) and exports the drawing, saying what it did in
the same lines.

    tools.py CFG DRAWING OUT
"""

import sys

import cadxmlcfg

cfg, sheet, out = sys.argv[1:]
standard = cadxmlcfg.Standard(cfg)

findings = standard.check()
failed = any(f.severity == "error" for f in findings)
loaded = sum(state.loaded for state in standard.status().values())
print("standard: %d files, %d findings, %s" % (loaded, len(findings), "failed" if failed else "passed"))

exported = standard.export_drawing(sheet, out)
counts = exported.counts
print("drawing: %d entities, %d coded, %d clean, %d findings"
      % (counts.entities, counts.coded, counts.clean, len(standard.check_drawing(sheet))))

# A triangulation station drawn in green on its red layer, with a grade the GIS field does not
# know.
judge = standard.entity_judge("made-up")
judge.set_layers([cadxmlcfg.LayerFacts("控制点", 1, line_type="Continuous")])
verdict = judge.judge(cadxmlcfg.EntityFacts(
    handle="1F", layer="控制点", entity_type="INSERT", code="110101", colour=3,
    values=[("DM", "北山"), ("DJ", "五等")], coordinates=[(505000, 3405000, 0)]))
print("entity: %s to %s%s" % ("judged" if verdict.judged else "not judged", verdict.gis_layer,
                              "" if verdict.exportable else " (refused)"))
for f in verdict.findings:
    print("entity: %s %s %s" % (f.rule, f.handle, f.file))

for layer in exported.layers:
    print("export: %s %d" % (layer.name, layer.exported))
