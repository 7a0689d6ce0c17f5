#!/usr/bin/env python3
"""Checks that each class's member functions are defined in one library only.

A member whose body sits in another library than the class's other members (a World member
defined in levels/, say) makes the class's own library unable to link without the other one.
Usage: class_homes.py NM STAMP NAME=ARCHIVE...; prints each class defined in more than one
library with the members found in each, and exits 1 if there is one; touches STAMP otherwise.
"""
import collections
import re
import subprocess
import sys


def scope_of(name):
    """The scope of a demangled function name ("A::B::f(int) const" -> "A::B"), or None."""
    depth = 0
    end = None
    for i, c in enumerate(name):
        if c in "<(":
            if c == "(" and depth == 0:
                end = i
                break
            depth += 1
        elif c in ">)":
            depth -= 1
    head = name[:end] if end is not None else name
    # The last "::" outside template arguments separates the scope from the function's name.
    depth = 0
    cut = -1
    for i in range(len(head) - 1):
        c = head[i]
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0 and head[i : i + 2] == "::":
            cut = i
    return head[:cut] if cut > 0 else None


def main():
    nm, stamp, pairs = sys.argv[1], sys.argv[2], sys.argv[3:]
    defined = collections.defaultdict(lambda: collections.defaultdict(set))
    classes = set()
    for pair in pairs:
        library, archive = pair.split("=", 1)
        out = subprocess.run([nm, "-C", "--defined-only", archive], check=True,
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            m = re.match(r"^[0-9a-fA-F]+ ([A-Za-z]) (.*)$", line)
            if not m:
                continue
            kind, name = m.groups()
            for prefix in ("vtable for ", "typeinfo for "):
                if name.startswith(prefix):
                    classes.add(name[len(prefix):])
            if kind != "T" or "(anonymous namespace)" in name:
                continue
            scope = scope_of(name)
            if not scope:
                continue
            defined[scope][library].add(name)
            short = scope.rsplit("::", 1)[-1]
            if re.match(r"^" + re.escape(scope) + "::~?" + re.escape(short) + r"\(", name):
                classes.add(scope)
    faults = [s for s in sorted(defined) if s in classes and len(defined[s]) > 1]
    for scope in faults:
        print(f"class {scope} has members defined in more than one library:")
        for library, names in sorted(defined[scope].items()):
            shown = sorted(names)
            print(f"  {library}: " + "; ".join(shown[:4]) + (" ..." if len(shown) > 4 else ""))
    if faults:
        return 1
    open(stamp, "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
