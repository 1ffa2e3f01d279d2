"""Python threads using standards at once, and loads that let other threads run."""

import sys
import threading
import time

import cadxmlcfg
from conftest import SAMPLE_DIR


def answers(standard):
    """A digest of lookups, iteration and queries over every definition."""
    out = [standard.entity_layer_by_code("110101"), standard.entity_type_by_layer("KZD"),
           standard.gis_layer_attr_def("RESA"), standard.field_attr_def("ATT_KZD", "gc"),
           standard.layers.by_layer_id_nocase("kzd"), standard.cad_to_gis.distinct_cad_entity_codes()]
    out += [list(getattr(standard, n)) for n in ("layers", "entities", "entity_attrs", "layer_entities",
                                                 "subjects", "commands", "checks", "logic",
                                                 "gis_layers", "gis_attrs", "cad_to_gis")]
    return out


def test_threads_share_a_standard_and_its_first_loads():
    expected = answers(cadxmlcfg.Standard(SAMPLE_DIR))
    for _ in range(3):
        shared = cadxmlcfg.Standard(SAMPLE_DIR)  # nothing loaded yet: the threads race to load
        results, errors = [], []
        start = threading.Barrier(8)

        def work():
            try:
                start.wait()
                for _ in range(5):
                    results.append(answers(shared))
                    results.append(answers(cadxmlcfg.Standard(SAMPLE_DIR)))
            except Exception as e:  # noqa: BLE001 - reported below
                errors.append(e)

        threads = [threading.Thread(target=work) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert not errors
        assert len(results) == 80 and all(r == expected for r in results)


def test_a_load_or_query_releases_the_gil(tmp_path):
    """With a switch interval far longer than the test, a thread gives up the GIL only where it
    releases it: the main thread sees the other inside its call only if the call released it."""
    rows = "".join("<Ent><Code>E%d</Code><Des>entity %d</Des><LayerID>L1</LayerID></Ent>" % (i, i)
                   for i in range(20000))
    (tmp_path / "CADEntSet.xml").write_text("<CADEntSet.Root>%s</CADEntSet.Root>" % rows)
    calls = [lambda s: len(s.entities), lambda s: s.entity_des_by_code("E19999"),
             lambda s: s.entities.by_code("E1")]
    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    try:
        for call in calls:
            standard = cadxmlcfg.Standard(tmp_path)
            state = {"inside": False, "seen": 0, "done": False}

            def work():
                state["inside"] = True
                call(standard)
                state["inside"] = False
                state["done"] = True

            worker = threading.Thread(target=work)
            worker.start()
            while not state["done"]:
                if state["inside"]:
                    state["seen"] += 1
                time.sleep(0.0005)
            worker.join()
            assert state["seen"] > 0
    finally:
        sys.setswitchinterval(interval)
