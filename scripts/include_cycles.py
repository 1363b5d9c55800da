#!/usr/bin/env python3
"""Include cycles between modules (a module is a path without its extension: its .h and .cpp
together, with its private X_internal.h). Lists every strongly connected group of modules that include each other, with the
arrows inside it. Usage: include_cycles.py <source root>

Every arrow counts, also between the parts of one screen."""
import os, re, sys
root = sys.argv[1]
skip = {'build', 'tests', 'bench', '.git'}
inc = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
mods = {}


for d, dirs, files in os.walk(root):
    # Build folders (build/, build-fuzz/ ...) hold links to the sources, not sources.
    dirs[:] = [x for x in dirs if not (d == root and (x in skip or x.startswith('build')))]
    for f in files:
        if f.endswith(('.h', '.cpp', '.inc')):
            p = os.path.relpath(os.path.join(d, f), root)
            m = re.sub(r'_internal$', '', os.path.splitext(p)[0])
            for line in open(os.path.join(d, f), errors='replace'):
                r = inc.match(line)
                if r:
                    t = r.group(1)
                    if not os.path.exists(os.path.join(root, t)):
                        t2 = os.path.normpath(os.path.join(os.path.dirname(p), t))
                        if os.path.exists(os.path.join(root, t2)): t = t2
                        else: continue
                    tm = re.sub(r'_internal$', '', os.path.splitext(t)[0])
                    if tm != m: mods.setdefault(m, set()).add(tm)
            mods.setdefault(m, set())
# Tarjan
sys.setrecursionlimit(100000)
idx = {}; low = {}; st = []; on = set(); sccs = []; c = [0]
def sc(v):
    idx[v] = low[v] = c[0]; c[0] += 1; st.append(v); on.add(v)
    for w in mods.get(v, ()):
        if w not in idx: sc(w); low[v] = min(low[v], low[w])
        elif w in on: low[v] = min(low[v], idx[w])
    if low[v] == idx[v]:
        comp = []
        while True:
            w = st.pop(); on.discard(w); comp.append(w)
            if w == v: break
        if len(comp) > 1: sccs.append(sorted(comp))
for v in list(mods):
    if v not in idx: sc(v)
for comp in sccs:
    print(f"cycle of {len(comp)} modules:")
    s = set(comp)
    for m in comp:
        print(f"  {m} -> {', '.join(sorted(x for x in mods[m] if x in s))}")
if not sccs: print("no include cycles")
sys.exit(1 if sccs else 0)
