#!/usr/bin/env python3
"""Checks with z3 that torvane's rewritten guards mean what the originals mean.

For a few seeded random automata with mixed linear guards, the script writes
the qel file, runs torvane on it, reads the constraint listing and the
rewritten automaton, replaces every constraint variable of each rewritten
guard by its listed constraint and asks z3 to prove the result equivalent to
the original guard over the reals. It also checks that each constraint is
listed once, under a distinct name, and appended as a bool input in listing
order.

Usage: z3_guard_equivalence.py <torvane binary>
(exit 77 when z3 is missing, 1 when the test command requires every tool)
"""
import os
import random
import re
import subprocess
import sys
import tempfile
from fractions import Fraction

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tests", "support"))
from required_tools import missing_tools_status  # noqa: E402

NUMERIC = [("x", "int"), ("y", "integer"), ("speed_2", "byte"), ("ah", "int"),
           ("beefh", "integer"), ("t", "float")]
BOOLEAN = [("go", "bool")]


# ---------------------------------------------------------------- guards
# A linear form is a list of (coefficient, atom) monomials; an atom is a
# variable name or a nested linear form. Boolean nodes are tuples.

def form_value(form):
    """The coefficients of a linear form, as {name: Fraction}."""
    total = {}
    for coef, atom in form:
        inner = {atom: Fraction(1)} if isinstance(atom, str) else form_value(atom)
        for name, c in inner.items():
            total[name] = total.get(name, 0) + coef * c
    return total


def constant_text(rng, value):
    """One of the written forms of a constant of the given value."""
    if value.denominator == 1:
        n = value.numerator
        forms = [str(n)]
        if n >= 0:
            digits = "%x" % n
            forms.append((digits if digits[0].isdigit() else "0" + digits) + "h")
        if n > 0 and n % 100 == 0:
            forms.append("%de2" % (n // 100))
        return rng.choice(forms)
    text = "%s" % float(value)
    # the tokenizer keeps "," in a number only when no minus sign leads it
    return text if value < 0 or rng.random() < 0.7 else text.replace(".", ",")


def random_constant(rng):
    choice = rng.random()
    if choice < 0.5:
        return Fraction(rng.randint(-20, 20))
    if choice < 0.6:
        return Fraction(rng.choice([100, 300, 1200]))
    return Fraction(rng.randint(-80, 80), rng.choice([2, 4, 5, 8, 10]))


def random_form(rng, depth=0):
    while True:
        form = []
        for i in range(rng.randint(1, 3)):
            name = rng.choice(NUMERIC)[0]
            if depth < 1 and rng.random() < 0.15:
                atom = random_form(rng, depth + 1)
            else:
                atom = name
            coef = Fraction(1) if rng.random() < 0.4 else random_constant(rng)
            if coef == 0:
                coef = Fraction(1)
            form.append((coef, atom))
        if any(c != 0 for c in form_value(form).values()):
            return form


def render_form(rng, form):
    parts = []
    for i, (coef, atom) in enumerate(form):
        atom_text = atom if isinstance(atom, str) else (
            rng.choice(["( %s )", "[%s]", "(%s)"]) % render_form(rng, atom))
        sign = ""
        if coef < 0 and rng.random() < 0.5:
            # a subtraction or a unary minus in front of the monomial
            sign, coef = "-", -coef
        mono = atom_text if coef == 1 and rng.random() < 0.7 else (
            "%s * %s" % (constant_text(rng, coef), atom_text))
        if i == 0:
            parts.append(("- " if sign else "") + mono)
        else:
            parts.append((" - " if sign else " + ") + mono)
    return "".join(parts)


def random_guard(rng, depth=0):
    r = rng.random()
    if depth >= 3 or r < 0.35:
        if rng.random() < 0.04:
            return (rng.choice(["true", "false"]),)
        op = rng.choice(["<", "<=", ">", ">=", "==", "!="])
        return ("cmp", op, random_form(rng), random_constant(rng))
    if r < 0.45:
        return ("not", random_guard(rng, depth + 1))
    op = rng.choice(["or", "and", "and", "or", "xor", "xnor"])
    return (op, random_guard(rng, depth + 1), random_guard(rng, depth + 1))


SPELLINGS = {
    "or": ["or", "OR", "|", "+"], "and": ["and", "AND", "&", "*"],
    "xor": ["xor", "XOR"], "xnor": ["xnor", "XNOR"],
    "not": ["not ", "NOT ", "! ", "~", "!"],
    "<": ["<"], "<=": ["<=", "< ="], ">": [">"], ">=": [">=", "> ="],
    "==": ["==", "= ="], "!=": ["!=", "not =", "~="],
}
LEVEL = {"or": 0, "xor": 0, "xnor": 0, "and": 1}


def render_guard(rng, g, context=0):
    """Text of g; context 0 takes a sum, 1 a product, 2 a factor."""
    kind = g[0]
    if kind in ("true", "false"):
        return rng.choice([kind, kind.upper()])
    if kind == "cmp":
        _, op, form, k = g
        text = "%s %s %s" % (render_form(rng, form), rng.choice(SPELLINGS[op]),
                             constant_text(rng, k))
        return text if context < 2 or rng.random() < 0.5 else "(%s)" % text
    if kind == "not":
        return rng.choice(SPELLINGS["not"]) + render_guard(rng, g[1], 2)
    level = LEVEL[kind]
    text = "%s %s %s" % (render_guard(rng, g[1], level),
                         rng.choice(SPELLINGS[kind]),
                         render_guard(rng, g[2], level + 1))
    if level < context:
        return rng.choice(["(%s)", "[%s]", "( %s )"]) % text
    return text


# ---------------------------------------------------------------- SMT-LIB
def smt_number(value):
    n, d = value.numerator, value.denominator
    num = "(- %d)" % -n if n < 0 else "%d" % n
    return num if d == 1 else "(/ %s %d)" % (num, d)


def smt_sum(coeffs):
    terms = ["(* %s %s)" % (smt_number(c), name) for name, c in sorted(coeffs.items()) if c != 0]
    if not terms:
        return "0"
    return terms[0] if len(terms) == 1 else "(+ %s)" % " ".join(terms)


def smt_guard(g):
    kind = g[0]
    if kind in ("true", "false"):
        return kind
    if kind == "cmp":
        _, op, form, k = g
        lhs, rhs = smt_sum(form_value(form)), smt_number(k)
        smt_op = {"<": "<", "<=": "<=", ">": ">", ">=": ">=", "==": "="}.get(op)
        if smt_op:
            return "(%s %s %s)" % (smt_op, lhs, rhs)
        return "(not (= %s %s))" % (lhs, rhs)
    if kind == "not":
        return "(not %s)" % smt_guard(g[1])
    op = {"or": "or", "and": "and", "xor": "xor", "xnor": "="}[kind]
    return "(%s %s %s)" % (op, smt_guard(g[1]), smt_guard(g[2]))


def parse_rational(text):
    m = re.fullmatch(r"\((-?\d+)/(\d+)\)", text)
    if m:
        return Fraction(int(m.group(1)), int(m.group(2)))
    if re.fullmatch(r"-?\d+", text):
        return Fraction(int(text))
    raise ValueError("not a finite rational: %r" % text)


def parse_constraint(text):
    """{name: coefficient}, constant of a listed constraint text."""
    lhs, rhs = text.rsplit(" < ", 1)
    coeffs, sign = {}, 1
    for token in lhs.split():
        if token in "+-":
            sign = 1 if token == "+" else -1
            continue
        coef_text, _, name = token.rpartition("*")
        coef = parse_rational(coef_text) if coef_text else Fraction(1)
        coeffs[name] = coeffs.get(name, 0) + sign * coef
        sign = 1
    return coeffs, parse_rational(rhs)


def smt_cover(cover, constraints):
    """SMT text of a sum of products over constraint variables."""
    if cover in ("0", "1"):
        return "false" if cover == "0" else "true"
    cubes = []
    for cube in cover.split(" or "):
        literals = []
        for literal in cube.split(" and "):
            negative = literal.startswith("not ")
            name = literal[4:] if negative else literal
            coeffs, k = constraints[name]
            atom = "(< %s %s)" % (smt_sum(coeffs), smt_number(k))
            literals.append("(not %s)" % atom if negative else atom)
        cubes.append(literals[0] if len(literals) == 1 else "(and %s)" % " ".join(literals))
    return cubes[0] if len(cubes) == 1 else "(or %s)" % " ".join(cubes)


# ---------------------------------------------------------------- qel
def qel_text(name, guards):
    inputs = ",\n".join("%s: %s" % d for d in NUMERIC + BOOLEAN)
    states = ",\n".join('NS: "S%d" %d 10 : -1 : ' % (i, 10 * i) for i in range(3))
    transitions = ['From: -1 To: 0 By: : 1 1 0 "" / ']
    for i, g in enumerate(guards):
        transitions.append('From: %d To: %d By: : 5 5 0 "%s" / ' % (i % 3, (i + 1) % 3, g))
    return ("Name: %s : basic_model:;\n\nType:\n;\n\nInput:\n%s\n;\n\nSensor:\n;\n\n"
            "Output:\n;\n\nLocal:\n;\n\nVariable:\n;\n\nRun:\n;\n\nFunction:\n;\n\n"
            "Constant:\n;\n\nPre:\n;\n\nAction:\n;\n\nStar:\n%s\n;\n\nTransition:\n%s\n;\n"
            % (name, inputs, states, ",\n".join(transitions)))


def written_guards_and_inputs(path):
    text = open(path).read()
    guards = re.findall(r'^From: .* "([^"]*)" /', text, re.M)
    section = text.split("Input:\n", 1)[1].split(";", 1)[0]
    inputs = [line.rstrip(",").strip() for line in section.splitlines() if line.strip()]
    return guards, inputs


def check_guards(torvane, folder, name, trees, texts):
    """Runs torvane on an automaton of the guards; a list of failures, or
    (failures, guards, constraints, rewritten guards)."""
    seed = name
    with open(os.path.join(folder, name + ".qel"), "w") as f:
        f.write(qel_text(name, texts))
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    run = subprocess.run([torvane, name, "-t", name + "_out"], cwd=folder, env=env,
                         capture_output=True, text=True)
    failures = []
    if run.returncode != 0:
        return ["%s: torvane ended with %d\n%s%s" % (seed, run.returncode, run.stdout,
                                                     run.stderr)]
    listing = re.findall(r'^(constrainT_\d+): "(.*)"$', run.stdout, re.M)
    names = [n for n, _ in listing]
    if len(set(names)) != len(names):
        failures.append("%s: a constraint name is listed twice" % seed)
    try:
        constraints = {n: parse_constraint(t) for n, t in listing}
    except ValueError as e:
        return failures + ["%s: a listed constraint is not a finite one: %s" % (seed, e)]
    if any(not any(c != 0 for c in coeffs.values()) for coeffs, _ in constraints.values()):
        failures.append("%s: a constraint without a variable is listed" % seed)
    if len({(tuple(sorted(c.items())), k) for c, k in constraints.values()}) != len(names):
        failures.append("%s: a constraint is listed twice" % seed)
    if sorted(names) != sorted("constrainT_%d" % i for i in range(len(names))):
        failures.append("%s: constraint numbers are not 0 .. n-1" % seed)

    rewritten, inputs = written_guards_and_inputs(os.path.join(folder, name + "_out.qel"))
    expected_inputs = ["t: float", "go: bool"] + ["%s: bool" % n for n in names]
    if inputs != expected_inputs:
        failures.append("%s: inputs %s, expected %s" % (seed, inputs, expected_inputs))

    script = ["(set-option :produce-models false)"]
    script += ["(declare-const %s Real)" % n for n, _ in NUMERIC]
    for i, (tree, cover) in enumerate(zip(trees, rewritten[1:])):
        script += ["(push)", "(assert (not (= %s %s)))" % (smt_guard(tree),
                                                           smt_cover(cover, constraints)),
                   "(check-sat)", "(pop)"]
    z3 = subprocess.run(["z3", "-in"], input="\n".join(script) + "\n", capture_output=True,
                        text=True)
    answers = z3.stdout.split()
    if len(answers) != len(trees):
        failures.append("%s: z3 said %r %s" % (seed, z3.stdout, z3.stderr))
    for i, answer in enumerate(answers):
        if answer != "unsat":
            failures.append("%s: guard %r rewritten %r is not equivalent (%s)"
                            % (seed, texts[i], rewritten[i + 1], answer))
    return failures, len(trees), len(names), rewritten[1:]


def check_automaton(torvane, folder, seed, transitions):
    rng = random.Random(seed)
    trees = [random_guard(rng) for _ in range(transitions)]
    texts = [render_guard(rng, g) for g in trees]
    return check_guards(torvane, folder, "auto%d" % seed, trees, texts)


def cmp(op, form, k):
    return ("cmp", op, [(Fraction(c), name) for c, name in form], Fraction(k))


# Comparisons whose numeric terms cancel are the constants they evaluate to,
# alone and within guards: (guard text, its tree, the written guard or None
# when it keeps a constraint).
CANCELLING = [
    ("speed_2 - speed_2 >= 1", cmp(">=", [(1, "speed_2"), (-1, "speed_2")], 1), "0"),
    ("0*x < 1", cmp("<", [(0, "x")], 1), "1"),
    ("0*x < 0", cmp("<", [(0, "x")], 0), "0"),
    ("x - x == 0", cmp("==", [(1, "x"), (-1, "x")], 0), "1"),
    ("x - x == 1", cmp("==", [(1, "x"), (-1, "x")], 1), "0"),
    ("x - x != 0", cmp("!=", [(1, "x"), (-1, "x")], 0), "0"),
    ("0 * ah != -1.5", cmp("!=", [(0, "ah")], Fraction(-3, 2)), "1"),
    ("0*x + 0*y > -1", cmp(">", [(0, "x"), (0, "y")], -1), "1"),
    ("0*x > 0", cmp(">", [(0, "x")], 0), "0"),
    ("0 * t <= 0", cmp("<=", [(0, "t")], 0), "1"),
    ("0 * t <= -2.5", cmp("<=", [(0, "t")], Fraction(-5, 2)), "0"),
    ("2 * y - y - y >= 0", cmp(">=", [(2, "y"), (-1, "y"), (-1, "y")], 0), "1"),
    ("( x - x >= 1 AND y == 65 )",
     ("and", cmp(">=", [(1, "x"), (-1, "x")], 1), cmp("==", [(1, "y")], 65)), "0"),
    ("x - x != 0 or y < 2", ("or", cmp("!=", [(1, "x"), (-1, "x")], 0), cmp("<", [(1, "y")], 2)),
     None),
    ("0*x >= 1 xor y < 2", ("xor", cmp(">=", [(0, "x")], 1), cmp("<", [(1, "y")], 2)), None),
    ("not (0 * x >= 3) and beefh - 2 * (beefh - t) - 2 * t + beefh > 0",
     ("and", ("not", cmp(">=", [(0, "x")], 3)),
      cmp(">", [(1, "beefh"), (-2, [(1, "beefh"), (-1, "t")]), (-2, "t"), (1, "beefh")], 0)), "0"),
]


def shape_guards():
    """Guards over one input, or pairs of inputs, of the shapes whose disjoint
    covers grow fastest, small enough to be written: (text, tree) pairs."""
    def atom(name, op, k):
        return "%s %s %d" % (name, op, k), cmp(op, [(1, name)], k)

    def join(op, parts):
        text, tree = parts[0]
        for t, g in parts[1:]:
            text, tree = "%s %s %s" % (text, op, t), (op, tree, g)
        return text, tree

    def nest(op, left, right):
        return "( %s %s %s )" % (left[0], op, right[0]), (op, left[1], right[1])

    shapes = []
    names = [n for n, _ in NUMERIC]
    # sums of products over distinct inputs
    shapes.append(join("or", [nest("and", atom(names[2 * i], "<", 1), atom(names[2 * i + 1], "<", 1))
                              for i in range(3)]))
    # intervals of one input
    shapes.append(join("or", [nest("and", atom("x", ">=", 2 * i), atom("x", "<", 2 * i + 1))
                              for i in range(6)]))
    # and/or nested to the left
    guard = atom("x", "<", 0)
    for i in range(1, 12):
        guard = nest("or" if i % 2 else "and", guard, atom("x", "<", i))
    shapes.append(guard)
    # a chain of ==
    shapes.append(join("or", [atom("y", "==", i) for i in range(6)]))
    # comparisons of one input nested with and, or and xor
    for step in (1, 5):
        guard = atom("y", "<", 0)
        for i in range(1, 12):
            guard = nest(["and", "or", "xor"][i % 3], atom("y", "<", i * step % 12), guard)
        shapes.append(guard)
    return shapes


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    status = missing_tools_status("z3")
    if status is not None:
        return status
    torvane = os.path.abspath(sys.argv[1])
    failures, guards, constraints = [], 0, 0

    def tally(result):
        """Adds a check's failures and counts; its written guards, or None."""
        nonlocal failures, guards, constraints
        if isinstance(result, list):
            failures += result
            return None
        failures += result[0]
        guards += result[1]
        constraints += result[2]
        return result[3] if len(result) > 3 else None

    with tempfile.TemporaryDirectory() as folder:
        # the last automaton is long enough for torvane to collect nodes on the way
        for seed, transitions in [(s, 40) for s in range(1, 9)] + [(9, 1200)]:
            tally(check_automaton(torvane, folder, seed, transitions))
        shapes = shape_guards()
        tally(check_guards(torvane, folder, "shapes", [t for _, t in shapes],
                           [text for text, _ in shapes]))
        written = tally(check_guards(torvane, folder, "cancelling", [c[1] for c in CANCELLING],
                                     [c[0] for c in CANCELLING]))
        if written is not None:
            for (text, _, expected), w in zip(CANCELLING, written):
                if expected is not None and w != expected:
                    failures.append("guard %r written %r, expected %r" % (text, w, expected))
    for f in failures:
        print("FAIL:", f)
    print("%d guards over %d constraints checked by z3" % (guards, constraints))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
