#!/usr/bin/env python3
"""Differential test: a converted program must print what the original printed.

For every seed the driver generates an application (gen.py), checks that each module
compiles in S87 mode (`harbour -s -n2`), builds and runs the original, converts it with
`tarvx -p`, builds the converted modules (`-n`, so that a statement left outside a routine
does not compile) and runs them, and compares the two outputs byte for byte, the exit
status too. MAIN comes first in both builds, so that it is the starting routine.

A seed fails when the conversion fails, when the converted modules do not build, or when
the outputs differ; it is then listed with its sources' path and the difference, and its
folder is kept. A seed whose original does not compile or does not run cleanly is a fault
of the generator and fails as well. A difference is accepted only when it comes from a
limit the converter reports (ACCEPTED_LIMITS below).

  driver.py --tarvx PATH [--seeds A-B | --count N] [--jobs J] [--make-test] [--off F,...]
  driver.py --tarvx PATH --seed S --shrink    leaves out every feature the failure does not need

The compiler is taken from the directory TARVX_HARBOUR (harbour and hbmk2), else from
the PATH; without one the driver exits 77 (skipped) and says why.
"""

import argparse
import concurrent.futures
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import gen  # noqa: E402

SKIP = 77
RUN_TIMEOUT = 10

# Features left out of the fixed set that `make test` runs, each for a fault of the
# converter that it meets (the shortest program that shows the fault is in the reason).
# An entry goes when its fault is mended; the aim is an empty table.
MAKE_TEST_OFF = {}

# Report lines that mark a difference as a limit of the conversion rather than a fault:
# the line's comment, or the head of a line that begins with ">" (">DO WITH COVER", whose
# comment column holds the variable) -> the features whose statements it explains. A
# difference is accepted only when it begins at such a statement (the outputs part on the
# line that names the statement's kind and place, or on the next; for a statement followed
# by its "done" line, anywhere up to the line after that) and the report holds such a line
# naming the statement's module and line.
ACCEPTED_LIMITS = {
    # A macro cannot see LOCAL and STATIC variables; FLAGMACROS=YES reports it.
    "Ignored macro": ("macro_vars",),
    # A macro whose text the conversion cannot see, in a routine that sees converted variables.
    "Macro may name LOCAL": ("macro_vars",),
    # A variable of another module passed by reference goes through a cover local: what
    # the called routines assign to the variable itself is overwritten by the hand-back.
    ">DO WITH COVER": ("dowith_public", "dowith_inherited"),
}


def find_compiler():
    """(harbour, hbmk2) paths, or None with the reason."""
    d = os.environ.get("TARVX_HARBOUR")
    if d:
        h, m = os.path.join(d, "harbour"), os.path.join(d, "hbmk2")
        if os.access(h, os.X_OK) and os.access(m, os.X_OK):
            return (h, m), None
        return None, "TARVX_HARBOUR=%s holds no harbour and hbmk2" % d
    h, m = shutil.which("harbour"), shutil.which("hbmk2")
    if h and m:
        return (h, m), None
    return None, "no harbour and hbmk2 on the PATH (set TARVX_HARBOUR to their directory)"


def can_build(hbmk2, work):
    """None when hbmk2 builds and runs a one-line program in work, else what it said."""
    folder = os.path.join(work, "hello")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "HELLO.PRG"), "w") as f:
        f.write('? "hello"\n')
    rc, out = run([hbmk2, "-gtcgi", "-q0", "-ohello", "HELLO.PRG"], folder)
    if rc == 0:
        rc, out = run(["./hello"], folder, RUN_TIMEOUT)
    shutil.rmtree(folder, ignore_errors=True)
    return None if rc == 0 else out.decode("latin-1").strip()[-500:] or "exit status %s" % rc


def run(cmd, cwd, timeout=120):
    """(exit status or "timeout", standard output and error together)."""
    rc, out, _ = run_apart(cmd, cwd, timeout, subprocess.STDOUT)
    return rc, out


def run_apart(cmd, cwd, timeout, stderr=subprocess.PIPE):
    """(exit status or "timeout", standard output, standard error)."""
    try:
        p = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=stderr, timeout=timeout)
        return p.returncode, p.stdout, p.stderr or b""
    except subprocess.TimeoutExpired as e:
        return "timeout", e.stdout or b"", e.stderr or b""


def report_places(path):
    """(comment, module, line) of every warning line of a TARVX.REP; a line that begins with
    ">" gives (its head, module, line) as well: ">DO WITH COVER"."""
    out = set()
    try:
        with open(path, encoding="latin-1") as f:
            for line in f:
                # The module (a file name), the line and the comment end a warning line;
                # a long first column pushes them to the right, so they are found from there.
                m = re.search(r"\s(\S+\.\w+)\s+(\d+) (\S.*?)\s*$", line)
                if m:
                    place = (os.path.splitext(m.group(1))[0].upper(), int(m.group(2)))
                    out.add((m.group(3),) + place)
                    head = re.match(r"(>[^:]*?)\s*:", line)
                    if head:
                        out.add((head.group(1),) + place)
    except OSError:
        pass
    return out


def accepted(folder, a, b):
    """True when the report explains the difference between the original's output lines a
    and the converted program's b: see ACCEPTED_LIMITS."""
    # The first line where the outputs part.
    first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    if first >= len(a):
        return False
    with open(os.path.join(folder, "gen.json")) as f:
        places = json.load(f)["places"]
    rep = report_places(os.path.join(folder, "TARVX.REP"))
    for comment, features in ACCEPTED_LIMITS.items():
        for kind, module, line in places:
            if kind not in features or (comment, os.path.splitext(module)[0].upper(), line) not in rep:
                continue
            tag = "%s %s:%d" % (kind, module, line)
            # The difference is on the tag's own line (a run-time error text follows it
            # there) or on the next one (the statement printed something else).
            if a[first].rstrip() == tag or (first > 0 and a[first - 1].rstrip() == tag):
                return True
            # Or within a run of the statement: after its tag, at most one line past the
            # "done" line that ends that run. Runs nest where the statement's routine calls
            # itself (tag, tag, done, done): each "done" ends the latest open run, so the
            # outer run holds a difference that comes after the inner one's end.
            open_runs = []
            for i, x in enumerate(a):
                if i >= first and not open_runs:
                    break
                x = x.rstrip()
                if x == tag:
                    open_runs.append(i)
                elif x == tag + " done" and open_runs:
                    if open_runs.pop() < first <= i + 1:
                        return True
    return False


def check(seed, features, tools, tarvx, work, routines=None):
    """Runs one seed; returns None when it passes, else the text that says why (which
    begins with GENERATOR when the original itself fails)."""
    harbour, hbmk2 = tools
    folder = os.path.join(work, "seed-%d" % seed)
    shutil.rmtree(folder, ignore_errors=True)
    modules = gen.generate(folder, seed, features, routines)
    src = [os.path.join("src", m + ".PRG") for m in modules]
    where = "seed %d (sources in %s)" % (seed, os.path.join(folder, "src"))
    for s in src:
        rc, out = run([harbour, "-s", "-n2", "-q0", "-w0", s], folder)
        if rc != 0:
            return "GENERATOR %s: generator fault, %s does not compile:\n%s" % (where, s, out.decode("latin-1"))
    rc, out = run([hbmk2, "-gtcgi", "-q0", "-oorig"] + src, folder)
    if rc != 0:
        return "GENERATOR %s: generator fault, the original does not build:\n%s" % (where, out.decode("latin-1"))
    rc_o, orig, err = run_apart(["./orig"], folder, RUN_TIMEOUT)
    if rc_o != 0:
        return "GENERATOR %s: generator fault, the original ends with %s:\n%s" % (
            where, rc_o, (orig + err).decode("latin-1")[-2000:])
    rc, out = run([tarvx, "-p"], folder)
    if rc != 0:
        return "%s: the conversion ends with %s:\n%s" % (where, rc, out.decode("latin-1")[-2000:])
    conv = [os.path.join("out", m + ".cl5") for m in modules]
    rc, out = run([hbmk2, "-gtcgi", "-q0", "-n", "-oconv"] + conv, folder)
    if rc != 0:
        return "%s: the converted modules do not build:\n%s" % (where, out.decode("latin-1"))
    rc_c, got, err = run_apart(["./conv"], folder, RUN_TIMEOUT)
    if (rc_c, got) == (rc_o, orig):
        shutil.rmtree(folder, ignore_errors=True)
        return None
    a = orig.decode("latin-1").splitlines()
    b = got.decode("latin-1").splitlines()
    if accepted(folder, a, b):
        shutil.rmtree(folder, ignore_errors=True)
        return None
    diff = list(difflib.unified_diff(a, b, "original", "converted", lineterm="", n=2))
    if len(diff) > 40:
        diff = diff[:40] + ["... (%d more lines)" % (len(diff) - 40)]
    if rc_c != rc_o:
        diff.append("exit status %s, converted %s" % (rc_o, rc_c))
    diff += err.decode("latin-1").splitlines()[-8:]
    return "%s: the outputs differ:\n%s" % (where, "\n".join(diff))


def parse_seeds(text):
    a, _, b = text.partition("-")
    return list(range(int(a), int(b or a) + 1))


def fails(why):
    """A failure of the conversion, not of the generator."""
    return why is not None and not why.startswith("GENERATOR")


def shrink(seed, features, tools, tarvx, work, routines):
    """Leaves out each feature in turn while the seed still fails; then fewer routines."""
    kept = set(features)
    for f in sorted(kept):
        if fails(check(seed, kept - {f}, tools, tarvx, work, routines)):
            kept.discard(f)
    n = routines
    for k in range(1, (routines or 12)):
        if fails(check(seed, kept, tools, tarvx, work, k)):
            n = k
            break
    why = check(seed, kept, tools, tarvx, work, n)
    off = sorted(set(gen.FEATURES) - kept)
    print("seed %d still fails with only: %s" % (seed, ", ".join(sorted(kept)) or "(none)"))
    print("  gen.py DIR --seed %d%s --off %s" % (seed, " --routines %d" % n if n else "", ",".join(off)))
    print(why)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tarvx", required=True)
    ap.add_argument("--seeds", help="a range A-B (or one seed)")
    ap.add_argument("--count", type=int, default=200, help="seeds 1..N when --seeds is not given")
    ap.add_argument("--seed", type=int, help="one seed (with --shrink)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--make-test", action="store_true", help="leave out the features of MAKE_TEST_OFF")
    ap.add_argument("--off", default="", help="comma-separated features to leave out as well")
    ap.add_argument("--routines", type=int)
    ap.add_argument("--work", help="folder of the seeds' folders (default: a new temporary one)")
    ap.add_argument("--shrink", action="store_true")
    a = ap.parse_args()

    tools, why = find_compiler()
    if tools is None:
        print("difftest skipped: " + why)
        return SKIP
    off = set(x for x in a.off.split(",") if x)
    if a.make_test:
        off |= set(MAKE_TEST_OFF)
    bad = off - set(gen.FEATURES)
    if bad:
        ap.error("unknown feature(s): " + ", ".join(sorted(bad)))
    features = set(gen.FEATURES) - off
    tarvx = os.path.abspath(a.tarvx)
    work = os.path.abspath(a.work) if a.work else tempfile.mkdtemp(prefix="difftest-")
    os.makedirs(work, exist_ok=True)
    # The compiler's temporary files go to the work folder, not to the shared /tmp.
    os.environ["TMPDIR"] = work
    why = can_build(tools[1], work)
    if why is not None:
        print("difftest skipped: hbmk2 cannot build a program here: " + why)
        if not a.work:
            shutil.rmtree(work, ignore_errors=True)
        return SKIP

    if a.shrink:
        shrink(a.seed, features, tools, tarvx, work, a.routines)
        return 0
    seeds = [a.seed] if a.seed is not None else parse_seeds(a.seeds) if a.seeds else list(range(1, a.count + 1))
    if off:
        print("features left out: " + ", ".join(sorted(off)))
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        jobs = {pool.submit(check, s, features, tools, tarvx, work, a.routines): s for s in seeds}
        for job in concurrent.futures.as_completed(jobs):
            why = job.result()
            if why is not None:
                failed.append(jobs[job])
                print("FAIL " + why + "\n", flush=True)
    passed = len(seeds) - len(failed)
    print("difftest: %d passed, %d failed" % (passed, len(failed)))
    if failed:
        print("failing seeds: " + " ".join(str(s) for s in sorted(failed)))
        print("their folders are kept under " + work)
    elif not a.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
