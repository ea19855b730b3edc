#!/usr/bin/env python3
"""Drives build/tarvxset in a real terminal (tmux) and checks what it shows and writes.

Every case runs in its own tmux server (private socket) and its own temporary
directory, so cases can run side by side. The program is started with ASCII
encoding on an 80x25 xterm; after each key the driver waits a little and then polls
the screen for the text it expects, never relying on a fixed delay alone.

  terminal_test.py --list                      names of the cases
  terminal_test.py --binary PATH --case NAME   run one case (exit 0 pass, 1 fail, 77 skip)
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
KEY_PAUSE = 0.15
TIMEOUT = 15.0
WIDTH, HEIGHT = 80, 25
# The longest case directory for which the tmux socket's path (ROOT/tmux-UID/NAME) stays
# within the 107 characters a socket's name may have.
MAX_ROOT = 50
# The widths of the labels that show the current directory: the main form's and the
# change-directory form's. A longer text is cut to fit, ending in "..".
MAIN_DIR_LABEL, CD_DIR_LABEL = 75, 43

TARVX_MESSAGE = "The environment variable 'TARVX' is not set"


class Failure(Exception):
    pass


class Terminal:
    """One tmux server with one window that runs the program."""

    def __init__(self, case, binary, workdir, cwd, env):
        self.socket = "tarvxset-%d-%s" % (os.getpid(), case)
        self.workdir = workdir
        script = os.path.join(workdir, "run-%s.sh" % case)
        lines = ["#!/bin/sh", "cd %s || exit 99" % shlex.quote(cwd), "unset TARVX"]
        # The sanitizer settings of the test run reach the program through the script.
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ and key not in env:
                env = dict(env, **{key: os.environ[key]})
        for key, value in env.items():
            lines.append("export %s=%s" % (key, shlex.quote(value)))
        lines += [
            "export TERM=xterm LANG=C LC_ALL=C",
            "%s --encoding=ASCII" % shlex.quote(binary),
            'echo "__EXIT__ $?"',
            "sleep 600",
        ]
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.chmod(script, 0o755)
        self.tmux("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT), script)

    def tmux(self, *args, check=True):
        cmd = ["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args)
        # tmux starts the window's command with the shell of SHELL (else of the user's entry
        # in the password file); a user whose shell is nologin, or a SHELL that is no POSIX
        # shell, would end the window at once. The script needs a plain sh. The server's
        # socket goes into the case's own directory, not into /tmp, which may not be writable.
        env = dict(os.environ, SHELL="/bin/sh", TMUX_TMPDIR=self.workdir)
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           env=env)
        if check and r.returncode != 0:
            raise Failure("tmux %s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def screen(self):
        return self.tmux("capture-pane", "-p")

    def keys(self, *keys):
        for k in keys:
            self.tmux("send-keys", k)
            time.sleep(KEY_PAUSE)

    def type(self, text):
        self.tmux("send-keys", "-l", text)
        time.sleep(KEY_PAUSE)

    def wait_for(self, text, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            s = self.screen()
            if (text.search(s) if hasattr(text, "search") else text in s):
                return s
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for %r; the screen shows:\n%s" % (
                    getattr(text, "pattern", text), s))
            time.sleep(0.05)

    def wait_gone(self, text, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            s = self.screen()
            if text not in s:
                return s
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for %r to go; the screen shows:\n%s" % (text, s))
            time.sleep(0.05)

    def expect_absent(self, text, settle=1.0):
        """Checks that `text` does not show up within `settle` seconds."""
        deadline = time.monotonic() + settle
        while time.monotonic() < deadline:
            s = self.screen()
            if text in s:
                raise Failure("unexpected %r on the screen:\n%s" % (text, s))
            time.sleep(0.05)

    def close(self):
        self.tmux("kill-server", check=False)


def read(path):
    with open(path) as f:
        return f.read()


def write(path, text, mode=None):
    with open(path, "w") as f:
        f.write(text)
    if mode is not None:
        os.chmod(path, mode)


def check(cond, message):
    if not cond:
        raise Failure(message)


def label(text, width):
    """`text` as a label of `width` columns shows it."""
    return text if len(text) <= width else text[:width - 2] + ".."


def field_line(screen, row):
    """The text of one screen row (0-based)."""
    lines = screen.split("\n")
    return lines[row] if row < len(lines) else ""


class Case:
    def __init__(self, name, binary, root):
        self.name = name
        self.binary = binary
        self.root = root
        self.cwd = os.path.join(root, "work")
        self.tarvx = os.path.join(root, "tarvx-home")
        os.makedirs(self.cwd)
        os.makedirs(self.tarvx)
        self.term = None

    def start(self, with_tarvx=True, env=None):
        e = {"TARVX": self.tarvx} if with_tarvx else {}
        e.update(env or {})
        self.term = Terminal(self.name, self.binary, self.root, self.cwd, e)
        self.term.wait_for("Tarvex Setup")
        if not with_tarvx:
            self.term.wait_for(TARVX_MESSAGE)
            self.term.keys("Enter")
            self.term.wait_gone(TARVX_MESSAGE)
        else:
            self.term.expect_absent(TARVX_MESSAGE, settle=0.8)
        return self.term

    def save(self, name="tarvx.cfg"):
        t = self.term
        t.keys("M-s")
        t.wait_for("Save this set in '%s' ?" % name)
        t.wait_for("Tarvex - confirm save")
        t.keys("Enter")
        t.wait_gone("Save this set in")
        path = os.path.join(self.cwd, name)
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.05)
        check(os.path.exists(path), "no file %s after saving" % path)
        return read(path)

    def exited(self, status=0):
        self.term.wait_for("__EXIT__ %d" % status)


def config_lines(text):
    return text.split("\n")


def expect_config(text, values):
    """Checks the whole saved file: the header block and the 20 KEY=VALUE lines in order."""
    lines = text.split("\n")
    check(lines[-1] == "", "the file does not end with a line end:\n" + text)
    lines = lines[:-1]
    keys = ["SOURCEDIR", "TARGETEXT", "TARGETDIR", "DATABASEDIR", "EXTERNFILE", "PUBLICFILE",
            "MAINMODULE", "INCFILENAME", "PARAMWARN", "KEYCASE", "WORDCASE", "TABWIDTH",
            "MAXLINELEN", "FLAGMACROS", "IMPLICITLOCALS", "FORCEALIAS", "GETLISTS", "TREEARGS",
            "REPLACEPUBLICS", "HEADERS"]
    switches = {"FLAGMACROS", "IMPLICITLOCALS", "FORCEALIAS", "TREEARGS", "REPLACEPUBLICS",
                "HEADERS"}
    want = ["#", "# This file created by TARVXSET", None, "#"]
    for k in keys:
        want.append("%s=%s" % (k, values.get(k, "NO" if k in switches else "")))
    check(len(lines) == len(want), "expected %d lines, got:\n%s" % (len(want), text))
    check(re.fullmatch(r"# Date : \d\d-\d\d-\d{4}  \d\d:\d\d:\d\d", lines[2]) is not None,
          "bad date line %r in:\n%s" % (lines[2], text))
    for i, (got, exp) in enumerate(zip(lines, want)):
        if exp is not None:
            check(got == exp, "line %d is %r, expected %r; the file:\n%s" % (i + 1, got, exp, text))


# ---------------------------------------------------------------------------------------
# The cases. Each gets a Case with a fresh directory; the program starts in `work`.


def case_startup_without_tarvx(c):
    t = c.start(with_tarvx=False)
    s = t.screen()
    for text in ["Open", "Save", "Controls", "Layout", "Exit", "Help", "Change_Dir", "Run_TVX",
                 label("Current directory " + c.cwd, MAIN_DIR_LABEL), "Directories and files",
                 "Source program directory", "Output program directory",
                 "Database file directory", "Externals file (input)", ".ext",
                 "Configuration file", "Publics file (input)", "Include filename",
                 "Main module", "tarvx.cfg"]:
        check(text in s, "%r missing from the main form:\n%s" % (text, s))
    # The menu bar is the screen's first row, the form's caption the second.
    check(field_line(s, 0).split() == ["Open", "Save", "Controls", "Layout", "Exit", "Help",
                                       "Change_Dir", "Run_TVX"], "menu bar row:\n" + s)
    check("Tarvex Setup" in field_line(s, 1), "caption not on row 2:\n" + s)
    # Nothing was changed: E&xit ends at once, without a question.
    t.keys("M-x")
    c.exited(0)


def case_startup_with_tarvx(c):
    t = c.start(with_tarvx=True)
    check(label("Current directory " + c.cwd, MAIN_DIR_LABEL) in t.screen(), t.screen())
    t.keys("M-x")
    c.exited(0)


def case_edit_and_save(c):
    t = c.start()
    # The focus starts in the configuration file field; the fields follow in tab order.
    entries = [("source", "srcdir"), ("outdir", "outd"), ("extension", ".prg"),
               ("dbdir", "my dbs"), ("externs", "ext.txt"), ("pubfile", "pub.txt"),
               ("incfile", "inc.ch"), ("mainmod", "MAIN")]
    for _, text in entries:
        t.keys("Tab")
        t.type(text)
        t.wait_for(text)
    text = c.save()
    expect_config(text, {"SOURCEDIR": "srcdir", "TARGETEXT": ".prg", "TARGETDIR": "outd",
                         "DATABASEDIR": '"my dbs"', "EXTERNFILE": "ext.txt", "PUBLICFILE": "pub.txt",
                         "MAINMODULE": "MAIN", "INCFILENAME": "inc.ch"})
    # Saving cleared the changes: E&xit asks nothing.
    t.keys("M-x")
    c.exited(0)


def case_open_file(c):
    write(os.path.join(c.cwd, "tarvx.cfg"),
          "# project\nSOURCEDIR=\"C:\\My App\"\nTARGETDIR=\nTARGETEXT=.prg\nMAINMODULE=START\n"
          "sourcedir=ignored\nKEYCASE=UPPER\nHEADERS=YES\n")
    t = c.start()
    t.keys("M-o")
    t.wait_for("File tarvx.cfg has been read.")
    t.keys("Enter")
    s = t.wait_gone("has been read.")
    for text in ["C:\\My App", ".\\", ".prg", "START"]:
        check(text in s, "%r not shown after reading:\n%s" % (text, s))
    check("ignored" not in s and '"C:' not in s, s)
    # A name that does not exist: the message names it.
    t.keys("BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace",
           "BSpace")
    t.type("missing.cfg")
    t.wait_for("missing.cfg")
    t.keys("M-o")
    t.wait_for("Can't open file missing.cfg")
    t.keys("Enter")
    t.wait_gone("Can't open file")
    # The set read before is saved again with the settings it held.
    t.keys("BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace",
           "BSpace", "BSpace", "BSpace")
    t.type("copy.cfg")
    text = c.save("copy.cfg")
    expect_config(text, {"SOURCEDIR": '"C:\\My App"', "TARGETDIR": ".\\", "TARGETEXT": ".prg",
                         "MAINMODULE": "START", "KEYCASE": "UPPER", "HEADERS": "YES"})
    t.keys("M-x")
    c.exited(0)


def case_substitution_rules(c):
    t = c.start()
    t.keys("M-c")
    t.wait_for("Tarvex Substitution Control")
    s = t.wait_for("Create Clipper5 code ?")
    check("Warning level" not in s, "warning level shown without parameter passing:\n" + s)
    # "Create Clipper5 code ?" is off: "Implicit declarations ?" can still be ticked, and
    # the next control the focus reaches after it is the OK button, because the controls
    # in between are disabled or hidden; Space on OK closes the form.
    t.keys("Tab", "Space")
    t.wait_for("[x] Implicit declarations ?")
    t.keys("Tab", "Space")
    t.wait_gone("Tarvex Substitution Control")
    # Reopened, it shows the stored tick. Tick "Create Clipper5 code ?": the dependent
    # switches come alive, the warning level follows "Parameter passing ?".
    t.keys("M-c")
    t.wait_for("[x] Implicit declarations ?")
    t.keys("Space")
    s = t.wait_for("[x] Create Clipper5 code ?")
    check("Warning level" not in s, s)
    t.keys("Tab", "Tab", "Space")
    t.wait_for("[x] Parameter passing ?")
    t.wait_for("-> Warning level")
    t.keys("Space")
    t.wait_for("[ ] Parameter passing ?")
    t.wait_gone("-> Warning level")
    t.keys("Space")
    t.wait_for("-> Warning level")
    # Unticking "Create Clipper5 code ?" hides the warning level again.
    t.keys("BTab", "BTab", "Space")
    t.wait_for("[ ] Create Clipper5 code ?")
    t.wait_gone("-> Warning level")
    t.keys("Space")
    t.wait_for("-> Warning level")
    # Function call lists, then OK.
    t.keys("Tab", "Tab", "Tab", "Space")
    t.wait_for("[x] Function call lists ?")
    t.keys("Tab", "Tab", "Tab", "Tab", "Space")
    t.wait_gone("Tarvex Substitution Control")
    text = c.save()
    expect_config(text, {"IMPLICITLOCALS": "YES", "REPLACEPUBLICS": "YES", "TREEARGS": "YES",
                         "HEADERS": "YES"})
    t.keys("M-x")
    c.exited(0)


def case_layout_tab_width(c):
    write(os.path.join(c.tarvx, "tarvxhlx.txt"), "09 Keywords\nkeyword case text\n*\n")
    t = c.start()
    t.keys("M-l")
    t.wait_for("Tarvex Layout options")
    t.wait_for("Tab stop width")
    # F1 on the form gives the topic of its focused box, the keyword case.
    t.keys("F1")
    t.wait_for("TOPIC : Keyword case in output files")
    t.wait_for("keyword case text")
    t.keys("Enter")
    t.wait_gone("TOPIC : Keyword case")
    t.keys("Tab", "Tab")
    # The arrow keys walk the list of the tab width box: " 1" to " 8".
    for _ in range(8):
        s = t.screen()
        if re.search(r"\|\s+3\s+v", s):
            break
        t.keys("Down")
    t.wait_for(re.compile(r"\|\s+3\s+v"))
    t.keys("Tab", "Tab", "Space")
    t.wait_gone("Tarvex Layout options")
    text = c.save()
    expect_config(text, {"TABWIDTH": "3"})
    t.keys("M-x")
    c.exited(0)


def write_help(c, directory):
    write(os.path.join(directory, "tarvxhlx.txt"),
          "01 Config\nconfig text\n*\n"
          "03 Source\nalpha line\nbeta line\n*\n"
          "04 Output\nnot this one\n*\n")


def case_help_topic(c):
    write_help(c, c.tarvx)
    t = c.start()
    t.keys("Tab", "F1")
    s = t.wait_for("TOPIC : Source directory")
    t.wait_for("Tarvex - Help")
    t.wait_for("alpha line beta line")
    check("not this one" not in s, s)
    t.keys("Enter")
    t.wait_gone("Tarvex - Help")
    # The include file field has a topic without a title.
    t.keys("Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "F1")
    s = t.wait_for("Tarvex - Help")
    check(re.search(r"TOPIC : +\|", s) is not None or "TOPIC : " in s, s)
    check("TOPIC : Source" not in s, "include file field shows the source topic:\n" + s)
    t.keys("Enter")
    t.wait_gone("Tarvex - Help")
    t.keys("M-x")
    c.exited(0)


def case_help_missing(c):
    # TARVX names a directory without the help file; the current directory has one.
    write_help(c, c.cwd)
    t = c.start()
    t.keys("Tab", "F1")
    t.wait_for("Help file 'tarvxhlx.txt' not found")
    t.keys("Enter")
    t.wait_gone("not found")
    t.keys("M-x")
    c.exited(0)


def case_exit_unsaved(c):
    t = c.start()
    t.keys("Tab")
    t.type("changed")
    t.wait_for("changed")
    t.keys("M-x")
    t.wait_for("Do you want to abandon any changes ?")
    t.keys("Tab", "Enter")  # Cancel
    t.wait_gone("abandon any changes")
    t.expect_absent("__EXIT__", settle=0.5)
    t.wait_for("Tarvex Setup")
    t.keys("M-x")
    t.wait_for("Do you want to abandon any changes ?")
    t.keys("Enter")
    c.exited(0)
    check(not os.path.exists(os.path.join(c.cwd, "tarvx.cfg")), "Exit saved the file")


def case_run_converter(c):
    record = os.path.join(c.root, "record.txt")
    write(os.path.join(c.tarvx, "tarvx"),
          "#!/bin/sh\n{ pwd; echo \"argc=$#\"; for a in \"$@\"; do echo \"arg=$a\"; done; "
          "ls; } > %s\necho STANDIN-RAN\n" % shlex.quote(record), 0o755)
    os.makedirs(os.path.join(c.cwd, "proj"))
    t = c.start()
    # Choose the project directory in the change-directory form.
    t.keys("M-d")
    t.wait_for("Change directory")
    t.wait_for(label("Current dir : " + c.cwd, CD_DIR_LABEL))
    t.wait_for("Current drive : ")
    t.keys("Down", "Enter")
    proj = os.path.join(c.cwd, "proj")
    t.wait_for(label("Current dir " + proj, CD_DIR_LABEL))
    t.keys("Tab", "Enter")
    t.wait_gone("Change directory")
    t.wait_for(label("Current directory " + proj, MAIN_DIR_LABEL))
    t.keys("Tab")
    t.type("src")
    c.cwd = proj
    c.save()
    t.keys("M-r")
    t.wait_for("STANDIN-RAN")
    c.exited(0)
    lines = read(record).split("\n")
    check(lines[0] == proj, "converter ran in %r, expected %r" % (lines[0], proj))
    check(lines[1] == "argc=0", "converter got arguments: %r" % lines)
    check("tarvx.cfg" in lines[2:], "the saved file is not in the directory: %r" % lines)


def case_run_unsaved_cancel(c):
    write(os.path.join(c.tarvx, "tarvx"), "#!/bin/sh\necho STANDIN-RAN\n", 0o755)
    t = c.start()
    t.keys("Tab")
    t.type("x")
    t.keys("M-r")
    t.wait_for("The set has changed since the last save")
    t.keys("Tab", "Enter")  # Cancel
    t.wait_gone("has changed since")
    t.expect_absent("STANDIN-RAN", settle=0.5)
    # OK runs the converter without saving.
    t.keys("M-r")
    t.wait_for("The set has changed since the last save")
    t.keys("Enter")
    t.wait_for("STANDIN-RAN")
    c.exited(0)
    check(not os.path.exists(os.path.join(c.cwd, "tarvx.cfg")), "Run_TVX saved the file")


def case_run_unstartable(c):
    # TARVX names a directory without a converter in it.
    t = c.start()
    t.keys("M-r")
    t.wait_for("Can't find Tarvx - Please check environment variable")
    t.wait_for("'TARVX'")
    t.keys("Enter")
    t.wait_gone("Can't find Tarvx")
    t.wait_for("Tarvex Setup")
    t.keys("M-x")
    c.exited(0)


def case_introduction(c):
    write(os.path.join(c.tarvx, "tarvxhlx.txt"), "20 Operations\nhow to operate\n*\n")
    t = c.start()
    t.keys("M-h")
    t.wait_for("Using Help")
    t.keys("u")
    t.wait_for("Tarvex - Clipper S87 to Clipper 5.xx conversion")
    s = t.wait_for("Welcome to Tarvex project setup")
    for text in ["This program lets you set up a project configuration file.",
                 "MORE HELP", "The F1 ( Function key 1 ) key is HOT and gives help",
                 "Help Menu ->", "Operations", "Environment", "Reports", "Continue"]:
        check(text in s, "%r missing from the introduction:\n%s" % (text, s))
    # The focus is on Continue; the menu items follow it.
    t.keys("Tab", "Enter")
    t.wait_for("TOPIC : Operations")
    t.wait_for("how to operate")
    t.keys("Enter")
    t.wait_gone("TOPIC : Operations")
    t.keys("BTab", "Enter")
    t.wait_gone("Welcome to Tarvex project setup")
    t.keys("M-x")
    c.exited(0)


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--binary")
    ap.add_argument("--case")
    args = ap.parse_args()
    if args.list:
        print("\n".join(CASES))
        return 0
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed; the terminal tests of tarvxset need it")
        return SKIP
    if args.case not in CASES or not args.binary:
        print("unknown case %r" % args.case)
        return 2
    # A short directory name keeps paths within the width of the form's labels: /tmp where
    # this user may write there, else the temporary directory (TMPDIR).
    tmp = "/tmp" if os.access("/tmp", os.W_OK | os.X_OK) else tempfile.gettempdir()
    root = os.path.realpath(tempfile.mkdtemp(prefix="tvs", dir=tmp))
    if len(root) > MAX_ROOT:
        shutil.rmtree(root, ignore_errors=True)
        print("SKIP: the case directory %s is longer than %d characters, too long for the "
              "path of a tmux socket in it; set TMPDIR to a shorter directory" % (root, MAX_ROOT))
        return SKIP
    c = Case(args.case, os.path.abspath(args.binary), root)
    try:
        CASES[args.case](c)
        print("PASS", args.case)
        return 0
    except Failure as e:
        print("FAIL", args.case)
        print(e)
        return 1
    finally:
        if c.term is not None:
            c.term.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
