"""Checks (or exports) a folder of drawings on a dask.distributed cluster, for an archive that
outgrows one machine's cores.

    drawings_on_dask.py CFG FOLDER [--scheduler ADDRESS | --local-workers N]
                        [--export OUTFOLDER] [--format GPKG] [--findings TABLE.csv]

Finds the drawings of FOLDER as `cadcfg drawing check FOLDER` does (cadxmlcfg.find_drawings),
runs each on a worker of the cluster: its check (Standard.check_drawing) or, with --export, its
export into OUTFOLDER (Standard.export_drawing, which reports the same findings), one output per
drawing named as `cadcfg export -o OUTFOLDER FOLDER` names them (cadxmlcfg.batch_outputs). Each worker process opens the
standard CFG once, when it joins, and keeps it for every drawing it is given.

The findings of all drawings come back to this process and, with --findings, go into one CSV
table (drawing, handle, layer, line, severity, rule, message). It prints the summary that the
batch command prints, a line per drawing and the total, and exits as it does: 0 clean, 1 when a
drawing has errors or could not be read (that drawing's summary says why, the others run), 2
when nothing can run: the standard lacks what drawings are judged by, FOLDER holds no drawing,
or two drawings would be exported to one output.

--scheduler ADDRESS joins a running cluster (tcp://host:8786); the workers there need the
cadxmlcfg module and must see CFG, the drawings and OUTFOLDER under the paths given here (on
storage they all mount, named by absolute paths). Without it, a cluster of --local-workers
processes (default: one per core) is started on this machine and stopped at the end.
"""

import argparse
import csv
import os
import sys

import cadxmlcfg
from distributed import Client, WorkerPlugin, get_worker

PLUGIN = "cadxmlcfg-standard"
COLUMNS = ("drawing", "handle", "layer", "line", "severity", "rule", "message")


class StandardPlugin(WorkerPlugin):
    """The standard of a worker process: opened when the worker joins, kept for its drawings."""

    name = PLUGIN

    def __init__(self, cfg):
        self.cfg = cfg
        self.standard = None  # opened on the worker: a Standard stays in its process

    def setup(self, worker):
        self.standard = cadxmlcfg.Standard(self.cfg)


def run_drawing(path, out=None, format="GPKG"):
    """On a worker: the check of one drawing (a cadxmlcfg.DrawingFindings), or its export into
    out (a cadxmlcfg.Export); the cadxmlcfg.Error raised when it cannot be read."""
    standard = get_worker().plugins[PLUGIN].standard
    try:
        if out is None:
            return standard.check_drawing(path)
        return standard.export_drawing(path, out, format=format)
    except cadxmlcfg.Error as error:
        return error


def report_of(path, outcome):
    """A drawing's DrawingReport and its findings, from what run_drawing returned for it (or
    what its task raised: a worker lost, say, is that drawing's not having run)."""
    if isinstance(outcome, Exception):
        return cadxmlcfg.DrawingReport(path, error=str(outcome) or type(outcome).__name__), []
    if isinstance(outcome, cadxmlcfg.Export):
        return cadxmlcfg.DrawingReport(path, outcome.counts, outcome.layers, outcome.unwritten), list(outcome.findings)
    return cadxmlcfg.DrawingReport(outcome.drawing, outcome.counts), list(outcome)


def run_drawings(client, cfg, drawings, outputs=None, format="GPKG"):
    """Runs the drawings on the client's cluster, each worker with the standard cfg opened once:
    their checks, or their exports, one into each of outputs (cadxmlcfg.batch_outputs names
    them); [(DrawingReport, [Finding, ...]), ...] in the order of the drawings."""
    client.register_worker_plugin(StandardPlugin(os.path.abspath(cfg)), name=PLUGIN)
    if outputs is None:
        futures = client.map(run_drawing, drawings, pure=False)
    else:
        futures = client.map(run_drawing, drawings, outputs, [format] * len(drawings), pure=False)
    results = []
    for drawing, future in zip(drawings, futures):
        try:
            outcome = future.result()
        except Exception as error:
            outcome = error
        results.append(report_of(drawing, outcome))
    return results


def write_findings(path, results):
    """The findings of every drawing as one CSV table, a row per finding, drawing by drawing;
    written beside path and then renamed, so that path holds the whole table or what it held."""
    staged = "%s.tmp-%d" % (path, os.getpid())
    table = open(staged, "x", encoding="utf-8", newline="")  # never one it did not make
    try:
        with table:
            rows = csv.writer(table)
            rows.writerow(COLUMNS)
            for report, findings in results:
                for f in findings:
                    rows.writerow((report.drawing, f.handle, f.layer, f.line, f.severity, f.rule, f.message))
        os.replace(staged, path)
    except BaseException:
        os.unlink(staged)
        raise


def open_client(scheduler=None, local_workers=None):
    """A client of the cluster at scheduler, else of a cluster of local worker processes that it
    stops when closed."""
    if scheduler:
        return Client(scheduler)
    # No dashboard, and the scheduler's HTTP server on a free port, not on 8787 that another
    # cluster of this machine may hold.
    return Client(n_workers=local_workers, threads_per_worker=1, processes=True, dashboard_address=None,
                  scheduler_kwargs={"dashboard_address": ":0"})


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("cfg", help="the standard's folder")
    parser.add_argument("folder", help="the folder of drawings (or one drawing)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="the scheduler of a running cluster")
    where.add_argument("--local-workers", metavar="N", type=int, help="worker processes of a local cluster")
    parser.add_argument("--export", metavar="OUTFOLDER", help="export each drawing into OUTFOLDER")
    parser.add_argument("--format", default="GPKG", help="the GDAL driver of the exports (default GPKG)")
    parser.add_argument("--findings", metavar="TABLE.csv", help="write every finding into this CSV table")
    args = parser.parse_args(argv)
    if args.local_workers is not None and args.local_workers < 1:
        parser.error("--local-workers needs 1 or more")

    found = cadxmlcfg.find_drawings([args.folder])
    for error in found.errors:
        print("%s: %s" % (parser.prog, error), file=sys.stderr)
    # What would stop every drawing stops the run before the cluster is asked: exit 2.
    outputs = None
    try:
        cadxmlcfg.ready_for_drawings(args.cfg)
        if not found.drawings:
            raise cadxmlcfg.Error("no drawing to %s." % ("export" if args.export else "check"))
        if args.export:
            outputs = cadxmlcfg.batch_outputs(found.drawings, args.export, args.format)
            os.makedirs(args.export, exist_ok=True)
    except (cadxmlcfg.Error, OSError) as error:
        print("%s: %s" % (parser.prog, error), file=sys.stderr)
        return 2
    with open_client(args.scheduler, args.local_workers) as client:
        results = run_drawings(client, args.cfg, list(found.drawings), outputs, args.format)
    if args.findings:
        write_findings(args.findings, results)
    reports = [report for report, _ in results]
    sys.stdout.write(cadxmlcfg.batch_summary(reports))
    return cadxmlcfg.batch_exit_code(reports, errors=found.errors)


if __name__ == "__main__":
    sys.exit(main())
