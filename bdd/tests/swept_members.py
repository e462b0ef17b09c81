#!/usr/bin/env python3
"""Checks that the failure sweep of the BDD package names every public
function of bddpp.h: each one is swept by a row of test_failure_sweep.cpp or
listed there as one that cannot fail or as the package's own, and every
function a row or a list names is one of the header's.

    swept_members.py bddpp.h test_failure_sweep.cpp

A function is named by its class, its name and its parameter types, as in
"bddpp_manager::Bdd_and(const bdd&,const bdd&)"; overloads are told apart.
"""
import re
import sys


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    return '\n'.join(l for l in text.split('\n') if not l.strip().startswith('#'))


def normal(text):
    text = re.sub(r'\s+', ' ', text.strip())
    return re.sub(r'\s*([*&(),<>\[\]:=~])\s*', r'\1', text)


def split_top(text, sep=','):
    parts, depth, cur = [], 0, ''
    for c in text:
        if c in '(<[':
            depth += 1
        elif c in ')>]':
            depth -= 1
        if c == sep and depth == 0:
            parts.append(cur)
            cur = ''
        else:
            cur += c
    if cur.strip():
        parts.append(cur)
    return parts


def parameter_types(text):
    types = []
    for p in split_top(text):
        p = split_top(p, '=')[0].strip()  # no default value
        if p == 'void':
            continue
        if '(*' in p:
            p = re.sub(r'\(\*\s*\w+\s*\)', '(*)', p)
        else:
            m = re.match(r'^(.*[\w*&>])\s*\b([A-Za-z_]\w*)$', p)
            if m and m.group(1).strip() not in ('const', 'unsigned', 'signed', 'struct'):
                p = m.group(1)
        types.append(normal(p))
    return ','.join(types)


def first_call_paren(st):
    """The position of the '(' that opens the parameters (not one of a
    template argument or an operator's name)."""
    masked = re.sub(r'operator\s*(<<|>>|<=|>=|<|>|\(\))',
                    lambda m: 'operator' + '@' * (len(m.group(0)) - len('operator')), st)
    depth = 0
    for k, c in enumerate(masked):
        if c == '<':
            depth += 1
        elif c == '>':
            depth -= 1
        elif c == '(' and depth <= 0:
            return k
    return -1


def public_functions(header):
    src = strip_comments(header)
    keys = []
    scopes = []  # [kind, name, access]
    buf = ''
    i = 0

    def enclosing_class():
        for kind, name, access in reversed(scopes):
            if kind == 'class':
                return name, access
        return None

    def declaration(st):
        st = st.strip()
        if not st or (scopes and scopes[-1][0] != 'class'):
            return
        cls = enclosing_class()
        if cls and cls[1] != 'public':
            return
        if re.match(r'^(template\s*<[^>]*>\s*)?friend\b', st) or re.search(r'=\s*delete$', st):
            return
        pos = first_call_paren(st)
        if pos < 0:
            return
        before = st[:pos]
        if 'operator' not in before and re.search(r'(?<![=!<>])=(?!=)', before):
            return  # a variable with an initialiser
        if not cls and '::' in before.split()[-1]:
            return  # the definition of a member declared in its class
        m = re.search(r'(operator\s*(?:[^\w\s(]+|\(\)|\w[\w\s*&]*?)|~?\w+)\s*$', before)
        depth, end = 0, len(st)
        for k in range(pos, len(st)):
            depth += st[k] == '('
            depth -= st[k] == ')'
            if depth == 0:
                end = k
                break
        name = normal(m.group(1))
        keys.append((cls[0] + '::' if cls else '') + name + '(' + parameter_types(st[pos + 1:end]) + ')')

    def skip_braces(k):
        depth = 0
        while True:
            depth += src[k] == '{'
            depth -= src[k] == '}'
            k += 1
            if depth == 0:
                return k

    while i < len(src):
        c = src[i]
        if c == '{':
            st = buf.strip()
            if st.count('(') > st.count(')'):  # a brace inside parentheses
                buf += c
                i += 1
                continue
            m = re.match(r'^(?:template\s*<[^>]*>\s*)?(class|struct|union)\s+(\w+)[^()]*$', st)
            if m:
                scopes.append(['class', m.group(2), 'private' if m.group(1) == 'class' else 'public'])
                buf = ''
                i += 1
                continue
            before = st.split('(')[0] if '(' in st else ''
            if '(' in st and ('operator' in before or not re.search(r'(?<![=!<>])=(?!=)', before)):
                declaration(st)  # a function with its body
                i = skip_braces(i)
                buf = ''
                continue
            if re.match(r'^(enum|namespace|extern)\b', st):
                scopes.append(['other', '', ''])
                buf = ''
                i += 1
                continue
            j = skip_braces(i)  # a braced initialiser
            buf += src[i:j]
            i = j
            continue
        if c == '}':
            if buf.count('(') > buf.count(')'):
                buf += c
            else:
                if scopes:
                    scopes.pop()
                buf = ''
            i += 1
            continue
        if c == ';':
            declaration(buf)
            buf = ''
            i += 1
            continue
        if c == ':' and buf.strip() in ('public', 'private', 'protected') and src[i + 1] != ':':
            for scope in reversed(scopes):
                if scope[0] == 'class':
                    scope[2] = buf.strip()
                    break
            buf = ''
            i += 1
            continue
        buf += c
        i += 1
    return keys


def named_functions(test):
    """The functions the test file names, by list: the rows', the ones that
    cannot fail, the package's own; and the file's code without its texts."""
    code = re.sub(r'//[^\n]*', '', test)
    texts = []

    def text(m):
        texts.append((m.start(), m.group(1)))
        return '""'

    # literals on consecutive lines join, as the compiler joins them
    joined = re.sub(r'"[ \t]*\n\s*"', '', code)
    stripped = re.sub(r'"((?:[^"\\\n]|\\.)*)"', text, joined)
    lists = {}
    for name in ('kCannotFail', 'kPackageOwn'):
        start = joined.index(name + '[] = {')
        lists[name] = (start, joined.index('};', start))
    named = {'rows': [], 'kCannotFail': [], 'kPackageOwn': []}
    for at, t in texts:
        if not re.match(r'^[\w:~<>=!\[\]* -]+\(.*\)$', t) or ' ' in t.split('(')[0].replace('operator ', ''):
            continue
        where = 'rows'
        for name, (start, end) in lists.items():
            if start <= at <= end:
                where = name
        named[where].append(t)
    return named, stripped


def main():
    header = open(sys.argv[1]).read()
    test = open(sys.argv[2]).read()
    declared = public_functions(header)
    named, code = named_functions(test)
    faults = []
    if len(declared) < 200:
        faults.append('only %d public functions read from the header' % len(declared))
    everywhere = named['rows'] + named['kCannotFail'] + named['kPackageOwn']
    for key in declared:
        if key not in everywhere:
            faults.append('not swept nor listed: ' + key)
    for key in sorted(set(everywhere)):
        if key not in declared:
            faults.append('named but not in the header: ' + key)
    for key in sorted(set(named['rows'])):
        if key in named['kCannotFail'] or key in named['kPackageOwn']:
            faults.append('both swept and listed apart: ' + key)
        # a row calls what it names (constructors, destructors and
        # operators aside, which no name calls)
        name = key.split('(')[0].split('::')[-1]
        if 'operator' in name or name.startswith('~') or key.split('(')[0].count('::') == 1 and \
                key.split('::')[0] == name:
            continue
        if not re.search(r'\b' + re.escape(name) + r'\s*\(', code):
            faults.append('named by a row but never called: ' + key)
    for key in sorted(set(named['kCannotFail']) & set(named['kPackageOwn'])):
        faults.append('in both lists: ' + key)
    for f in faults:
        print(f)
    print('%d public functions: %d swept, %d cannot fail, %d the package\'s own' %
          (len(declared), len(set(named['rows'])), len(set(named['kCannotFail'])),
           len(set(named['kPackageOwn']))))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
