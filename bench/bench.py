#!/usr/bin/env python3
"""Measures the converter on generated applications (run by bench/run.sh, `make bench`).

For a full-size and a half-size application it prints the converter's wall time as a multiple
of the time that `cat` of the same sources piped to `wc -l` takes, the time of each phase (taken
from the moments at which the converter's progress lines arrive on its console), the peak
resident memory as a multiple of the size of the sources, and the half/full cost ratio.

Usage: bench.py TARVX WORKDIR [--modules N] [--runs R] [--base-runs B] [--timeout S]
"""

import argparse
import bisect
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "gen.py")

# Progress texts that open each phase, in the order they appear on the console.
MARKS = [("calls", b"Making call lists"), ("resolve", b"Resolving variables"), ("pass2", b"Writing Module")]
TIME_BIN = "/usr/bin/time"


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
    return "     n/a" if t is None else "%7.3fs" % t


def measure(tarvx, path, runs, base_runs, timeout, label, marks_lib):
    names, size = sources(path)
    # The reading cost is the best of runs taken before and after the converter's, so that a
    # busy moment of the machine weighs on neither side alone.
    base = time_reading(path, base_runs)
    best = None
    results = []
    # The timed runs go without the marks library (its look at every console write is not the
    # converter's cost); one more run with it gives the phases.
    for _ in range(runs):
        r = run_converter(tarvx, path, timeout, None)
        results.append(r)
        if r["status"] != 0 or r["timed_out"]:
            break
        if best is None or r["wall"] < best["wall"]:
            best = r
    timed = best
    if best is not None and marks_lib and len(results) == runs:
        r = run_converter(tarvx, path, timeout, marks_lib)
        if r["status"] != 0 or r["timed_out"]:
            results.append(r)
        else:
            timed = r
    base = min(base, time_reading(path, base_runs))
    print("\n== %s: %s (%d modules, %.1f MB of source)" % (label, path, len(names), size / 1e6))
    print("   cat src/*.PRG | wc -l       : %7.3fs (best of %d)" % (base, 2 * base_runs))
    bad = [r for r in results if r["status"] != 0 or r["timed_out"]]
    if bad:
        r = bad[0]
        if r["timed_out"]:
            print("   converter TIMED OUT after %.0fs (killed)" % timeout)
        else:
            print("   converter exited with status %d after %.3fs %s" % (r["status"], r["wall"], r["how"]))
        print("   phases reached: %s" % (", ".join(n for n, _ in MARKS if n in r["marks"]) or "none"))
        print("   last console lines:")
        for line in r["console_tail"]:
            print("     | " + line)
        print("   last lines of stderr:")
        for line in r["stderr_tail"] or ["(empty)"]:
            print("     | " + line)
        return {"ok": False, "base": base, "size": size}
    print("   tarvx -p                    : %7.3fs (best of %d)  = %5.1fx reading   [target <= 10x]"
          % (best["wall"], runs, best["wall"] / base))
    if timed["precise"]:
        print("   phases (one more run, %.3fs; marks taken when the converter writes its progress texts):"
              % timed["wall"])
    else:
        print("   phases (marks taken on arrival; late by up to one console buffer):")
    ph = phases(timed)
    for name in ["read+pass1"] + [n for n, _ in MARKS]:
        t = ph[name]
        share = "" if t is None else "  (%4.1f%%, %5.1fx reading)" % (100 * t / timed["wall"], t / base)
        print("     %-26s: %s%s" % (name, fmt_t(t), share))
    print("   peak RSS                    : %7.1f MB = %5.2fx sources   [target <= 2x]"
          % (best["rss"] / 1e6, best["rss"] / size))
    print("   console output              : %7.1f MB" % (best["console_bytes"] / 1e6))
    if best["totals"]:
        t = best["totals"]
        print("   totals: modules %s, functions %s, vars %s, data space %s bytes"
              % (t.get("No of Modules"), t.get("No of Functions/Procedures"), t.get("No of vars"),
                 t.get("Total data space")))
    return {"ok": True, "base": base, "size": size, "wall": best["wall"], "rss": best["rss"]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarvx")
    ap.add_argument("workdir")
    ap.add_argument("--modules", type=int, default=999)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--base-runs", type=int, default=5)
    ap.add_argument("--timeout", type=float, default=600)
    ap.add_argument("--marks-lib", help="preloadable library built from bench/marks.c")
    a = ap.parse_args()
    tarvx = os.path.abspath(a.tarvx)
    if not os.access(tarvx, os.X_OK):
        sys.exit("bench: converter %s not found (run make build)" % tarvx)
    half_n = (a.modules + 1) // 2
    full = os.path.join(os.path.abspath(a.workdir), "app%d" % a.modules)
    half = os.path.join(os.path.abspath(a.workdir), "app%d" % half_n)
    for path, n in ((full, a.modules), (half, half_n)):
        t0 = time.monotonic()
        if ensure_app(path, n):
            print("generated %s in %.1fs" % (path, time.monotonic() - t0))
    if a.marks_lib and not os.path.exists(a.marks_lib):
        a.marks_lib = None
    print("converter: %s" % tarvx)
    rf = measure(tarvx, full, a.runs, a.base_runs, a.timeout, "full size", a.marks_lib)
    rh = measure(tarvx, half, a.runs, a.base_runs, a.timeout, "half size", a.marks_lib)
    print("\n== scaling")
    if rf["ok"] and rh["ok"]:
        print("   half/full converter time    : %5.2f   [target about 0.5]" % (rh["wall"] / rf["wall"]))
        print("   half/full reading time      : %5.2f" % (rh["base"] / rf["base"]))
        print("   half/full source size       : %5.2f" % (rh["size"] / rf["size"]))
        print("   half/full peak RSS          : %5.2f" % (rh["rss"] / rf["rss"]))
    else:
        print("   n/a (a conversion failed)")


if __name__ == "__main__":
    main()
