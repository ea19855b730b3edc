#!/usr/bin/env python3
"""Runs the benchmark once over a tiny application (a test of the script, not of speed).

It measures TARVX against itself as the base in both configurations and checks that every
row of the report is there with a figure, and that the second configuration's run read its own
TARVX.CFG: its output and report show each of its settings, the default one's none.

Usage: smoke_test.py TARVX
"""

import glob
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def fail(msg, out=""):
    sys.exit("bench smoke: %s\n%s" % (msg, out))


def read_all(pattern):
    text = ""
    for name in sorted(glob.glob(pattern)):
        with open(name, encoding="latin-1") as f:
            text += f.read()
    if not text:
        fail("nothing matches " + pattern)
    return text


def main():
    tarvx = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="tarvx-bench-") as work:
        p = subprocess.run([sys.executable, os.path.join(HERE, "bench.py"), tarvx, work,
                            "--modules", "4", "--runs", "1", "--base-runs", "1", "--base", tarvx,
                            "--timeout", "60"], capture_output=True, text=True)
        out = p.stdout + p.stderr
        if p.returncode != 0:
            fail("bench.py exited with %d" % p.returncode, out)
        num = r"\d+\.\d+"
        # Each pattern and how often it shows: once per size, or once in the scaling part.
        expected = [
            (r"config default +config alt", 2),
            (r"tarvx -p \(current\) +%ss = +%sx reading +%ss = +%sx reading" % ((num,) * 4), 2),
            (r"tarvx -p \(base\) +%ss = +%sx reading +%ss = +%sx reading" % ((num,) * 4), 2),
            (r"pass2 +%ss +%s%% +%sx +%ss" % ((num,) * 4), 4),
            (r"peak RSS +%s MB = %sx sources +%s MB = %sx sources" % ((num,) * 4), 4),
            (r"current/base time +%s +%s" % (num, num), 2),
            (r"median of rounds +%s +%s" % (num, num), 2),
            (r"config alt +: half/full converter time +%s" % num, 1),
        ]
        for pattern, count in expected:
            if len(re.findall(pattern, out)) != count:
                fail("expected %d times: %s" % (count, pattern), out)
        for app in ("app4", "app2"):
            default = os.path.join(work, app)
            alt = os.path.join(default, "cfg-alt")
            for run_dir, want in ((alt, True), (default, False)):
                code = read_all(os.path.join(run_dir, "out", "*.cl5"))
                report = read_all(os.path.join(run_dir, "TARVX.REP"))
                seen = {
                    "KEYCASE=UPPER": "\nLOCAL " in code and "\nlocal " not in code,
                    "FORCEALIAS=YES": "FIELD->" in code,
                    "TABWIDTH=3": "\n   CASE " in code,
                    "FLAGMACROS=YES": ">MACRO Warning" in report,
                    # The generated modules assign a variable that nothing declares.
                    "IMPLICITLOCALS=YES": "Variable undeclared" not in report,
                }
                for setting, shown in seen.items():
                    if shown != want:
                        fail("%s: %s %s" % (run_dir, setting, "not applied" if want else
                                            "applied without being set"), out)
    print("bench smoke: both configurations measured and applied")


if __name__ == "__main__":
    main()
