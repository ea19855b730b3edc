#!/usr/bin/env python3
"""Measures the converter on generated applications (run by bench/run.sh, `make bench`).

For a full-size and a half-size application, and for each configuration of CONFIGS (the
default settings, and a second TARVX.CFG over the same sources and databases), it prints side by
side the converter's wall time as a multiple of the time that `cat` of the same sources piped to
`wc -l` takes, the time of each phase, the peak resident memory as a multiple of the size of the
sources, and the half/full cost ratio.

With --base OTHER_TARVX a second converter is measured in the same run, its runs alternating with
those of TARVX, so that the load of the machine weighs on both alike; each configuration then
shows both and the ratio current/base.

Usage: bench.py TARVX WORKDIR [--base OTHER_TARVX] [--modules N] [--runs R] [--base-runs B]
                [--timeout S] [--marks-lib LIB]
"""

import argparse
import bisect
import hashlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "gen.py")

# Progress texts that open each phase, in the order they appear on the console.
MARKS = [("calls", b"Making call lists"), ("resolve", b"Resolving variables"), ("pass2", b"Writing Module")]
TIME_BIN = "/usr/bin/time"

# The configurations measured, each a name and the settings added to the generated TARVX.CFG.
# The first is the application's own configuration; each other one runs in a directory of its
# own inside the application (its TARVX.CFG, report and output there) over the shared sources.
CONFIGS = [
    ("default", []),
    ("alt", ["KEYCASE=UPPER", "IMPLICITLOCALS=YES", "FORCEALIAS=YES", "FLAGMACROS=YES",
             "TABWIDTH=3"]),
]


def generator_stamp(modules):
    with open(GEN, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest() + " modules=%d\n" % modules


def ensure_app(path, modules):
    """Generates the application once; regenerates it when the generator has changed."""
    stamp_file = os.path.join(path, ".generated")
    stamp = generator_stamp(modules)
    try:
        with open(stamp_file) as f:
            if f.read() == stamp:
                return False
    except OSError:
        pass
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    subprocess.run([sys.executable, GEN, path, "--modules", str(modules)], check=True,
                   stdout=subprocess.DEVNULL)
    with open(stamp_file, "w") as f:
        f.write(stamp)
    return True


def sources(path):
    src = os.path.join(path, "src")
    names = sorted(n for n in os.listdir(src) if n.lower().endswith(".prg"))
    size = sum(os.path.getsize(os.path.join(src, n)) for n in names)
    return names, size


def time_reading(path, runs):
    """Best wall time of `cat src/*.PRG | wc -l`, the cost of just reading the sources."""
    best = None
    for _ in range(runs):
        t0 = time.monotonic()
        subprocess.run("cat src/*.PRG | wc -l", shell=True, cwd=path, check=True,
                       stdout=subprocess.DEVNULL, executable="/bin/bash")
        t = time.monotonic() - t0
        best = t if best is None or t < best else best
    return best


def run_converter(tarvx, path, timeout, marks_lib=None):
    """One conversion with -p. Returns a dict: status, wall, phase marks, peak RSS (bytes), totals.

    A phase starts when the converter writes its progress text. With the preloaded library of
    bench/marks.c the marks are taken inside the converter at that moment. Without it they are the
    arrival times on the pipe of the line end in front of each progress text; the converter
    buffers its console in blocks, so these are late by up to one buffer of output.
    """
    out_dir = os.path.join(path, "out")
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    for rep in os.listdir(path):
        if rep.upper().startswith("TARVX.RE"):
            os.remove(os.path.join(path, rep))
    err_path = os.path.join(path, ".stderr")
    rss_path = os.path.join(path, ".rss")
    use_time = os.access(TIME_BIN, os.X_OK)
    cmd = [tarvx, "-p"]
    env = dict(os.environ)
    marks_path = os.path.join(path, ".marks")
    if marks_lib:
        if os.path.exists(marks_path):
            os.remove(marks_path)
        env["LD_PRELOAD"] = marks_lib
        env["TARVX_BENCH_MARKS"] = marks_path
    if use_time:
        cmd = [TIME_BIN, "-v", "-o", rss_path] + cmd
    marks = {}
    tail = b""
    total_out = 0
    chunk_starts = []  # offset of each chunk's first byte
    chunk_times = []
    last_chunk = b""
    with open(err_path, "wb") as err:
        t0 = time.monotonic()
        proc = subprocess.Popen(cmd, cwd=path, stdout=subprocess.PIPE, stderr=err, bufsize=0,
                                env=env)
        fd = proc.stdout.fileno()
        timed_out = False
        while True:
            if time.monotonic() - t0 > timeout:
                timed_out = True
                proc.kill()
                break
            chunk = os.read(fd, 1 << 20)
            now = time.monotonic()
            if not chunk:
                break
            chunk_starts.append(total_out)
            chunk_times.append(now)
            window = tail + chunk
            window_start = total_out - len(tail)
            total_out += len(chunk)
            for name, text in MARKS:
                if name not in marks:
                    at = window.find(text)
                    if at >= 0:
                        before = max(window_start + at - 1, 0)
                        marks[name] = chunk_times[bisect.bisect_right(chunk_starts, before) - 1]
            tail = window[-64:]
            last_chunk = (last_chunk + chunk)[-4096:]
        _, status, ru = os.wait4(proc.pid, 0)
        t_end = time.monotonic()
        proc.returncode = os.waitstatus_to_exitcode(status)
    res = {"status": proc.returncode, "wall": t_end - t0, "t0": t0, "end": t_end, "marks": marks,
           "timed_out": timed_out, "console_bytes": total_out, "precise": False}
    if marks_lib:
        try:
            with open(marks_path) as f:
                inner = {n: float(t) for n, t in (line.split() for line in f if line.strip())}
            if set(inner) >= set(marks):
                res["marks"], res["precise"] = inner, True
        except (OSError, ValueError):
            pass
    rss = None
    res["how"] = ""
    if use_time:
        try:
            with open(rss_path) as f:
                report = f.read()
            m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)
            if m:
                rss = int(m.group(1)) * 1024
            # /usr/bin/time names a signal or a non-zero status on its first line.
            if report.startswith("Command "):
                res["how"] = report.splitlines()[0]
        except OSError:
            pass
    if rss is None:
        rss = ru.ru_maxrss * 1024  # kilobytes on Linux
    res["rss"] = rss
    text = last_chunk.decode("latin-1")
    res["totals"] = {k: int(v) for k, v in re.findall(
        r"(No of Modules|No of Functions/Procedures|No of vars|Total data space) = (\d+)", text)}
    with open(err_path, "rb") as f:
        res["stderr_tail"] = f.read().decode("latin-1").strip().splitlines()[-8:]
    res["console_tail"] = text.strip().splitlines()[-5:]
    return res


def phases(res):
    """Phase durations from the console marks; None for a phase whose start never showed."""
    m = res["marks"]
    order = [("read+pass1", res["t0"])] + [(n, m.get(n)) for n, _ in MARKS]
    out = {}
    for i, (name, start) in enumerate(order):
        if start is None:
            out[name] = None
            continue
        nxt = next((t for _, t in order[i + 1:] if t is not None), res["end"])
        out[name] = nxt - start
    return out


def fmt_t(t):
    return "n/a" if t is None else "%.3fs" % t


def config_dirs(app):
    """The run directory of each configuration of CONFIGS; writes the TARVX.CFG of the others."""
    dirs = []
    for name, settings in CONFIGS:
        if not settings:
            dirs.append(app)
            continue
        run_dir = os.path.join(app, "cfg-" + name)
        os.makedirs(run_dir, exist_ok=True)
        with open(os.path.join(run_dir, "TARVX.CFG"), "w", newline="\r\n") as f:
            f.write("# Benchmark configuration %s over the sources of %s\n" % (name, app))
            f.write("SOURCEDIR=../src\nDATABASEDIR=../db\nTARGETDIR=out\nMAINMODULE=MAIN\n")
            f.write("".join(line + "\n" for line in settings))
        dirs.append(run_dir)
    return dirs


def failed(r):
    return r["status"] != 0 or r["timed_out"]


def print_failure(label, r, timeout):
    if r["timed_out"]:
        print("   %s: converter TIMED OUT after %.0fs (killed)" % (label, timeout))
    else:
        print("   %s: converter exited with status %d after %.3fs %s"
              % (label, r["status"], r["wall"], r["how"]))
    print("   phases reached: %s" % (", ".join(n for n, _ in MARKS if n in r["marks"]) or "none"))
    print("   last console lines:")
    for line in r["console_tail"]:
        print("     | " + line)
    print("   last lines of stderr:")
    for line in r["stderr_tail"] or ["(empty)"]:
        print("     | " + line)


def measure(binaries, app, runs, base_runs, timeout, label, marks_lib):
    """Runs every binary (a list of (name, path)) in every configuration, RUNS times each.

    The runs interleave: in each round every configuration is run by every binary, the order of
    the binaries turned by one each round, so that a busy moment of the machine weighs on each
    of them alike. Prints the table; returns the reading cost, the size of the sources, and the
    best run ("best") and the failed run ("bad") of each (binary, configuration) by index."""
    names, size = sources(app)
    dirs = config_dirs(app)
    # The reading cost is the best of runs taken before and after the converter's, so that a
    # busy moment of the machine weighs on neither side alone.
    base = time_reading(app, base_runs)
    pairs = [(b, c) for c in range(len(CONFIGS)) for b in range(len(binaries))]
    best, bad = {}, {}
    walls = {p: [] for p in pairs}  # each round's wall time, for the paired ratios
    # The timed runs go without the marks library (its look at every console write is not the
    # converter's cost); one more run with it gives the phases.
    for i in range(runs):
        for c in range(len(CONFIGS)):
            for k in range(len(binaries)):
                b = (k + i) % len(binaries)
                if (b, c) in bad:
                    continue
                r = run_converter(binaries[b][1], dirs[c], timeout, None)
                if failed(r):
                    bad[(b, c)] = r
                    continue
                walls[(b, c)].append(r["wall"])
                if (b, c) not in best or r["wall"] < best[(b, c)]["wall"]:
                    best[(b, c)] = r
    timed = {}
    for b, c in pairs:
        if (b, c) in bad:
            continue
        timed[(b, c)] = best[(b, c)]
        if marks_lib:
            r = run_converter(binaries[b][1], dirs[c], timeout, marks_lib)
            if failed(r):
                bad[(b, c)] = r
            else:
                timed[(b, c)] = r
    base = min(base, time_reading(app, base_runs))

    print("\n== %s: %s (%d modules, %.1f MB of source)" % (label, app, len(names), size / 1e6))
    print("   reading (cat src/*.PRG | wc -l): %s (best of %d)" % (fmt_t(base), 2 * base_runs))
    for (b, c), r in sorted(bad.items()):
        print_failure("%s, config %s" % (binaries[b][0], CONFIGS[c][0]), r, timeout)
    width = 28
    head = "".join("%-*s" % (width, "config " + n) for n, _ in CONFIGS)
    print(("   %-24s  %s" % ("", head)).rstrip())

    def row(text, cells, note=""):
        print(("   %-24s  %s%s" % (text, "".join("%-*s" % (width, x) for x in cells), note)).rstrip())

    for b, (bname, _) in enumerate(binaries):
        tag = "" if len(binaries) == 1 else " (%s)" % bname
        ok = [(b, c) in best and (b, c) not in bad for c in range(len(CONFIGS))]
        row("tarvx -p" + tag,
            ["%s = %5.1fx reading" % (fmt_t(best[(b, c)]["wall"]), best[(b, c)]["wall"] / base)
             if ok[c] else "failed" for c in range(len(CONFIGS))],
            "  [target <= 10x, best of %d]" % runs)
        precise = all(timed[(b, c)]["precise"] for c in range(len(CONFIGS)) if ok[c])
        row("  phases" + ("" if precise else " (on arrival)"),
            ["(one more run, %s)" % fmt_t(timed[(b, c)]["wall"]) if precise and ok[c] else ""
             for c in range(len(CONFIGS))])
        for name in ["read+pass1"] + [n for n, _ in MARKS]:
            cells = []
            for c in range(len(CONFIGS)):
                t = phases(timed[(b, c)])[name] if ok[c] else None
                cells.append("n/a" if t is None else "%s %4.1f%% %5.1fx"
                             % (fmt_t(t), 100 * t / timed[(b, c)]["wall"], t / base))
            row("    " + name, cells)
        row("  peak RSS",
            ["%.1f MB = %4.2fx sources" % (best[(b, c)]["rss"] / 1e6, best[(b, c)]["rss"] / size)
             if ok[c] else "" for c in range(len(CONFIGS))], "  [target <= 2x]")
        row("  console output",
            ["%.1f MB" % (best[(b, c)]["console_bytes"] / 1e6) if ok[c] else ""
             for c in range(len(CONFIGS))])
        row("  functions, vars",
            ["%s, %s" % (best[(b, c)]["totals"].get("No of Functions/Procedures"),
                         best[(b, c)]["totals"].get("No of vars")) if ok[c] else ""
             for c in range(len(CONFIGS))])
    if len(binaries) == 2:
        both = [all((b, c) in best and (b, c) not in bad for b in (0, 1))
                for c in range(len(CONFIGS))]
        row("%s/%s time" % (binaries[0][0], binaries[1][0]),
            ["%5.3f" % (best[(0, c)]["wall"] / best[(1, c)]["wall"]) if both[c] else "n/a"
             for c in range(len(CONFIGS))], "  [no slower: <= 1 within the noise]")
        # The two runs of one round met the same load of the machine: the median of their
        # ratios is steadier than the ratio of the best runs when the load changes.
        row("  median of rounds",
            ["%5.3f" % statistics.median(x / y for x, y in zip(walls[(0, c)], walls[(1, c)]))
             if both[c] else "n/a" for c in range(len(CONFIGS))])
        row("%s/%s peak RSS" % (binaries[0][0], binaries[1][0]),
            ["%5.3f" % (best[(0, c)]["rss"] / best[(1, c)]["rss"]) if both[c] else "n/a"
             for c in range(len(CONFIGS))])
    return {"base": base, "size": size, "best": best, "bad": bad}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarvx")
    ap.add_argument("workdir")
    ap.add_argument("--base", metavar="OTHER_TARVX",
                    help="a second converter measured in the same run, for example the build of "
                         "the commit a change starts from")
    ap.add_argument("--modules", type=int, default=999)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--base-runs", type=int, default=5)
    ap.add_argument("--timeout", type=float, default=600)
    ap.add_argument("--marks-lib", help="preloadable library built from bench/marks.c")
    a = ap.parse_args()
    binaries = [("current", os.path.abspath(a.tarvx))]
    if a.base:
        binaries.append(("base", os.path.abspath(a.base)))
    for _, path in binaries:
        if not os.access(path, os.X_OK):
            sys.exit("bench: converter %s not found (run make build)" % path)
    half_n = (a.modules + 1) // 2
    full = os.path.join(os.path.abspath(a.workdir), "app%d" % a.modules)
    half = os.path.join(os.path.abspath(a.workdir), "app%d" % half_n)
    for path, n in ((full, a.modules), (half, half_n)):
        t0 = time.monotonic()
        if ensure_app(path, n):
            print("generated %s in %.1fs" % (path, time.monotonic() - t0))
    if a.marks_lib and not os.path.exists(a.marks_lib):
        a.marks_lib = None
    for name, path in binaries:
        print("converter %-8s: %s" % (name, path))
    for name, settings in CONFIGS:
        print("config %-8s   : %s" % (name, " ".join(settings) or "the settings' defaults"))
    rf = measure(binaries, full, a.runs, a.base_runs, a.timeout, "full size", a.marks_lib)
    rh = measure(binaries, half, a.runs, a.base_runs, a.timeout, "half size", a.marks_lib)
    print("\n== scaling (%s)" % binaries[0][0])
    print("   half/full reading time    : %5.2f" % (rh["base"] / rf["base"]))
    print("   half/full source size     : %5.2f" % (rh["size"] / rf["size"]))
    for c, (name, _) in enumerate(CONFIGS):
        f, h = rf["best"].get((0, c)), rh["best"].get((0, c))
        if f is None or h is None or (0, c) in rf["bad"] or (0, c) in rh["bad"]:
            print("   config %-8s: n/a (a conversion failed)" % name)
            continue
        print("   config %-8s: half/full converter time %5.2f [target about 0.5], peak RSS %5.2f"
              % (name, h["wall"] / f["wall"], h["rss"] / f["rss"]))
    if rf["bad"] or rh["bad"]:
        sys.exit(1)


if __name__ == "__main__":
    main()
