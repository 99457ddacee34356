#!/usr/bin/env python3
"""Functions of src/ that the program never calls.

Reads the object files the program is linked from (every object under
BUILD/src) as the linker sees them: each function's symbol, and every
relocation that refers to one, from code (a call, a function's address
taken) or from data (a vtable, a table of function pointers, a static
initialiser). A function is called when something the program keeps refers
to it: data, or a function that is called itself; a function only uncalled
functions refer to is uncalled too. Namesakes in other scopes and overloads
of other names do not count for each other: a symbol is its own.

The functions are those universal-ctags finds defined under src/ (its
constructors, destructors and operators left out); a definition is matched
to its symbols by its qualified name. A definition with no symbol in the
program was compiled away: when the tests, bench or tools hold a symbol of
it, it is there for them alone and listed; when none does (a constexpr
function, read while compiling), a word of its name in src/ other than its
declarations counts as its use.

    tools/uncalled_functions.py [build-dir] [checkout]
        # prints the list (with the uses in tests, bench and tools); exit 1
        # when it is not empty, or when STILL_UNCALLED names a function the
        # program calls; build-dir defaults to build-test
"""
import json
import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

SOURCE_FOLDERS = ("src", "tests", "bench", "tools")
ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inc")
LITERALS = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', re.S)
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# Sections whose references are no use: unwinding, debugging, notes.
NOT_A_USE = (".debug", ".eh_frame", ".gcc_except_table", ".note", ".comment", ".group",
             ".stack_sizes", ".rela.debug", ".llvm")
PC_RELATIVE = {"R_X86_64_PC32", "R_X86_64_PLT32", "R_X86_64_PC64"}
# The functions still to be wired where the program needs them, or taken out
# of src with what only the tests use them for. An entry the program calls,
# or src no longer defines, must go.
STILL_UNCALLED: set[str] = set()

SECTION = re.compile(r"^\s*\[\s*(\d+)\]\s+(\S+)\s+(\S+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+[0-9a-f]+"
                     r"\s+[0-9a-f]+\s+([A-Za-z]*)\s+(\d+)\s+(\d+)\s+\d+\s*$")
SYMBOL = re.compile(r"^\s*(\d+):\s+([0-9a-f]+)\s+(0x[0-9a-f]+|\d+)\s+(\S+)\s+(\S+)\s+\S+\s+(\S+)"
                    r"\s*(\S*)")
RELOCS = re.compile(r"^Relocation section '([^']+)' at offset 0x([0-9a-f]+)")
RELOC = re.compile(r"^([0-9a-f]+)\s+([0-9a-f]+)\s+(\S+)\s+[0-9a-f]+\s+\S*\s*([+-])\s*([0-9a-f]+)$")


def blank(text):
    return LITERALS.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def read_object(path):
    """The functions an object defines and what refers to what in it.

    Returns (functions, references): functions as {symbol name: bind}, and
    references as (from, to) pairs of symbol names, `from` None for data.
    A local symbol's name is made unique to its object."""
    run = subprocess.run(["readelf", "-W", "-S", "-s", "-r", path], capture_output=True,
                         text=True)
    if run.returncode != 0:
        raise SystemExit(f"{path}: readelf cannot read it: {run.stderr.strip()}")
    out = run.stdout
    sections, by_offset, symbols, relocs, current = {}, {}, {}, [], None
    for line in out.splitlines():
        m = SECTION.match(line)
        if m:
            index, name, kind, offset, flags, _, info = m.groups()
            sections[int(index)] = (name, "X" in flags, int(info))
            by_offset[int(offset, 16)] = int(index)
            continue
        m = RELOCS.match(line)
        if m:
            current = by_offset.get(int(m.group(2), 16))
            continue
        m = SYMBOL.match(line)
        if m:
            num, value, size, kind, bind, ndx, name = m.groups()
            size = int(size, 16) if size.startswith("0x") else int(size)
            symbols[int(num)] = (int(value, 16), size, kind, bind, ndx, name)
            continue
        m = RELOC.match(line)
        if m and current is not None:
            offset, info, kind, sign, addend = m.groups()
            addend = int(addend, 16) * (-1 if sign == "-" else 1)
            relocs.append((current, int(offset, 16), int(info, 16) >> 32, kind, addend))

    def unique(name, bind):
        return name if bind != "LOCAL" else f"{path}:{name}"

    functions, in_section, at_address = {}, defaultdict(list), defaultdict(list)
    for value, size, kind, bind, ndx, name in symbols.values():
        if kind == "FUNC" and ndx.isdigit() and name:
            functions[unique(name, bind)] = bind
            in_section[int(ndx)].append((value, value + max(size, 1), unique(name, bind)))
            at_address[(ndx, value)].append(unique(name, bind))
    # Names of one function (a constructor's complete and base object forms).
    aliases = [names for names in at_address.values() if len(names) > 1]

    def at(section, offset):
        for start, end, name in in_section.get(section, ()):
            if start <= offset < end:
                return name
        return None

    references = []
    for rela, offset, sym, kind, addend in relocs:
        name, _, target_section = sections[rela]
        holder = sections.get(target_section, ("", False, 0))
        if name.startswith(NOT_A_USE) or holder[0].startswith(NOT_A_USE):
            continue
        source = at(target_section, offset) if holder[1] else None
        value, size, skind, bind, ndx, sname = symbols.get(sym, (0, 0, "", "", "", ""))
        if skind == "SECTION" and ndx.isdigit():
            target = at(int(ndx), addend + (4 if kind in PC_RELATIVE else 0))
        elif skind == "FUNC" and ndx.isdigit():
            target = unique(sname, bind)
        elif ndx == "UND" and sname:
            target = sname
        else:
            target = None
        if target and target != source:
            references.append((source, target))
    return functions, references, aliases


def read_objects(paths):
    with ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(read_object, paths))


def objects_under(folder):
    found = []
    for root, _, files in os.walk(folder):
        found += [os.path.join(root, f) for f in files if f.endswith(".o")]
    return sorted(found)


def demangled(names):
    names = sorted(names)
    out = subprocess.run(["c++filt"], input="\n".join(n.split(":")[-1] for n in names),
                         capture_output=True, text=True, check=True).stdout.splitlines()
    return dict(zip(names, out))


def without_brackets(text, opening, closing):
    out, depth = [], 0
    for ch in text:
        if ch == opening:
            depth += 1
        elif ch == closing:
            depth -= 1
        elif depth == 0:
            out.append(ch)
    return "".join(out)


def qualified(demangled_name):
    """`ns::Class::Name` of a demangled function name; None for what no
    source defines by name (lambdas, thunks, the compiler's own)."""
    name = demangled_name.replace("(anonymous namespace)::", "").replace("[abi:cxx11]", "")
    if name.startswith(("non-virtual thunk", "virtual thunk", "guard variable")) or "{" in name:
        return None
    name = without_brackets(name, "<", ">")  # template arguments
    depth, cut = 0, len(name)
    for i, ch in enumerate(name):  # the parameters: the first bracket at the top
        if ch == "(":
            cut = i
            break
    return name[:cut].strip().split(" ")[-1] or None


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-test"
    os.chdir(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), ".."))
    if not os.path.isdir(os.path.join(build, "src")):
        print(f"no build in {build}: build the program first")
        return 2
    ctags = shutil.which("ctags-universal") or shutil.which("ctags")
    tags = subprocess.run([ctags, "-R", "--languages=C++", "--kinds-C++=fp", "--fields=+nKSe",
                           "--output-format=json", "-f", "-", "src"],
                          capture_output=True, text=True, check=True).stdout
    lines = {}
    for top in SOURCE_FOLDERS:
        for folder, _, files in os.walk(top):
            for f in files:
                if f.endswith(ENDINGS):
                    path = os.path.join(folder, f)
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        lines[path] = blank(fh.read()).split("\n")

    defined = defaultdict(list)  # qualified name -> [(path, line)]
    declared = defaultdict(set)  # bare name -> {(path, line)}
    for row in tags.splitlines():
        t = json.loads(row)
        if t.get("_type") != "tag":
            continue
        name, path, ln = t["name"], t["path"], t["line"]
        if name.startswith(("operator", "__anon", "~")) or name == "main":
            continue
        text = lines.get(path, [])
        here = text[ln - 1] if ln - 1 < len(text) else ""
        if t["kind"] == "prototype" and "static_assert" in here:
            continue  # a use inside static_assert reads to ctags as a declaration
        declared[name].add((path, ln))
        scope = [s for s in t.get("scope", "").split("::") if s and not s.startswith("__anon")]
        if t["kind"] == "function" and (not scope or scope[-1] != name):
            scope = [without_brackets(s, "<", ">") for s in scope]
            defined["::".join(scope + [name])].append((path, ln))

    # The program: what its objects define and what refers to what.
    program = read_objects(objects_under(os.path.join(build, "src")))
    same = {}  # a name -> the name its function goes by

    def named(name):
        while name in same and same[name] != name:
            name = same[name]
        return name

    for _, _, aliases in program:
        for names in aliases:
            first = named(names[0])
            for other in names[1:]:
                if named(other) != first:
                    same[named(other)] = first
    referrers = defaultdict(set)
    functions = {}
    for funcs, refs, _ in program:
        for f, bind in funcs.items():
            functions[named(f)] = bind
        for source, target in refs:
            source, target = named(source) if source else None, named(target)
            if source != target:
                referrers[target].add(source)
    referrers["main"].add(None)  # the program's entry: the C runtime calls it
    # A call within its section to a function of the object's own leaves no
    # relocation: what an object keeps to itself counts as called, and the
    # compiler tells one that is not (-Wunused-function).
    for f, bind in functions.items():
        if bind == "LOCAL":
            referrers[f].add(None)
    uncalled = {f for f in functions if not referrers[f]}
    while True:  # what only uncalled functions refer to is uncalled as well
        more = {f for f in functions if f not in uncalled and referrers[f] <= uncalled}
        if not more:
            break
        uncalled |= more
    names = demangled(functions)
    called_keys, uncalled_keys = set(), set()
    for f in functions:
        key = qualified(names[f])
        if key:
            (uncalled_keys if f in uncalled else called_keys).add(key)

    # The others: which of the definitions compiled away they hold.
    others = set()
    for top in ("tests", "bench", "tools"):
        for funcs, refs, _ in read_objects(objects_under(os.path.join(build, top))):
            others.update(funcs)
            others.update(t for _, t in refs)
    other_keys = {qualified(n) for n in demangled(others).values()}

    uses = defaultdict(lambda: defaultdict(int))
    bare = {key.split("::")[-1] for key in defined}
    for path, text in lines.items():
        top = path.split(os.sep)[0]
        for i, line in enumerate(text, 1):
            for w in set(WORD.findall(line)):
                if w in bare and (path, i) not in declared[w]:
                    uses[w][top] += 1

    rows, listed = [], set()
    for key, where in sorted(defined.items()):
        if key in called_keys:
            continue
        word = key.split("::")[-1]
        if key not in uncalled_keys and key not in other_keys and uses[word]["src"]:
            continue  # compiled away, named in src: read while compiling
        if key in STILL_UNCALLED:
            listed.add(key)
            continue
        elsewhere = ", ".join(f"{k} {v}" for k, v in sorted(uses[word].items()) if v)
        rows.append(f"{key}  {where[0][0]}:{where[0][1]}  ({elsewhere or 'no use anywhere'})")
    stale = sorted(STILL_UNCALLED - listed)
    print(f"{len(rows)} functions defined in src that the program does not call"
          f" ({len(listed)} more still listed in STILL_UNCALLED)")
    print("\n".join(rows))
    for key in stale:
        print(f"STILL_UNCALLED names {key}, which the program calls or src no longer "
              f"defines: drop the entry")
    return 1 if rows or stale else 0


if __name__ == "__main__":
    sys.exit(main())
