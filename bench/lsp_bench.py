"""From a change of one file to its diagnostics, through `cadcfg lsp` over its pipes, and the
memory the server holds for a standard beside what `cadcfg check` holds for it.

    /usr/bin/python3 bench/lsp_bench.py --bin build/bench/bin [--records 20000] [--no-faults]
                                         [--repetitions 5] [--files layers,entities] [--quick]

An editor's client, played by this process: it starts `cadcfg lsp`, initializes it with the
standard's folder as the workspace, opens all eleven files (the server then holds every one as
a buffer) and waits until each has its diagnostics. Then, for each file in turn and each
repetition, it changes one character of a key in the middle of the file (an incremental change,
as editors send them: the first character of a key's value in the middle of the file, an
attribute's or a child element's, toggled between its own letter and another, so that every
change is one the check must see)
and measures:

- "own": from writing the didChange to the arrival of the publishDiagnostics of that file with
  the new version (the whole message read off the pipe);
- "all": to the end of every publication that change caused (the changed file and the files
  whose findings its change changed): a request written once the own diagnostics arrived, which
  the server answers only after it has published all of them.

Medians over the repetitions, in milliseconds. The standards: the sample (examples/cfg, copied)
and one written by cadxmlcfg_bench_write_standard (tests/support/StandardGenerator.h) with
RECORDS records a file, with the generator's faults (about 420,000 findings at 20,000 records) or
without them (--no-faults: about 110,000, nearly all entries that name an entity of another
layer, which the generator picks at random). Memory: the server's VmHWM (/proc/PID/status) at
the end, beside the maximum resident set of `cadcfg check` on the same folder, its text output
(wait4's ru_maxrss).

--quick: the sample and a standard of 1,000 records, one change of each file, for run.sh's quick
pass (seconds); its figures mean nothing. Nothing here fails on a figure; the exit code reports
a server that did not answer as expected.
"""

import argparse
import json
import os
import pathlib
import queue
import re
import select
import shutil
import statistics
import string
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
FILES = [
    ("layers", "CADLayerSet.xml"),
    ("entities", "CADEntSet.xml"),
    ("entity-attrs", "CADEntAttrSet.xml"),
    ("layer-entities", "CADLayerToEntSet.xml"),
    ("subjects", "CADEntSubjectSet.xml"),
    ("commands", "CADCmdEntIDMap.xml"),
    ("checks", "CADCheckItemSet.xml"),
    ("logic", "CADLogicSet.xml"),
    ("gis-layers", "GISLayerDef.xml"),
    ("gis-attrs", "GISAttDef.xml"),
    ("cad-to-gis", "CADtoGISDef.xml"),
]
URI_HEAD = re.compile(rb'"params":\{"uri":"([^"]*)"(?:,"version":(-?\d+))?')
URI_TAIL = re.compile(rb'"uri":"([^"]*)"(?:,"version":(-?\d+))?\}\}\s*$')


def uri_of(path):
    return "file://" + "".join(
        c if c in string.ascii_letters + string.digits + "-._~/" else "".join("%%%02X" % b for b in c.encode()) for c in path
    )


class Server:
    """cadcfg lsp over its pipes, as a client sees it."""

    def __init__(self, cadcfg, log):
        self.proc = subprocess.Popen(
            [cadcfg, "lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log, bufsize=0
        )
        self.buffer = bytearray()
        self.next_id = 0
        # Written by a thread of their own: the server may be writing diagnostics while a long
        # buffer goes in, and each side would wait for the other to read.
        self.outgoing = queue.Queue()
        self.writer = threading.Thread(target=self._write, daemon=True)
        self.writer.start()

    def _write(self):
        while True:
            data = self.outgoing.get()
            if data is None:
                return
            try:
                self.proc.stdin.write(data)
            except OSError:
                return

    def send(self, message):
        body = json.dumps(message, ensure_ascii=False).encode()
        self.outgoing.put(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        return self.next_id

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def _fill(self, timeout):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            raise RuntimeError("the server said nothing for %d s" % timeout)
        chunk = os.read(self.proc.stdout.fileno(), 1 << 22)
        if not chunk:
            raise RuntimeError("the server closed its output")
        self.buffer += chunk

    def receive(self, timeout=300):
        """The next message's body, and the time it had been read whole."""
        while True:
            end = self.buffer.find(b"\r\n\r\n")
            if end >= 0:
                header = self.buffer[:end].decode("ascii")
                length = int(re.search(r"Content-Length: *(\d+)", header, re.I).group(1))
                if len(self.buffer) >= end + 4 + length:
                    at = time.perf_counter()
                    body = bytes(self.buffer[end + 4 : end + 4 + length])
                    del self.buffer[: end + 4 + length]
                    return body, at
            self._fill(timeout)

    @staticmethod
    def publication(body):
        """(uri, version or None, diagnostics) of a publishDiagnostics, else None. Read from the
        message's head or tail, where the server writes the uri and the version, without parsing
        all of it."""
        if not body.startswith(b'{"jsonrpc":"2.0","method":"textDocument/publishDiagnostics"'):
            return None
        m = URI_HEAD.search(body[:4096]) or URI_TAIL.search(body[-4096:])
        if not m:
            return None
        version = int(m.group(2)) if m.group(2) is not None else None
        return m.group(1).decode(), version, body.count(b'"code":')

    def until_answer(self, wanted, seen):
        """Reads until the answer to request wanted; each publication on the way goes to seen."""
        while True:
            body, at = self.receive()
            p = self.publication(body)
            if p:
                seen.append((p, at, len(body)))
                continue
            message = json.loads(body)
            if message.get("id") == wanted and "method" not in message:
                return message, at

    def vm(self, key):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
        return 0

    def close(self):
        try:
            wanted = self.request("shutdown", None)
            self.until_answer(wanted, [])
            self.notify("exit", None)
            self.outgoing.put(None)
            self.proc.wait(timeout=60)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()


def check_rss(cadcfg, directory):
    """cadcfg check's maximum resident set on the folder, in kB."""
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen([cadcfg, "--cfg", directory, "check"], stdout=null)
        _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    return usage.ru_maxrss


def decoded(data):
    """The text an editor shows of a file: its bytes in the encoding its declaration names."""
    m = re.match(rb'<\?xml[^>]*encoding="([A-Za-z0-9_-]+)"', data)
    try:
        return data.decode(m.group(1).decode() if m else "utf-8")
    except (LookupError, UnicodeDecodeError):
        return data.decode("utf-8", errors="replace")


def edit_place(text):
    """(line, UTF-16 column, character) of the first character of a key's value in the middle
    record (an attribute value, else a child element's text) that is an ASCII letter or digit."""
    lines = text.split("\n")
    start = len(lines) // 2
    for n in list(range(start, len(lines))) + list(range(start - 1, -1, -1)):
        line = lines[n]
        if line.lstrip().startswith(("<?", "<!")):
            continue
        m = re.search(r'[A-Za-z]="([A-Za-z0-9])', line) or re.search(r"<[A-Za-z]\w*>([A-Za-z0-9])", line)
        if m:
            prefix = line[: m.start(1)]
            return n, len(prefix.encode("utf-16-le")) // 2, m.group(1)
    return None


def measure(cadcfg, directory, names, repetitions, log):
    """Per file: medians of own and all (ms), findings of the file, files published, bytes."""
    server = Server(cadcfg, log)
    rows = []
    try:
        root = uri_of(directory)
        wanted = server.request(
            "initialize",
            {"processId": os.getpid(), "rootUri": root, "workspaceFolders": [{"uri": root, "name": "standard"}],
             "capabilities": {}},
        )
        server.until_answer(wanted, [])
        server.notify("initialized", {})
        texts = {}
        for name, file_name in FILES:
            path = os.path.join(directory, file_name)
            if not os.path.exists(path):
                continue
            with open(path, "rb") as f:
                texts[name] = decoded(f.read())
            server.notify(
                "textDocument/didOpen",
                {"textDocument": {"uri": uri_of(path), "languageId": "xml", "version": 1, "text": texts[name]}},
            )
        # Every open file judged with its version, then the rest of that publication.
        pending = {uri_of(os.path.join(directory, f)) for n, f in FILES if n in texts}
        seen = []
        started = time.perf_counter()
        while pending:
            body, _ = server.receive()
            p = server.publication(body)
            if p and p[1] == 1:
                pending.discard(p[0])
        server.until_answer(server.request("cadcfg/bench", {}), seen)
        opened = time.perf_counter() - started
        versions = {n: 1 for n in texts}
        for name, file_name in FILES:
            if name not in names or name not in texts:
                continue
            path = os.path.join(directory, file_name)
            uri = uri_of(path)
            place = edit_place(texts[name])
            if not place:
                continue
            line, column, original = place
            own, every, published, size, findings = [], [], [], [], 0
            for r in range(repetitions):
                versions[name] += 1
                letter = ("Q" if original != "Q" else "R") if r % 2 == 0 else original
                seen = []
                t0 = time.perf_counter()
                server.notify(
                    "textDocument/didChange",
                    {"textDocument": {"uri": uri, "version": versions[name]},
                     "contentChanges": [{"range": {"start": {"line": line, "character": column},
                                                   "end": {"line": line, "character": column + 1}},
                                         "text": letter}]},
                )
                while True:
                    body, at = server.receive()
                    p = server.publication(body)
                    if not p:
                        continue
                    seen.append((p, at, len(body)))
                    if p[0] == uri and p[1] == versions[name]:
                        own.append(at - t0)
                        findings = p[2]
                        break
                _, done = server.until_answer(server.request("cadcfg/bench", {}), seen)
                every.append(done - t0)
                published.append(len(seen))
                size.append(sum(s for _, _, s in seen))
            # The file as it was, for the next file's changes.
            if repetitions % 2:
                versions[name] += 1
                server.notify(
                    "textDocument/didChange",
                    {"textDocument": {"uri": uri, "version": versions[name]},
                     "contentChanges": [{"range": {"start": {"line": line, "character": column},
                                                   "end": {"line": line, "character": column + 1}},
                                         "text": original}]},
                )
                while True:
                    body, _ = server.receive()
                    p = server.publication(body)
                    if p and p[0] == uri and p[1] == versions[name]:
                        break
                server.until_answer(server.request("cadcfg/bench", {}), [])
            rows.append((name, statistics.median(own) * 1e3, statistics.median(every) * 1e3, findings,
                         statistics.median(published), statistics.median(size)))
        hwm, rss = server.vm("VmHWM"), server.vm("VmRSS")
    finally:
        server.close()
    return rows, opened, hwm, rss


def run(args, label, directory, log):
    cadcfg = args.cadcfg or os.path.join(args.bin, "cadcfg")
    names = args.files.split(",") if args.files else [n for n, _ in FILES]
    rows, opened, hwm, rss = measure(cadcfg, directory, names, args.repetitions, log)
    check = check_rss(cadcfg, directory)
    print("== %s: %s" % (label, directory))
    print("opened all eleven files and had their diagnostics in %.2f s" % opened)
    print("%-15s %10s %10s %9s %9s %10s" % ("file changed", "own ms", "all ms", "findings", "files", "MB sent"))
    for name, own, every, findings, files, size in rows:
        print("%-15s %10.1f %10.1f %9d %9d %10.2f" % (name, own, every, findings, files, size / 1e6))
    print("memory: server VmHWM %d MB (VmRSS %d MB at the end), cadcfg check max RSS %d MB: %.2fx"
          % (hwm // 1024, rss // 1024, check // 1024, hwm / check if check else 0))
    worst = max((every for _, _, every, _, _, _ in rows), default=0)
    return {"label": label, "rows": rows, "worst": worst, "hwm": hwm, "check": check}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=str(ROOT / "build" / "bench" / "bin"),
                        help="the directory of cadcfg and cadxmlcfg_bench_write_standard")
    parser.add_argument("--cadcfg", default="",
                        help="the cadcfg to serve (that of --bin); a quick pass may take any build's")
    parser.add_argument("--records", type=int, default=20000)
    parser.add_argument("--no-faults", action="store_true", help="a generated standard without faults")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--files", default="", help="the files to change, by short name (all)")
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    if args.quick:
        args.records, args.repetitions = 1000, 1
    work = tempfile.mkdtemp(prefix="cadcfg-lsp-bench-")
    try:
        with open(os.path.join(work, "server.log"), "wb") as log:
            sample = os.path.join(work, "sample")
            shutil.copytree(ROOT / "examples" / "cfg", sample)
            results = [run(args, "sample standard", sample, log)]
            generated = os.path.join(work, "generated")
            command = [os.path.join(args.bin, "cadxmlcfg_bench_write_standard"), generated, str(args.records)]
            if args.no_faults:
                command.append("--no-faults")
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            label = "%d records a file%s" % (args.records, ", no faults" if args.no_faults else "")
            results.append(run(args, label, generated, log))
        print()
        for r, limit in zip(results, (50, 500)):
            print("target: %s, every change to all its diagnostics at most %d ms: worst %.1f ms (%s)"
                  % (r["label"], limit, r["worst"], "met" if r["worst"] <= limit else "missed"))
        r = results[1]
        print("target: %s, server memory at most 2x cadcfg check's: %.2fx (%s)"
              % (r["label"], r["hwm"] / r["check"], "met" if r["hwm"] <= 2 * r["check"] else "missed"))
        if args.quick:
            print("(quick pass: the figures mean nothing)")
    except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
        print("lsp_bench.py: %s (the server's log: %s)" % (e, os.path.join(work, "server.log")), file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
