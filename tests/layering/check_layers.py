#!/usr/bin/env python3
"""Fails when an #include of the converter goes against the order of its folders.

The folders of converter/ are layers, from the bottom up: lexer (the words of the language:
it needs nothing), core (the Run, the model, settings, channels, files), analysis (pass 1),
resolution, pass2 (rewriting and writing). A file may include headers of its own folder and
of the folders below it. The files directly in converter/ (main.cpp and the driver run.cpp)
are the top and may include any of them. A folder that has no place in LAYERS is an error,
so that a new folder gets its place in the order.

  check_layers.py CONVERTER_DIR   checks that tree
  check_layers.py --self-test     checks the check itself on a small tree
"""
import os
import re
import sys
import tempfile

LAYERS = ["lexer", "core", "analysis", "resolution", "pass2"]
TOP = len(LAYERS)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def rank(rel):
    """The layer of a path relative to converter/, or None for a folder of no layer."""
    head, sep, _ = rel.partition("/")
    if not sep:
        return TOP
    return LAYERS.index(head) if head in LAYERS else None


def violations(root):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            own = rank(rel)
            if own is None:
                found.append(f"{rel}: its folder has no place in the layer order")
                continue
            with open(path, encoding="latin-1") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                r = rank(inc)
                if r is None:
                    found.append(f"{rel}: includes {inc}, of no layer")
                elif r > own:
                    found.append(f"{rel}: includes {inc}, from a layer above its own")
    return found


def self_test():
    tree = {
        "lexer/words.h": "",
        "core/run.h": '#include "lexer/words.h"\n#include "core/model.h"\n',
        "core/model.h": '#include "pass2/pass2.h"\n',           # upward
        "analysis/pass1.cpp": ' #  include "run.h"\n',          # the top's header
        "pass2/pass2.h": '#include "analysis/pass1.h"\n#include <vector>\n',
        "misc/x.h": "",                                         # no layer
        "run.cpp": '#include "pass2/pass2.h"\n#include "lexer/words.h"\n',
    }
    want = [
        "analysis/pass1.cpp: includes run.h, from a layer above its own",
        "core/model.h: includes pass2/pass2.h, from a layer above its own",
        "misc/x.h: its folder has no place in the layer order",
    ]
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)) or root, exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        got = violations(root)
    if sorted(got) != want:
        print("self-test: wanted\n  " + "\n  ".join(want) + "\ngot\n  " + "\n  ".join(sorted(got)))
        return 1
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print(__doc__)
        return 2
    found = violations(argv[1])
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} include(s) against the layer order {' < '.join(LAYERS)} < converter/")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
