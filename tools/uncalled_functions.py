#!/usr/bin/env python3
"""Functions that nothing in the program calls.

Lists every function defined under src/ whose name no line of src/ uses
other than where it is declared or defined, with how often tests/, bench/
and tools/ use it. A word search: comments and string literals are not read
as uses, overloads and namesakes count for each other, constructors and
operators are left out, and an override counts as called (its base class or
the library calls it). Reads the definitions with universal-ctags.

    tools/uncalled_functions.py [checkout]    # prints the list; exit 1 when it is not empty
"""
import json
import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict

FOLDERS = ("src", "tests", "bench", "tools")
ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inc")
# Comments and literals, blanked line for line so that line numbers stay.
LITERALS = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', re.S)
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def blank(text):
    return LITERALS.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def main():
    os.chdir(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    ctags = shutil.which("ctags-universal") or shutil.which("ctags")
    tags = subprocess.run([ctags, "-R", "--languages=C++", "--kinds-C++=fp", "--fields=+nKSe",
                           "--output-format=json", "-f", "-", "src"],
                          capture_output=True, text=True, check=True).stdout
    lines = {}
    for top in FOLDERS:
        for folder, _, files in os.walk(top):
            for f in files:
                if f.endswith(ENDINGS):
                    path = os.path.join(folder, f)
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        lines[path] = blank(fh.read()).split("\n")

    defined = defaultdict(list)  # name -> [(path, line)] of its definitions
    declared = defaultdict(set)  # name -> {(path, line)} of its declarations and definitions
    overrides = set()
    for row in tags.splitlines():
        t = json.loads(row)
        if t.get("_type") != "tag":
            continue
        name, path, ln = t["name"], t["path"], t["line"]
        if name.startswith(("operator", "__anon", "~")) or name == "main":
            continue
        text = lines.get(path, [])
        here = text[ln - 1] if ln - 1 < len(text) else ""
        # A use inside static_assert reads to ctags as a declaration.
        if t["kind"] == "prototype" and "static_assert" in here:
            continue
        declared[name].add((path, ln))
        head = " ".join(text[ln - 1:ln + 3]).split("{")[0].split(";")[0]
        if re.search(r"\boverride\b", head):
            overrides.add(name)
        if t["kind"] == "function" and t.get("scope", "").split("::")[-1] != name:
            defined[name].append((path, ln))

    uses = defaultdict(lambda: defaultdict(int))
    for path, text in lines.items():
        top = path.split(os.sep)[0]
        for i, line in enumerate(text, 1):
            for w in set(WORD.findall(line)):
                if w in defined and (path, i) not in declared[w]:
                    uses[w][top] += 1

    rows = []
    for name, where in sorted(defined.items()):
        if name in overrides or uses[name]["src"]:
            continue
        elsewhere = ", ".join(f"{k} {v}" for k, v in sorted(uses[name].items()) if v)
        rows.append(f"{name}  {where[0][0]}:{where[0][1]}  ({elsewhere or 'no use anywhere'})")
    print(f"{len(rows)} functions defined in src that src does not call")
    print("\n".join(rows))
    return 1 if rows else 0


if __name__ == "__main__":
    sys.exit(main())
