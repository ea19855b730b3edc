#!/usr/bin/env python3
"""Generates a synthetic Clipper Summer '87 application for the benchmark.

The application is deterministic for a given seed and module count, and module k is the same
whatever the count (each module has its own random stream), so a half-size application is the
first half of the full one.

Shape of the application:
  * MAIN.PRG and MOD001.PRG ... MODnnn.PRG, about 800 lines each, CRLF line ends.
  * Every module holds 20 routines: R<k>_00 ... R<k>_14 form a chain of calls (each calls the
    next, by DO ... WITH or as a function), R<k>_15 ... R<k>_19 are helper functions called
    from the chain (a small chain of their own, one recursive, two mutually recursive).
  * The modules form a tree with 4 children per module: R<k>_07 calls R<c>_00 of every child
    module c, so chains of calls run about 15 routines deep inside a module and cross some
    six levels of modules (depth close to 60 routines from MAIN to a leaf).
  * R<k>_00 declares module privates (pA<k>, nT<k>, aL<k>[...]) and a public gP<k>; the
    routines below read and assign them, and those of the parent module, many levels down.
    Every module reads the publics of other modules and the publics of MAIN.
  * Three databases (CUSTOMER, ORDERS, ITEMS) whose fields are used bare and with aliases.
  * GETs with PICTURE, VALID and RANGE, STORE, SUM, MENU TO, macros, every block kind,
    comment lines, && and // comments, TEXT blocks and continued lines.

The caller set of any routine stays well below the converter's call-stack limit (a walk
enters at most one routine chain per ancestor module).

Usage: gen.py DIR [--modules N] [--seed S] [--lines L]
"""

import argparse
import os
import random
import struct

CHILDREN = 4
CHAIN = 15        # routines 0 .. CHAIN-1 form the call chain of a module
ROUTINES = 20     # helpers are CHAIN .. ROUTINES-1
CHILD_CALLER = 7  # the chain routine that calls the child modules

DATABASES = {
    "CUSTOMER": [("CUSTNO", "C", 6, 0), ("NAME", "C", 30, 0), ("CITY", "C", 20, 0),
                 ("CREDIT", "N", 10, 2), ("BALANCE", "N", 10, 2), ("LASTORD", "D", 8, 0)],
    "ORDERS": [("ORDNO", "C", 8, 0), ("CUSTNO", "C", 6, 0), ("ODATE", "D", 8, 0),
               ("AMOUNT", "N", 12, 2), ("QTY", "N", 6, 0), ("PAID", "L", 1, 0)],
    "ITEMS": [("ITEMNO", "C", 8, 0), ("DESCR", "C", 40, 0), ("PRICE", "N", 10, 2),
              ("ONHAND", "N", 8, 0), ("NOTES", "C", 60, 0)],
}
ALIASES = {"CUSTOMER": "CUST", "ORDERS": "ORD", "ITEMS": "ITM"}


def write_dbf(path, fields):
    """A dBASE III table without records: 32-byte header, 32-byte descriptors, 0x0D, 0x1A."""
    has_memo = any(t == "M" for _, t, _, _ in fields)
    hdr_len = 32 + 32 * len(fields) + 1
    rec_len = 1 + sum(n for _, _, n, _ in fields)
    out = bytearray()
    out += struct.pack("<BBBBIHH20x", 0x83 if has_memo else 0x03, 94, 6, 6, 0, hdr_len, rec_len)
    addr = 1
    for name, ftype, flen, fdec in fields:
        out += struct.pack("<11scIBB14x", name.encode("ascii"), ftype.encode("ascii"), addr, flen, fdec)
        addr += flen
    out += b"\x0d\x1a"
    with open(path, "wb") as f:
        f.write(out)


def rname(k, j):
    return "R%03d_%02d" % (k, j)


def modname(k):
    return "MAIN" if k == 0 else "MOD%03d" % k


def parent(k):
    return None if k == 0 else (k - 1) // CHILDREN


class Module:
    def __init__(self, k, n, seed, target_lines):
        self.k = k
        self.n = n
        self.rnd = random.Random(seed * 1000003 + k)
        self.lines = []
        self.target = target_lines
        par = parent(k)
        # Names visible from the module's chain: its own privates and those of the parent module
        # (or of MAIN's body for module 0).
        self.own = {"c": "pA%03d" % k, "n": "nT%03d" % k, "a": "aL%03d" % k, "s": "pB%03d" % k}
        if par is None:
            self.up = {"c": "cMainA", "n": "nMainT", "s": "cMainB"}
        else:
            self.up = {"c": "pA%03d" % par, "n": "nT%03d" % par, "s": "pB%03d" % par}
        # Publics of earlier modules only, so that a module does not depend on the module count.
        others = sorted({k - 1, k // 2, (k * 7) // 11} - {k, -1})
        self.other_pubs = ["gP%03d" % o for o in others]
        self.children = [c for c in range(k * CHILDREN + 1, k * CHILDREN + CHILDREN + 1) if c < n]

    # -- emission helpers --------------------------------------------------------------------
    def emit(self, *lines):
        self.lines.extend(lines)

    def pick(self, seq):
        return self.rnd.choice(seq)

    def nvar(self):
        return self.pick([self.own["n"], self.up["n"], "nI", "nSum", "nMainT", "nCount"])

    def cvar(self):
        return self.pick([self.own["c"], self.up["c"], self.own["s"], self.up["s"], "cTmp", "cCompany"])

    def readable(self):
        return self.pick([self.own["n"], self.up["n"], self.own["c"], self.up["c"], "gUser",
                          "cCompany"] + self.other_pubs)

    # -- statement templates ----------------------------------------------------------------
    def st_assign(self, ind):
        r = self.rnd.random()
        if r < 0.3:
            self.emit(f"{ind}{self.nvar()} = {self.nvar()} + {self.rnd.randint(1, 99)}")
        elif r < 0.55:
            self.emit(f"{ind}{self.cvar()} := TRIM({self.cvar()}) + \"-{self.rnd.randint(0, 999)}\"")
        elif r < 0.7:
            self.emit(f"{ind}{self.own['a']}[{self.rnd.randint(1, 20)}] = {self.readable()}")
        elif r < 0.85:
            self.emit(f"{ind}{self.nvar()} += LEN({self.readable()}) * 2  && running total")
        else:
            self.emit(f"{ind}M->{self.own['n']} = M->{self.own['n']} - 1")

    def st_if(self, ind):
        self.emit(f"{ind}IF {self.nvar()} > {self.rnd.randint(0, 500)} .AND. !EMPTY({self.cvar()})")
        self.st_assign(ind + "   ")
        self.emit(f"{ind}ELSEIF {self.nvar()} == 0")
        self.emit(f"{ind}   ? \"Nothing for\", {self.cvar()}")
        self.emit(f"{ind}ELSE")
        self.st_assign(ind + "   ")
        self.emit(f"{ind}ENDIF")

    def st_while(self, ind):
        db = self.pick(list(DATABASES))
        self.emit(f"{ind}SELECT 1", f"{ind}USE {db} ALIAS {ALIASES[db]}", f"{ind}GO TOP",
                  f"{ind}nCount = 0",
                  f"{ind}DO WHILE .NOT. EOF() .AND. nCount < {self.rnd.randint(5, 50)}")
        if db == "CUSTOMER":
            self.emit(f"{ind}   {self.own['n']} = {self.own['n']} + BALANCE",
                      f"{ind}   cTmp = CUST->NAME + CITY")
        elif db == "ORDERS":
            self.emit(f"{ind}   nSum = nSum + ORD->AMOUNT * QTY",
                      f"{ind}   IF .NOT. PAID", f"{ind}      REPLACE PAID WITH .T.", f"{ind}   ENDIF")
        else:
            self.emit(f"{ind}   {self.up['n']} = {self.up['n']} + PRICE * ITM->ONHAND",
                      f"{ind}   cTmp = DESCR")
        self.emit(f"{ind}   nCount = nCount + 1", f"{ind}   SKIP", f"{ind}ENDDO", f"{ind}USE")

    def st_case(self, ind):
        v = self.nvar()
        self.emit(f"{ind}DO CASE")
        for c in range(self.rnd.randint(2, 4)):
            self.emit(f"{ind}CASE {v} = {c}")
            self.st_assign(ind + "   ")
        self.emit(f"{ind}OTHERWISE", f"{ind}   {self.cvar()} = \"other\"", f"{ind}ENDCASE")

    def st_for(self, ind):
        hi = self.rnd.randint(3, 20)
        ctl = self.pick(["nI", "nI", "nJ"])
        self.emit(f"{ind}FOR {ctl} = 1 TO {hi} STEP 1",
                  f"{ind}   {self.own['a']}[{ctl}] = {ctl} * {self.nvar()}",
                  f"{ind}   IF {ctl} % 5 = 0", f"{ind}      LOOP", f"{ind}   ENDIF",
                  f"{ind}NEXT")

    def st_get(self, ind):
        r = self.rnd.randint(2, 18)
        self.emit(f"{ind}@ {r}, 10 SAY \"Name   \" GET {self.cvar()} PICTURE \"@!\" "
                  f"VALID !EMPTY({self.cvar()})",
                  f"{ind}@ {r + 1}, 10 SAY \"Amount \" GET {self.nvar()} PICTURE \"99999.99\" "
                  f"RANGE 0, 99999",
                  f"{ind}@ {r + 2}, 10 GET cTmp",
                  f"{ind}READ")

    def st_store(self, ind):
        self.emit(f"{ind}STORE 0 TO nSum, nCount, {self.own['n']}",
                  f"{ind}STORE SPACE(10) TO cTmp, {self.up['s']}")

    def st_sum(self, ind):
        self.emit(f"{ind}USE ORDERS", f"{ind}SUM AMOUNT, QTY TO nSum, nCount FOR CUSTNO = {self.cvar()}",
                  f"{ind}COUNT TO {self.own['n']} FOR .NOT. PAID", f"{ind}USE")

    def st_menu(self, ind):
        self.emit(f"{ind}@ 3, 10 PROMPT \"Customers\"", f"{ind}@ 4, 10 PROMPT \"Orders\"",
                  f"{ind}@ 5, 10 PROMPT \"Quit\"", f"{ind}MENU TO nChoice",
                  f"{ind}IF nChoice = 3", f"{ind}   RETURN", f"{ind}ENDIF")

    def st_macro(self, ind):
        db = self.pick(list(DATABASES))
        self.emit(f"{ind}cFile = \"{db}\"", f"{ind}USE &cFile", f"{ind}cExpr = \"{self.readable()}\"",
                  f"{ind}? &cExpr", f"{ind}{self.own['s']} = \"&cFile..DBF\"", f"{ind}USE")

    def st_comment(self, ind):
        self.emit(f"* {self.rnd.randint(0, 99999)}: note kept from an old revision",
                  f"{ind}// {self.pick(['check', 'fixme', 'see the manual'])}",
                  f"{ind}{self.cvar()} = \"x\"  // trailing comment")

    def st_text(self, ind):
        self.emit(f"{ind}TEXT", f"   Customer report of {modname(self.k)}",
                  f"   nothing = here + is analysed", f"{ind}ENDTEXT")

    def st_contin(self, ind):
        self.emit(f"{ind}{self.cvar()} = \"Total: \" + ;",
                  f"{ind}      LTRIM(STR({self.nvar()})) + ;",
                  f"{ind}      \" of \" + {self.cvar()}")

    def st_say(self, ind):
        self.emit(f"{ind}@ {self.rnd.randint(1, 23)}, {self.rnd.randint(0, 60)} SAY {self.readable()}",
                  f"{ind}? gUser, {self.pick(self.other_pubs) if self.other_pubs else 'gUser'}")

    def st_field(self, ind):
        self.emit(f"{ind}USE CUSTOMER ALIAS CUST", f"{ind}SEEK {self.cvar()}",
                  f"{ind}IF FOUND()", f"{ind}   REPLACE BALANCE WITH BALANCE + {self.nvar()}, "
                  f"LASTORD WITH DATE()", f"{ind}   {self.own['c']} = CUST->NAME",
                  f"{ind}ENDIF", f"{ind}USE")

    TEMPLATES = ["st_assign", "st_assign", "st_if", "st_while", "st_case", "st_for", "st_get",
                 "st_store", "st_sum", "st_menu", "st_macro", "st_comment", "st_text", "st_contin",
                 "st_say", "st_field"]

    def body(self, budget):
        start = len(self.lines)
        while len(self.lines) - start < budget:
            getattr(self, self.pick(self.TEMPLATES))("   ")

    # -- routines -----------------------------------------------------------------------------
    def routine(self, j, budget):
        k = self.k
        name = rname(k, j)
        self.emit("*" + "-" * 60, f"* {name}: generated routine {j} of module {modname(k)}")
        start = len(self.lines)
        is_func = j >= CHAIN or j % 3 == 2
        if j >= CHAIN:
            self.emit(f"FUNCTION {name}(nX, cY)")
        elif is_func:
            self.emit(f"FUNCTION {name}", "PARAMETERS nArg, cArg")
        elif j == 0:
            self.emit(f"PROCEDURE {name}")
        else:
            self.emit(f"PROCEDURE {name}", "PARAMETERS nArg, cArg")
        self.emit("PRIVATE nI, cTmp, nChoice")
        if j == 0:
            self.emit(f"PRIVATE {self.own['c']}, {self.own['n']}, {self.own['s']}",
                      f"DECLARE {self.own['a']}[20]",
                      f"PUBLIC gP{k:03d}",
                      f"gP{k:03d} = \"{modname(k)}\"",
                      f"STORE 0 TO {self.own['n']}, nSum",
                      f"{self.own['c']} = \"\"",
                      f"{self.own['s']} = SPACE(8)")
        if j in (4, 9, 12):
            self.emit("PRIVATE nJ")
        if j >= CHAIN:
            self.emit(f"nI = nX", f"cTmp = cY")
        # The routine's own statements, with calls mixed in.
        calls = []
        if j + 1 < CHAIN:
            calls.append(j + 1)
        if j < CHAIN and j % 4 == 1:
            calls.append(CHAIN + (j % (ROUTINES - CHAIN)))
        if j == CHAIN:
            calls.append(CHAIN + 1)
        if j == CHAIN + 1:
            calls.append(CHAIN + 2)
        overhead = 4 + 3 * len(calls) + (4 * len(self.children) if j == CHILD_CALLER else 0)
        self.body(max(budget - (len(self.lines) - start) - overhead, 4))
        for c in calls:
            callee = rname(k, c)
            if c >= CHAIN:
                self.emit(f"   nI = {callee}({self.nvar()}, {self.cvar()})")
            elif c % 3 == 2:
                self.emit(f"   {self.own['n']} = {callee}(nI, {self.cvar()})")
            else:
                self.emit(f"   DO {callee} WITH {self.nvar()}, {self.cvar()}")
        if j == CHILD_CALLER:
            for c in self.children:
                self.emit(f"   DO {rname(c, 0)}")
        if j == ROUTINES - 1:
            self.emit("   IF nX > 0", f"      nX = {name}(nX - 1, cY)", "   ENDIF")
        if j == ROUTINES - 2:
            self.emit("   IF nX > 1", f"      nX = {rname(k, ROUTINES - 1)}(nX - 2, cY)", "   ENDIF")
        if j == CHAIN - 1:
            self.emit(f"   {self.own['c']} = {self.own['c']} + {self.up['c']}")
        if is_func:
            self.emit(f"RETURN {self.pick(['nI', 'cTmp', self.own['n']])}")
        else:
            self.emit("RETURN")
        self.emit("")

    def main_body(self):
        self.emit("* Main program of the generated benchmark application.",
                  "* The body declares the application's publics and the top privates.",
                  "SET TALK OFF", "SET DELETED ON",
                  "PUBLIC cCompany, gUser, gToday",
                  "PRIVATE cMainA, nMainT, cMainB, nSum, nCount, nChoice, cFile, cExpr",
                  "cCompany = \"Generated Ltd\"", "gUser = \"ADMIN\"", "gToday = DATE()",
                  "STORE 0 TO nMainT, nSum, nCount", "cMainA = \"\"", "cMainB = SPACE(10)",
                  "cFile = \"CUSTOMER\"", "cExpr = \"cCompany\"",
                  f"DO {rname(0, 0)}", "QUIT", "")

    def build(self):
        if self.k == 0:
            self.main_body()
        budget = max((self.target - len(self.lines)) // ROUTINES - 1, 8)
        for j in range(ROUTINES):
            self.routine(j, budget)
        return "\r\n".join(self.lines).encode("ascii") + b"\r\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("dir")
    ap.add_argument("--modules", type=int, default=999)
    ap.add_argument("--seed", type=int, default=1987)
    ap.add_argument("--lines", type=int, default=800, help="lines per module (about)")
    a = ap.parse_args()
    if not 1 <= a.modules <= 999:
        ap.error("--modules must be 1 to 999")
    src = os.path.join(a.dir, "src")
    db = os.path.join(a.dir, "db")
    os.makedirs(src, exist_ok=True)
    os.makedirs(db, exist_ok=True)
    os.makedirs(os.path.join(a.dir, "out"), exist_ok=True)
    for name, fields in DATABASES.items():
        write_dbf(os.path.join(db, name + ".DBF"), fields)
    total = 0
    for k in range(a.modules):
        data = Module(k, a.modules, a.seed, a.lines).build()
        if k % 97 == 96:
            data += b"\x1a"  # some editors of the time ended files with Ctrl-Z
        total += len(data)
        with open(os.path.join(src, modname(k) + ".PRG"), "wb") as f:
            f.write(data)
    with open(os.path.join(a.dir, "TARVX.CFG"), "w", newline="\r\n") as f:
        f.write("# Generated benchmark application\n"
                "SOURCEDIR=src\nDATABASEDIR=db\nTARGETDIR=out\nMAINMODULE=MAIN\n")
    print(f"{a.modules} modules, {total} bytes of source in {src}")


if __name__ == "__main__":
    main()
