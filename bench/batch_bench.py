#!/usr/bin/python3
"""Many drawings at once, and a drawing's page, measured through `cadcfg`.

    batch_bench.py [--cadcfg PATH] [--cfg DIR] [--rounds N] [--quick] [--page-only]

The batch: a drawing of 20,000 entities written by examples/drawings/make_sheet.py and 32
copies of it in one folder; `cadcfg drawing check FOLDER -j N --format json > /dev/null` for
N = 1, 2, 4, 8, ... and the number of cores this process may use, each pinned with
`taskset -c` to the first N of those cores, so that -j N runs on N cores. The values of N take
turns within each round; each keeps its best wall time. Prints the drawings a second and the
speed-up against -j 1 for each N, judged against 0.7 x N, beside what whole drawings allow
(32 / ceil(32 / N) drawings at a time), what the machine allows (N processes of a loop that
only computes, one on each of the N cores, against one), and the processor time a drawing
took (user and system).

The page: two drawings of 100,000 entities, the sheet repeated (every entity clean) and the
same with every other sheet uncoded (make_sheet.py --uncoded: a finding on about 38 in 100
entities); for each, `cadcfg drawing check DRAWING > /dev/null` and `cadcfg drawing report
DRAWING -o PAGE.html`, taking turns, two rounds more than the batch, each its best wall time;
judged on each: the report at most 1.5x the check's time, the page at most 3x the size of the
DXF. --page-only: only these.

    --quick   2,000 entities, 4 copies, -j 1 and -j 2, one round: a check that it runs and
              that the batch checks every copy. Timings mean nothing.

The exit code reports a command that failed, never a target that was missed.
"""

import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def fail(message):
    print("batch_bench.py: " + message, file=sys.stderr)
    sys.exit(1)


def load():
    return " ".join("%.2f" % x for x in os.getloadavg())


def cpu_of_children():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def run(command):
    """Runs a command of the tool: its wall time and the processor time it used (user and
    system), in seconds. Exit 0 and 1 mean it ran."""
    cpu = cpu_of_children()
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode not in (0, 1):
        fail("%s exited with %d:\n%s" % (" ".join(command), done.returncode,
                                         done.stderr.decode(errors="replace")))
    return seconds, cpu_of_children() - cpu


def make_sheet(folder, size, uncoded=False):
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "examples/drawings/make_sheet.py"),
                    folder, "--size", str(size)] + (["--uncoded"] if uncoded else []),
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, "%s-%d.dxf" % ("uncoded" if uncoded else "sheet", size))


# A loop that only computes, in a process of its own on each core: what N cores give this
# machine at the time (its clock falls as more cores work, and it is shared), beside the batch.
SPIN = "x = 0\nfor i in range(%d): x += i"


def spin_loops(cores, millions):
    start = time.perf_counter()
    loops = [subprocess.Popen(["taskset", "-c", str(c), "/usr/bin/python3", "-c",
                               SPIN % (millions * 1000000)]) for c in cores]
    for loop in loops:
        if loop.wait() != 0:
            fail("the loop on a core exited with %d" % loop.returncode)
    return time.perf_counter() - start


def job_counts(cores):
    counts, n = [], 1
    while n < cores:
        counts.append(n)
        n *= 2
    return counts + [cores]


def drawings_reported(out):
    """The drawings a batch's JSON names: one list of an object a drawing, or the objects one
    after another (one a line or not)."""
    text, decoder, values, at = out.decode(), json.JSONDecoder(), [], 0
    while True:
        while at < len(text) and text[at].isspace():
            at += 1
        if at == len(text):
            break
        value, at = decoder.raw_decode(text, at)
        values.append(value)
    return len(values[0]) if len(values) == 1 and isinstance(values[0], list) else len(values)


def batch(args, tool, work, cores):
    size, copies = (2000, 4) if args.quick else (20000, 32)
    source = make_sheet(work, size)
    folder = os.path.join(work, "batch")
    os.mkdir(folder)
    for i in range(copies):
        shutil.copyfile(source, os.path.join(folder, "copy-%02d.dxf" % i))
    counts = [1, 2][:len(cores)] if args.quick else job_counts(len(cores))

    def command(n):
        pinned = ",".join(str(c) for c in cores[:n])
        return ["taskset", "-c", pinned, tool, "--cfg", args.cfg, "drawing", "check", folder,
                "-j", str(n), "--format", "json"]

    # That the batch checks every copy, once, before anything is timed.
    done = subprocess.run(command(counts[-1]), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode not in (0, 1):
        fail("%s exited with %d:\n%s" % (" ".join(command(counts[-1])), done.returncode,
                                         done.stderr.decode(errors="replace")))
    reported = drawings_reported(done.stdout)
    if reported != copies:
        fail("the batch's JSON names %d drawings, not the %d copies" % (reported, copies))

    print("== batch: %d copies of a drawing of %d entities (%.1f MB), %d rounds"
          % (copies, size, os.path.getsize(source) / 1e6, args.rounds))
    print("cores used: %s (the first N for -j N); load before: %s" % (
        ",".join(str(c) for c in cores[:counts[-1]]), load()))
    best, cpu, spin = {}, {}, {}
    for r in range(args.rounds):
        for n in counts:
            seconds, used = run(command(n))
            if seconds < best.get(n, seconds + 1):
                best[n], cpu[n] = seconds, used
            seconds = spin_loops(cores[:n], 1 if args.quick else 10)
            spin[n] = min(spin.get(n, seconds), seconds)
        print("  round %d done, load %s" % (r + 1, load()))
    print()
    print("| -j N (cores) | best s | drawings/s | speed-up | 0.7 x N | met | whole drawings allow "
          "| the machine allows | CPU s a drawing |")
    print("|---|---|---|---|---|---|---|---|---|")
    met = True
    for n in counts:
        speedup = best[1] / best[n]
        ok = speedup >= 0.7 * n
        met = met and ok
        # A drawing runs on one thread: with N threads the batch takes ceil(copies / N) turns.
        whole = copies / -(-copies // n)
        print("| %d | %.2f | %.2f | %.2fx | %.1fx | %s | %.2fx | %.2fx | %.3f |" % (
            n, best[n], copies / best[n], speedup, 0.7 * n, "yes" if ok else "NO", whole,
            n * spin[1] / spin[n], cpu[n] / copies))
    print()
    return met


def page(args, tool, work):
    """Both drawings' pages: the sheet repeated (every entity clean) and the same with every
    other sheet uncoded (a finding on about 38 in 100 entities, each marked on the plan and a
    row of the table)."""
    size = 2000 if args.quick else 100000
    # A drawing's run is short and this machine's clock moves by a third from run to run: two
    # rounds more than the batch's.
    rounds = args.rounds if args.quick else args.rounds + 2
    drawings = {"sheet": make_sheet(work, size), "uncoded": make_sheet(work, size, True)}
    html = os.path.join(work, "page.html")
    print("== page: drawings of %d entities, %d rounds; load before: %s"
          % (size, rounds, load()))
    best, written = {}, {}
    for r in range(rounds):
        for name, drawing in drawings.items():
            check = [tool, "--cfg", args.cfg, "drawing", "check", drawing]
            report = [tool, "--cfg", args.cfg, "drawing", "report", drawing, "-o", html]
            for command, key in ((check, "check-" + name), (report, "report-" + name)):
                if os.path.exists(html):
                    os.remove(html)
                seconds, _ = run(command)
                best[key] = min(best.get(key, seconds), seconds)
            if not os.path.isfile(html):
                fail("drawing report wrote no %s" % html)
            written[name] = os.path.getsize(html)
        print("  round %d done, load %s" % (r + 1, load()))
    print()
    print("| drawing | DXF MB | check s | report s | report / check (at most 1.5x) | page MB "
          "| page / DXF (at most 3x) |")
    print("|---|---|---|---|---|---|---|")
    met = True
    for name, drawing in drawings.items():
        dxf = os.path.getsize(drawing)
        check, report = best["check-" + name], best["report-" + name]
        time_ratio, size_ratio = report / check, written[name] / dxf
        met = met and time_ratio <= 1.5 and size_ratio <= 3
        print("| %s | %.1f | %.2f | %.2f | %.2fx, %s | %.1f | %.2fx, %s |" % (
            name, dxf / 1e6, check, report, time_ratio, "met" if time_ratio <= 1.5 else "MISSED",
            written[name] / 1e6, size_ratio, "met" if size_ratio <= 3 else "MISSED"))
    print()
    return met


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cadcfg", default=os.path.join(ROOT, "build/bench/bin/cadcfg"))
    parser.add_argument("--cfg", default=os.path.join(ROOT, "examples/cfg"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--page-only", action="store_true", help="only the page's figures")
    args = parser.parse_args()
    if args.quick:
        args.rounds = 1
    tool = os.path.abspath(args.cadcfg)
    if not os.access(tool, os.X_OK):
        fail("no %s; build cadcfg, or name one with --cadcfg PATH" % tool)
    if shutil.which("taskset") is None:
        fail("no taskset (util-linux)")
    cores = sorted(os.sched_getaffinity(0))
    work = tempfile.mkdtemp(prefix="batch-bench-")
    try:
        met = page(args, tool, work) if args.page_only else batch(args, tool, work, cores)
        if not args.page_only:
            met = page(args, tool, work) and met
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("targets: %s%s" % ("all met" if met else "some MISSED",
                             " (--quick: timings mean nothing)" if args.quick else ""))


if __name__ == "__main__":
    main()
