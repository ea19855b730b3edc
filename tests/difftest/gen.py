#!/usr/bin/env python3
"""Generates a random S87 application for the differential test.

The application is deterministic for a given seed and set of features: the same seed and the
same switches give the same modules byte for byte. Every program it writes is valid S87 that
compiles in S87 mode, ends quickly and prints only with `?` (no dates, times or other
input), and reads no variable before it is given a value, so that the original runs cleanly.

Shape of the application:
  * MAIN.PRG and two to four other modules (MODA.PRG ...). The code before MAIN's first
    routine is the starting routine; each other module's code before its first routine (its
    body) declares that module's PUBLICs, and MAIN runs every body with DO first.
  * Routine 0 is MAIN's body; routines 1 .. N lie in random modules, each called from one
    or more routines of a lower number (so the calls form a graph without cycles, apart
    from the recursive routines that call themselves with a depth counter). The calls
    chain several routines deep and cross modules.
  * A model of which variables every routine sees (the PRIVATEs, PARAMETERS and undeclared
    assignments of every caller, intersected over all the routine's callers, and the
    PUBLICs) decides what a routine may read, so that every read finds a value.

Every kind of statement belongs to a named feature (FEATURES below); switching one off
leaves that kind out, so that a failing seed can be narrowed down and a kind of statement
that meets a known fault of the converter can be left out of a fixed run. The switches
change the random stream, so the same seed with other switches is another program.

The configuration (TARVX.CFG) is drawn per seed as well: IMPLICITLOCALS, TREEARGS,
FLAGMACROS and whether a publics file lists some of the PUBLICs, each value in about half
of the seeds.

The generator also writes gen.json beside the sources: the seed, the features, the drawn
configuration and the places (module and line) of the statements whose difference the
converter may explain by a report line; such a statement is led by a ? line that prints its
kind and place ("macro_vars MODA.PRG:12"), so that the driver can tell which statement a
difference begins at. A DO ... WITH that passes a PUBLIC of another module or a caller's
variable is followed by a ? line as well ("dowith_public MODA.PRG:12 done"): a difference
that begins while the DO runs begins at that statement.

Usage: gen.py DIR [--seed S] [--off FEATURE,...] [--routines N]
"""

import argparse
import json
import os
import random

# name -> what the feature adds to the programs.
FEATURES = {
    "privates": "PRIVATEs read and assigned by routines called several calls deeper, across modules",
    "publics": "PUBLICs declared in each module's body, read and assigned from every module",
    "arrays": "PRIVATE and PUBLIC arrays: element reads and assignments, LEN()",
    "store": "STORE <value> TO <variables>, the value of literals, PUBLICs and own variables",
    "store_reads_target": "STORE whose value reads one of the variables it assigns",
    "store_reads_inherited": "STORE whose value reads a caller's variable",
    "for": "FOR loops on a PRIVATE counter",
    "for_inherited": "FOR loops on a PRIVATE counter that the routines called from there read",
    "for_public": "FOR loops whose counter is a PUBLIC of another module",
    "params": "routines with PARAMETERS, called with arguments",
    "dowith": "DO ... WITH variables (by reference), the called routine assigning its parameters",
    "dowith_public": "DO ... WITH a PUBLIC of another module",
    "dowith_inherited": "DO ... WITH a caller's variable",
    "param_inherit": "a PARAMETERS variable read and assigned by a routine the routine calls",
    "funcs": "FUNCTIONs called in expressions and returning a value",
    "multicaller": "routines called from several routines",
    "shadow": "a PRIVATE of the name of a caller's PRIVATE",
    "shadow_public": "a PRIVATE of the name of a PUBLIC",
    "recursion": "recursion with a depth counter (a parameter, or a PRIVATE of the caller)",
    "recursion_privates": "PRIVATEs and undeclared assignments of a recursive routine, read by the routines it calls",
    "keyword_names": "routines named by keywords (Report, Total, List ...)",
    "macros": "macros of literal expressions, and of PUBLICs listed in the publics file",
    "macro_vars": "macros naming PRIVATEs",
    "macro_holder": "a macro whose text is in a caller's PRIVATE",
    "type": "TYPE() of the routine's own variables",
    "type_others": "TYPE() of callers' variables, PUBLICs and undeclared names",
    "iif": "IIF() in assignments and in ? lists",
    "implicit": "variables assigned without a declaration, read in that routine",
    "implicit_inherited": "variables assigned without a declaration, read and assigned in called routines",
    "return_read": "an inherited variable read only on a function's RETURN line",
    "print_compare": "? <variable> = <value>: a comparison in a ? list, of an own variable",
    "print_compare_others": "? <variable> = <value> of a caller's variable or a PUBLIC",
    "noreturn": "module bodies (MAIN's too) that end without RETURN",
    "if": "IF ... ELSE ... ENDIF blocks around statements and calls",
    "incdec": "nA++, nA--, --nA, nA += 2, nA -= 2 on the routine's own variables",
    "incdec_others": "the same on callers' variables and PUBLICs",
    "separators": "two statements on one line, separated by ;",
}

KEYWORD_NAMES = ["Report", "Total", "Display", "Label", "List", "Sort", "Average", "Join",
                 "Count", "Locate", "Continue", "Replace", "Release", "Restore", "Update"]
MODULE_NAMES = ["MODA", "MODB", "MODC", "MODD"]
ARRAY_LEN = 3
MAX_RUNS = 40  # the most times one routine may run in a program
# A line `? "<MARK>"` right before a statement prints the statement's kind and place
# ("macro_vars MODA.PRG:12"), so that the output tells where a difference begins;
# gen.json lists these places.
MARK = "\x01%s\x01"
# A line `? "<MARK_END>"` right after a statement prints "<kind> <place> done" (the place of
# the line above it), so that a difference inside the statement's run is seen as its own.
MARK_END = "\x02%s\x02"


def vtype(name):
    """N, C or A (an array of ARRAY_LEN numbers), from the name's prefix (g for PUBLICs)."""
    return (name[1] if name[0] == "g" else name[0]).upper()


class Routine:
    def __init__(self, index, name, module, is_func):
        self.index = index
        self.name = name
        self.module = module
        self.is_func = is_func
        self.params = []       # PARAMETERS, in order
        self.privates = []     # PRIVATE names (arrays among them)
        self.implicit = []     # assigned without a declaration
        self.sites = []        # outgoing calls: callee routines, in order
        self.caller_sites = []  # (caller, visible at that call) for every incoming call
        self.inherited = {}    # name -> type, seen from every caller
        self.rec = None        # None, "param" or "private"
        self.macro_var = None  # the PRIVATE that holds the text of rt's macros
        self.depth_var = None
        self.counters = []     # depth counters of recursive callees, declared here
        self.runs = 0


class Generator:
    def __init__(self, seed, features, routines=None):
        self.r = random.Random(seed)
        self.seed = seed
        self.on = {f: (f in features) for f in FEATURES}
        self.n_routines = routines
        self.counter = 0
        self.places = []  # (kind, module, line) of the statements the driver asks about

    def fresh(self, prefix):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    def chance(self, feature, p):
        return self.on.get(feature, True) and self.r.random() < p

    # ---- the plan: modules, routines, calls, declarations ----

    def plan(self):
        r = self.r
        self.cfg = {
            "IMPLICITLOCALS": r.choice(["YES", "NO"]),
            "TREEARGS": r.choice(["YES", "NO"]),
            "FLAGMACROS": r.choice(["YES", "NO"]),
            "publicsfile": r.random() < 0.5,
        }
        self.modules = ["MAIN"] + MODULE_NAMES[: r.randint(2, 4)]
        # The PUBLICs, by the module whose body declares them.
        self.publics = {m: [] for m in self.modules}
        if self.on["publics"]:
            for m in self.modules:
                for _ in range(r.randint(1, 3)):
                    kind = r.choice("nnca" if self.on["arrays"] else "nnc")
                    self.publics[m].append(self.fresh("g%sP" % kind))
        self.public_module = {p: m for m, ps in self.publics.items() for p in ps}
        self.all_publics = [p for ps in self.publics.values() for p in ps]
        self.listed = set()
        if self.cfg["publicsfile"] and self.all_publics:
            self.listed = set(p for p in self.all_publics if r.random() < 0.5) or {self.all_publics[0]}

        n = self.n_routines or r.randint(5, 12)
        names = list(KEYWORD_NAMES)
        r.shuffle(names)
        self.routines = [Routine(0, "MAIN", "MAIN", False)]
        self.routines[0].runs = 1
        for i in range(1, n + 1):
            if self.chance("keyword_names", 0.3) and names:
                name = names.pop()
            else:
                name = "R%d" % i
            rt = Routine(i, name, r.choice(self.modules), self.chance("funcs", 0.5))
            self.routines.append(rt)
            # The first caller: one of the last few routines, so that chains grow deep.
            callers = [self.routines[r.randint(max(0, i - 3), i - 1)]]
            if self.chance("multicaller", 0.4) and i > 1:
                other = self.routines[r.randint(0, i - 1)]
                if other not in callers:
                    callers.append(other)
            # A caller's runs count every run of it, its recursive ones too.
            callers = [c for c in callers if c is callers[0] or rt.runs + c.runs <= MAX_RUNS]
            for c in callers:
                c.sites.append(rt)
                rt.runs += c.runs
            if self.chance("recursion", 0.2) and rt.runs <= MAX_RUNS // 3:
                # The depth counter is a parameter, or a PRIVATE of the one caller.
                kinds = (["param"] if self.on["params"] else []) + \
                    (["private"] if len(callers) == 1 and self.on["privates"]
                     and (callers[0].rec is None or self.on["recursion_privates"]) else [])
                rt.rec = r.choice(kinds) if kinds else None
                if rt.rec == "private":
                    rt.depth_var = self.fresh("nD")
                    callers[0].counters.append(rt.depth_var)
                rt.runs *= 3
            if self.on["params"] and (rt.rec == "param" or r.random() < 0.5):
                if rt.rec == "param":
                    rt.depth_var = self.fresh("nR")
                    rt.params.append(rt.depth_var)
                for _ in range(r.randint(0 if rt.params else 1, 2)):
                    rt.params.append(self.fresh(r.choice("nnc") + "P"))

        for rt in self.routines:
            self.declare(rt)
        self.shadowed = set(v for rt in self.routines for v in rt.privates if v in self.public_module)

    def declare(self, rt):
        """Decides rt's own variables once every caller of rt has decided its own."""
        r = self.r
        if rt.caller_sites:
            seen = None
            for _, vis in rt.caller_sites:
                seen = dict(vis) if seen is None else {k: v for k, v in seen.items() if vis.get(k) == v}
            rt.inherited = seen
        kinds = "nnnca" if self.on["arrays"] else "nnnc"
        for _ in range(r.randint(1, 3)):
            rt.privates.append(self.fresh(r.choice(kinds) + "V"))
        if self.on["shadow"]:
            mine = [v for v in rt.inherited if v not in self.public_module and v != rt.depth_var]
            if mine and r.random() < 0.4:
                rt.privates.append(r.choice(sorted(mine)))
        if self.on["shadow_public"] and self.all_publics and r.random() < 0.2 and rt.index > 0:
            names = [p for p in self.all_publics if vtype(p) != "A"]
            if names:
                rt.privates.append(r.choice(names))
        if self.on["for"]:
            rt.privates.append(self.fresh("nK"))
        if self.on["macros"] or self.on["macro_vars"]:
            rt.macro_var = self.fresh("cM")
            rt.privates.append(rt.macro_var)
        rt.privates += rt.counters
        # In a recursive routine the inner levels' undeclared assignments reach the outer
        # level's variable: that is a variable the recursion hands on (recursion_privates).
        if self.on["implicit"] and (not rt.rec or self.on["recursion_privates"]) and r.random() < 0.5:
            rt.implicit.append(self.fresh(r.choice("nc") + "U"))
        # What each of rt's calls hands on: the same set at every call, as every
        # declaration and undeclared assignment comes before the first call.
        vis = {}
        if self.on["privates"]:
            vis.update(rt.inherited)
            own = rt.privates + rt.implicit
            if rt.rec and not self.on["recursion_privates"]:
                own = [v for v in own if v in rt.counters]
            for v in own:
                if v.startswith("nK") and not self.on["for_inherited"]:
                    continue
                if v in rt.implicit and not self.on["implicit_inherited"]:
                    continue
                vis[v] = vtype(v)
            if self.on["param_inherit"]:
                for v in rt.params:
                    vis[v] = vtype(v)
            for p in self.all_publics:
                vis.pop(p, None)  # a PUBLIC is seen everywhere, shadowed or not
        for callee in rt.sites:
            if callee is not rt:
                callee.caller_sites.append((rt, vis))

    # ---- statements ----

    def visible(self, rt):
        """name -> type of every variable rt's statements may use."""
        v = dict(rt.inherited)
        for p in self.all_publics:
            v[p] = vtype(p)
        for x in rt.params + rt.privates + rt.implicit:
            v[x] = vtype(x)
        return v

    def pick(self, vis, t):
        """A random variable of type t among vis, or None."""
        c = sorted(k for k, v in vis.items() if v == t)
        return self.r.choice(c) if c else None

    def target(self, vis, t):
        """A variable of type t that a statement may assign: any but the depth counters."""
        return self.pick({k: v for k, v in vis.items() if not k.startswith(("nD", "nR"))}, t)

    def num(self, vis, depth=0):
        r = self.r
        k = r.randint(0, 6 if depth < 2 else 1)
        v = self.pick(vis, "N")
        a = self.pick(vis, "A")
        if k == 0 or (v is None and k in (1, 2, 3)):
            return str(r.randint(0, 9))
        if k == 1:
            return v
        if k == 2:
            return "%s %s %d" % (v, r.choice("+-"), r.randint(1, 9))
        if k == 3:
            return "(%s * %d) %% 97" % (v, r.randint(2, 5))
        if k == 4 and a:
            return "%s[%d]" % (a, r.randint(1, ARRAY_LEN))
        if k == 5 and self.on["iif"]:
            return "IIF(%s, %s, %s)" % (self.cond(vis), self.num(vis, depth + 1), self.num(vis, depth + 1))
        if k == 6:
            c = self.pick(vis, "C")
            if c:
                return "LEN(%s)" % c
        return "%s + %s" % (self.num(vis, depth + 1), self.num(vis, depth + 1))

    def chr(self, vis):
        r = self.r
        c = self.pick(vis, "C")
        k = r.randint(0, 4)
        if c is None or k == 0:
            return '"%s"' % r.choice(["ab", "xyz", "Q", "mn", ""])
        if k == 1:
            return c
        if k == 2:
            return 'RIGHT(%s + "%s", 6)' % (c, r.choice("abcxyz"))
        if k == 3:
            return "LTRIM(STR(%s))" % self.num(vis, 1)
        return "SUBSTR(%s, 1, 2)" % c

    def expr(self, vis, t):
        return self.num(vis) if t == "N" else self.chr(vis)

    def cond(self, vis):
        r = self.r
        c = self.pick(vis, "C")
        if c and r.random() < 0.3:
            return '%s == "%s"' % (c, r.choice(["ab", "Q", ""]))
        n = self.pick(vis, "N")
        if n is None:
            return ".T."
        return "%s %s %d" % (n, r.choice(["<", ">", "<=", ">=", "<>"]), r.randint(0, 9))

    def assign(self, vis):
        r = self.r
        name = self.target(vis, r.choice("NNCA")) or self.target(vis, "N")
        if name is None:
            return []
        if vtype(name) == "A":
            return ["%s[%d] = %s" % (name, r.randint(1, ARRAY_LEN), self.num(vis))]
        return ["%s = %s" % (name, self.expr(vis, vtype(name)))]

    def show(self, rt, vis):
        r = self.r
        items = ['"%s"' % rt.name]
        names = sorted(vis)
        for v in r.sample(names, min(len(names), r.randint(1, 3))):
            items.append("%s[%d], LEN(%s)" % (v, r.randint(1, ARRAY_LEN), v) if vtype(v) == "A" else v)
        return ["? " + ", ".join(items)]

    def macro_holder(self, rt, vis):
        """The variable that holds a macro's text: rt's own, or a caller's (macro_holder)."""
        if self.on["macro_holder"]:
            inh = sorted(k for k in rt.inherited if k.startswith("cM") and k in vis)
            if inh and self.r.random() < 0.5:
                return self.r.choice(inh)
        return rt.macro_var

    def statement(self, rt, vis, depth=0):
        """One random statement (a list of lines) of the features that are on."""
        r = self.r
        kinds = ["show", "show", "assign", "assign"]
        for f in ("store", "for", "for_public", "type", "type_others", "macros", "macro_vars",
                  "iif", "print_compare", "print_compare_others", "if", "incdec", "incdec_others",
                  "separators"):
            if self.on[f]:
                kinds.append(f)
        k = r.choice(kinds)
        if k == "store":
            t = r.choice("NC")
            names = sorted(x for x, y in vis.items() if y == t and not x.startswith(("nD", "nR")))
            if names:
                targets = r.sample(names, min(2, len(names)))
                # A PUBLIC that another routine's PRIVATE shadows may be a caller's variable.
                value = {x: y for x, y in vis.items() if x not in rt.inherited
                         and (x not in self.shadowed or x in rt.privates)}
                if self.on["store_reads_inherited"]:
                    value = dict(vis)
                if not self.on["store_reads_target"]:
                    value = {x: y for x, y in value.items() if x not in targets}
                return ["STORE %s TO %s" % (self.expr(value, t), ", ".join(targets))]
        if k == "for":
            counter = next((x for x in rt.privates if x.startswith("nK")), None)
            if counter:
                return (["FOR %s = 1 TO %d" % (counter, r.randint(1, 3))]
                        + ["   " + x for x in self.show(rt, vis)]
                        + ["NEXT", '? "next", %s' % counter])
        if k == "for_public":
            other = sorted(p for p, m in self.public_module.items()
                           if m != rt.module and vtype(p) == "N" and p in vis and p not in rt.privates)
            if other:
                p = r.choice(other)
                return ["FOR %s = %d TO %d" % (p, r.randint(0, 2), r.randint(2, 4)),
                        '   ? "for", %s' % p, "NEXT", '? "after", %s' % p]
        own = sorted(x for x in vis if x in rt.params or x in rt.privates or x in rt.implicit)
        if k == "type" and own:
            return ['? "type", TYPE("%s")' % r.choice(own)]
        if k == "type_others":
            names = sorted(x for x in vis if x not in own)
            return ['? "type", TYPE("%s")' % r.choice(names + ["zzNone"])]
        if k == "macros":
            m = self.macro_holder(rt, vis)
            if m:
                named = sorted(p for p in self.listed if vtype(p) != "A" and p not in self.shadowed)
                text = r.choice(named) if named and r.random() < 0.5 else \
                    "%d + %d" % (r.randint(1, 9), r.randint(1, 9))
                return ['%s = "%s"' % (m, text), '? "macro", &%s' % m]
        if k == "macro_vars":
            m = self.macro_holder(rt, vis)
            names = sorted(x for x, t in vis.items() if t != "A" and x not in self.public_module)
            if m and names:
                return ['%s = "%s"' % (m, r.choice(names)), '? "%s"' % (MARK % "macro_vars"), '? "macro", &%s' % m]
        if k == "iif":
            return ['? "iif", IIF(%s, %s, %s)' % (self.cond(vis), self.num(vis), self.num(vis))]
        if k in ("print_compare", "print_compare_others"):
            n = self.pick({x: t for x, t in vis.items() if (x in own) == (k == "print_compare")}, "N")
            if n:
                return ["? %s = %d" % (n, r.randint(0, 9))]
        if k in ("incdec", "incdec_others"):
            n = self.target({x: t for x, t in vis.items() if (x in own) == (k == "incdec")}, "N")
            if n:
                op = r.choice(["%s++", "%s--", "--%s", "++%s", "%s += 2", "%s -= 2"]) % n
                return [op, "? %s" % n]
        if k == "separators" and depth == 0:
            a = self.assign(vis) or ['? "sep"']
            return [a[0] + " ; " + self.show(rt, vis)[0]]
        if k == "if" and depth == 0:
            body = self.statement(rt, vis, 1)
            other = self.statement(rt, vis, 1)
            return (["IF " + self.cond(vis)] + ["   " + x for x in body] + ["ELSE"]
                    + ["   " + x for x in other] + ["ENDIF"])
        if k == "assign":
            return self.assign(vis)
        return self.show(rt, vis)

    def call(self, rt, callee, vis):
        """The lines of one call of callee from rt: DO for procedures (and some functions),
        an expression for functions."""
        r = self.r
        args = []
        covered = None  # the feature of a variable passed that may need a cover local
        by_ref = not callee.is_func or r.random() < 0.3
        for p in callee.params:
            t = vtype(p)
            if p == callee.depth_var:
                args.append("%s + 1" % p if callee is rt else "0")
                continue
            var = None
            if by_ref and self.on["dowith"]:
                if self.on["dowith_public"] and r.random() < 0.4:
                    var = self.target({x: vtype(x) for x in self.all_publics
                                       if self.public_module[x] != rt.module and x not in rt.privates}, t)
                    if var is not None:
                        covered = "dowith_public"
                if var is None and r.random() < 0.7:
                    # The routine's own variables and its module's PUBLICs; a caller's
                    # variable with dowith_inherited (other modules' PUBLICs above).
                    var = self.target({k: v for k, v in vis.items()
                                       if k in rt.privates or k in rt.params or k in rt.implicit
                                       or self.public_module.get(k) == rt.module
                                       or (self.on["dowith_inherited"] and k not in self.public_module)}, t)
                    if var is not None and var in rt.inherited:
                        covered = covered or "dowith_inherited"
            if var is None:
                var = self.expr(vis, t)
                if by_ref and var in vis:
                    var = "(%s)" % var  # a variable in brackets goes by value
            args.append(var)
        if by_ref:
            lines = ["DO " + callee.name + (" WITH " + ", ".join(args) if args else "")]
            if covered:
                # The DO's whole run, the routines it calls included, is marked.
                lines = ['? "%s"' % (MARK % covered)] + lines + ['? "%s"' % (MARK_END % covered)]
            back = [a for a in args if a in vis]
            if back:
                lines.append('? "back", ' + ", ".join(back))
            return lines
        target = self.target(vis, "N")
        call = "%s(%s)" % (callee.name, ", ".join(args))
        if target and r.random() < 0.5:
            return ["%s = %s" % (target, call), '? "got", %s' % target]
        return ['? "call", %s' % call]

    def body(self, rt):
        r = self.r
        vis = self.visible(rt)
        lines = []
        if rt.params:
            lines.append("PARAMETERS " + ", ".join(rt.params))
        decl = ["%s[%d]" % (v, ARRAY_LEN) if vtype(v) == "A" else v for v in rt.privates]
        if decl:
            lines.append("PRIVATE " + ", ".join(decl))
        # Each own variable gets a value before anything reads it; until then it is NIL.
        pending = set(rt.privates + rt.implicit)
        for v in rt.privates + rt.implicit:
            if vtype(v) == "A":
                lines.append("AFILL(%s, %d)" % (v, r.randint(0, 9)))
            elif v in rt.counters:
                lines.append("%s = 0" % v)
            else:
                ready = {k: t for k, t in vis.items() if k not in pending}
                lines.append("%s = %s" % (v, self.expr(ready, vtype(v))))
            pending.discard(v)
        ret = None
        if rt.is_func:
            inh = sorted(k for k, t in rt.inherited.items() if t == "N" and k not in rt.privates)
            if self.on["return_read"] and inh and r.random() < 0.5:
                # Read on the RETURN line only: kept out of every other statement.
                v = r.choice(inh)
                vis.pop(v)
                ret = "%s + %d" % (v, r.randint(1, 9))
            else:
                ret = self.num({k: vtype(k) for k in rt.params + rt.privates + rt.implicit})
        if rt.rec == "private":
            lines.append("%s = %s + 1" % (rt.depth_var, rt.depth_var))
        stmts = [self.statement(rt, vis) for _ in range(r.randint(1, 4))]
        calls = []
        for callee in rt.sites:
            c = self.call(rt, callee, vis)
            if self.on["if"] and r.random() < 0.2:
                c = ["IF " + self.cond(vis)] + ["   " + x for x in c] + ["ENDIF"]
            calls.append(c)
        if rt.rec:
            guard = "%s < %d" % (rt.depth_var, 3 if rt.rec == "private" else 2)
            calls.insert(r.randint(0, len(calls)),
                         ["IF " + guard] + ["   " + x for x in self.call(rt, rt, vis)] + ["ENDIF"])
        # Calls keep their order; the other statements fall between them.
        seq = calls[:]
        for s in stmts:
            seq.insert(r.randint(0, len(seq)), s)
        for s in seq:
            lines += s
        lines += self.show(rt, vis)
        if rt.is_func:
            lines.append("RETURN " + ret)
        elif rt.index != 0 or not self.on["noreturn"] or r.random() < 0.5:
            lines.append("RETURN")
        return lines

    def module_body(self, m):
        """The code of module m before its first routine: its PUBLICs."""
        r = self.r
        lines = []
        pubs = self.publics[m]
        if pubs:
            lines.append("PUBLIC " + ", ".join(
                "%s[%d]" % (p, ARRAY_LEN) if vtype(p) == "A" else p for p in pubs))
            for p in pubs:
                if vtype(p) == "A":
                    lines.append("AFILL(%s, %d)" % (p, r.randint(0, 9)))
                else:
                    lines.append("%s = %s" % (p, self.expr({}, vtype(p))))
        lines.append('? "body %s"%s' % (m, "".join(", " + p for p in pubs if vtype(p) != "A")))
        return lines

    # ---- writing ----

    def write(self, out):
        self.plan()
        src = os.path.join(out, "src")
        os.makedirs(src, exist_ok=True)
        texts = {m: [] for m in self.modules}
        main = self.routines[0]
        head = self.module_body("MAIN")
        for m in self.modules[1:]:
            head.append("DO " + m)
        main_lines = head + self.body(main)
        texts["MAIN"] += main_lines
        for m in self.modules[1:]:
            texts[m] += self.module_body(m)
            if not self.on["noreturn"] or self.r.random() < 0.5:
                texts[m].append("RETURN")
        others = self.routines[1:]
        self.r.shuffle(others)
        for rt in others:
            t = texts[rt.module]
            t.append("")
            t.append(("FUNCTION " if rt.is_func else "PROCEDURE ") + rt.name)
            t += self.body(rt)
        for m in self.modules:
            for i, line in enumerate(texts[m]):
                if "\x01" in line:
                    pre, kind, rest = line.split("\x01")
                    texts[m][i] = "%s%s %s.PRG:%d%s" % (pre, kind, m, i + 2, rest)
                    self.places.append([kind, m + ".PRG", i + 2])
                elif "\x02" in line:
                    pre, kind, rest = line.split("\x02")
                    texts[m][i] = "%s%s %s.PRG:%d done%s" % (pre, kind, m, i, rest)
            with open(os.path.join(src, m + ".PRG"), "w", newline="\r\n") as f:
                f.write("\n".join(texts[m]) + "\n")
        cfg = ["SOURCEDIR=src", "TARGETDIR=out", "TARGETEXT=.cl5", "MAINMODULE=MAIN",
               "DATABASEDIR=.", "IMPLICITLOCALS=" + self.cfg["IMPLICITLOCALS"],
               "TREEARGS=" + self.cfg["TREEARGS"], "FLAGMACROS=" + self.cfg["FLAGMACROS"]]
        if self.listed:
            cfg.append("PUBLICFILE=PUBLICS.TXT")
            with open(os.path.join(out, "PUBLICS.TXT"), "w") as f:
                f.write("* PUBLICs that stay PUBLIC\n" + "\n".join(sorted(self.listed)) + "\n")
        with open(os.path.join(out, "TARVX.CFG"), "w") as f:
            f.write("\n".join(cfg) + "\n")
        os.makedirs(os.path.join(out, "out"), exist_ok=True)
        with open(os.path.join(out, "gen.json"), "w") as f:
            json.dump({"seed": self.seed, "features": sorted(k for k, v in self.on.items() if v),
                       "config": self.cfg, "modules": self.modules,
                       "places": self.places}, f, indent=1)
        return self.modules


def generate(out, seed, features=None, routines=None):
    """Writes the application of seed into out; returns its modules, MAIN first."""
    return Generator(seed, set(FEATURES) if features is None else set(features), routines).write(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("dir")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--off", default="", help="comma-separated features to leave out")
    ap.add_argument("--routines", type=int, help="number of routines besides MAIN's body")
    a = ap.parse_args()
    off = set(x for x in a.off.split(",") if x)
    bad = off - set(FEATURES)
    if bad:
        ap.error("unknown feature(s): " + ", ".join(sorted(bad)))
    generate(a.dir, a.seed, set(FEATURES) - off, a.routines)


if __name__ == "__main__":
    main()
