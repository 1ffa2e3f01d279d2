"""What a find-one lookup costs from Python, at 20,000 records, beside its two baselines.

    PYTHONPATH=build/dev/python /usr/bin/python3 -m pytest -p no:cacheprovider bench/python_bench.py

(CADCFG names the cadcfg tool; build/dev/bin/cadcfg by default.) Measured with pytest-benchmark,
each beside the others in one run:

- `layers.by_layer_id_nocase(key)`: the library's index, and the record object of the answer
  (whose values are converted when first read), alone and with every field read;
- a Python dict lookup plus building the same record object (`LayerItem(*values)`) from values
  already in Python: the cost of the lookup had the records been read into Python once;
- `cadcfg query getLayerDefByCode KEY` in a subprocess: the lookup from a script without the
  module.

Targets: the lookup within 3x the dict baseline, and at least 50x faster than the subprocess.
The ratios are printed at the end; this is no test, and nothing here fails on a figure.
"""

import operator
import os
import pathlib
import random
import subprocess

import pytest

import cadxmlcfg

RECORDS = 20000
KEYS = 200  # lookups per round, keys in random order, a tenth in other letter case
ROOT = pathlib.Path(__file__).resolve().parents[1]
CADCFG = os.environ.get("CADCFG", str(ROOT / "build" / "dev" / "bin" / "cadcfg"))
GROUPS = ["控制点", "居民地", "交通", "水系", "地貌", "植被"]


def layer_ids():
    return ["L%s_%06d" % (chr(65 + i % 26) * 2, i) for i in range(RECORDS)]


@pytest.fixture(scope="module")
def standard(tmp_path_factory):
    """A standard of 20,000 layers, written here in the attribute form."""
    directory = tmp_path_factory.mktemp("standard")
    rows = [
        '  <Layer LayerID="%s" LayerName="%s %d" GroupName="%s" EntType="LWPOLYLINE|INSERT" '
        'Color="%d" LineType="Continuous" LineWidth="%d"><IsClose>%s</IsClose></Layer>\n'
        % (key, GROUPS[i % 6], i, GROUPS[(i // 7) % 6], i % 256, i % 50, "true" if i % 2 else "false")
        for i, key in enumerate(layer_ids())
    ]
    (directory / "CADLayerSet.xml").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<CADLayerSet.Root IsAttr="true">\n%s</CADLayerSet.Root>\n'
        % "".join(rows),
        encoding="utf-8",
    )
    s = cadxmlcfg.Standard(directory)
    assert len(s.layers) == RECORDS
    return s


@pytest.fixture(scope="module")
def keys():
    rng = random.Random(7)
    picked = rng.sample(layer_ids(), KEYS)
    return [k.lower() if i % 10 == 0 else k for i, k in enumerate(picked)]


@pytest.fixture(scope="module")
def figures(request):
    """The best time per lookup of each benchmark; the ratios are printed when all ran."""
    found = {}
    yield found
    lines = ["", "python find-one lookup at %d records, best time per lookup:" % RECORDS]
    lines += ["  %-28s %12.3f us" % (name, seconds * 1e6) for name, seconds in found.items()]
    if {"library", "dict"} <= set(found):
        ratio = found["library"] / found["dict"]
        lines.append("  library / dict + record:     %.2fx (target: 3x at most) %s"
                     % (ratio, "met" if ratio <= 3 else "MISSED"))
    if {"library, every field read", "dict"} <= set(found):
        lines.append("  every field read / dict:     %.2fx (the record's values converted once read)"
                     % (found["library, every field read"] / found["dict"]))
    if {"library", "cadcfg"} <= set(found):
        ratio = found["cadcfg"] / found["library"]
        lines.append("  cadcfg subprocess / library: %.0fx (target: 50x at least) %s"
                     % (ratio, "met" if ratio >= 50 else "MISSED"))
    # Printed once pytest has finished and no longer captures the output.
    request.config.add_cleanup(lambda: print("\n".join(lines)))


def test_library_lookup(benchmark, standard, keys, figures):
    layers = standard.layers
    find = layers.by_layer_id_nocase

    def run():
        for key in keys:
            find(key)

    benchmark.group = "find-one at 20000"
    benchmark(run)
    assert all(find(k) is not None for k in keys)
    if benchmark.stats:  # none with --benchmark-disable
        figures["library"] = benchmark.stats.stats.min / len(keys)


def test_library_lookup_every_field_read(benchmark, standard, keys, figures):
    find = standard.layers.by_layer_id_nocase
    read = operator.attrgetter(*cadxmlcfg.records.LayerItem._fields)

    def run():
        for key in keys:
            read(find(key))

    benchmark.group = "find-one at 20000"
    benchmark(run)
    if benchmark.stats:
        figures["library, every field read"] = benchmark.stats.stats.min / len(keys)


def test_dict_lookup_and_record(benchmark, standard, keys, figures):
    item = cadxmlcfg.records.LayerItem
    values = {r.LayerID.upper(): tuple(getattr(r, f) for f in r._fields) for r in standard.layers}
    folded = [k.upper() for k in keys]

    def run():
        for key in folded:
            item(*values[key])

    benchmark.group = "find-one at 20000"
    benchmark(run)
    assert item(*values[folded[0]]) == standard.layers.by_layer_id_nocase(keys[0])
    if benchmark.stats:
        figures["dict"] = benchmark.stats.stats.min / len(keys)


def test_cadcfg_query_subprocess(benchmark, standard, keys, figures):
    if not os.access(CADCFG, os.X_OK):
        pytest.skip("no cadcfg at %s (set CADCFG)" % CADCFG)
    command = [CADCFG, "--cfg", standard.directory, "query", "getLayerDefByCode", keys[0]]

    def run():
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)

    benchmark.group = "find-one at 20000"
    benchmark.pedantic(run, rounds=10, iterations=1)
    if benchmark.stats:
        figures["cadcfg"] = benchmark.stats.stats.min
