#!/usr/bin/env python3
"""scripts/check-layers: each fault planted in a copy of the sources is
refused, the copy as it is passes, and so does the checkout itself.

Runs the source checks only (--sources-only): the widget-free target check
and the layout check need a configured build and clang-format 14, and
scripts/test runs them on the whole tree.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run_check(root):
    run = subprocess.run([sys.executable, CHECK, "--root", root, "--sources-only"],
                         capture_output=True, text=True)
    return run.returncode, run.stderr


class PlantedTree(unittest.TestCase):
    """A copy of src/ and the top CMakeLists.txt, with one fault planted."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="check-layers-")
        self.addCleanup(shutil.rmtree, self.tmp)
        shutil.copytree(os.path.join(ROOT, "src"), os.path.join(self.tmp, "src"))
        shutil.copy(os.path.join(ROOT, "CMakeLists.txt"), self.tmp)

    def path(self, rel):
        return os.path.join(self.tmp, rel)

    def add_line_after(self, rel, anchor, line):
        """Puts `line` after the first line of file `rel` that starts with `anchor`."""
        text = read(self.path(rel))
        m = re.search(rf"^{re.escape(anchor)}.*$", text, re.M)
        self.assertIsNotNone(m, f"{rel} has no line starting with {anchor}")
        text = text[:m.end()] + "\n" + line + text[m.end():]
        write(self.path(rel), text)
        return text[:m.end()].count("\n") + 2

    def replace(self, rel, old, new):
        text = read(self.path(rel))
        self.assertIn(old, text)
        write(self.path(rel), text.replace(old, new, 1))

    def assertEachRefused(self, cases):
        """Plants each (file, lines, what the check says) at once after the
        file's first include and runs the check once: each is refused at the
        line its directive starts on."""
        for rel, lines, _ in cases:
            self.add_line_after(rel, "#include", lines)
        rc, err = run_check(self.tmp)
        self.assertEqual(rc, 1, err)
        for rel, lines, said in cases:
            with self.subTest(include=lines, file=rel):
                physical = lines.split("\n")
                directive = [p for i, p in enumerate(physical)
                             if i == 0 or not physical[i - 1].endswith("\\")][-1]
                line = read(self.path(rel)).split("\n").index(directive) + 1
                self.assertRegex(err, rf"{re.escape(rel)}:{line}: " + said)

    def assertRefused(self, *expected):
        rc, err = run_check(self.tmp)
        self.assertEqual(rc, 1, err)
        for e in expected:
            self.assertRegex(err, e)

    def test_copy_as_it_is_passes(self):
        rc, err = run_check(self.tmp)
        self.assertEqual(rc, 0, err)

    def test_include_forms(self):
        # (file, include lines, what the check says), planted at once.
        cases = [
            ("src/counters/CommPort.cpp", '#include "../kernel/ElemRecord.h"',
             r'includes "\.\./kernel/ElemRecord\.h", a path out of its directory'),
            ("src/kernel/Solver.cpp", '#include "../kernel/Solver.h"',
             r'includes "\.\./kernel/Solver\.h", a path out of its directory'),
            ("src/kernel/Solver.cpp", "#include <measuring/CommandCycle.h>",
             r"includes <measuring/CommandCycle\.h> from measuring, which stands after kernel"),
            ("src/kernel/Solver.cpp", '#include "app/AppParts.h"',
             r'includes "app/AppParts\.h" from app, which stands after kernel'),
            ("src/keyin/Keyin.cpp", '#include "dialogs/RecallKeypad.h"',
             r'includes "dialogs/RecallKeypad\.h", found beside it in '
             r"src/keyin/dialogs/RecallKeypad\.h, a header of keyin/dialogs"),
            # A header name holds no comment: the compiler reads the whole path.
            ("src/kernel/Solver.cpp", '#include "commands//Arming.h"',
             r'includes "commands//Arming\.h" from commands, which stands after kernel'),
            ("src/kernel/Solver.cpp", "#include <commands//Arming.h> // the arming",
             r"includes <commands//Arming\.h> from commands, which stands after kernel"),
            ("src/kernel/Solver.cpp", '/* the arming */ #include "commands/Arming.h"',
             r'includes "commands/Arming\.h" from commands, which stands after kernel'),
            # A line splice inside the directive.
            ("src/kernel/Solver.cpp", '#inc\\\nlude "commands/Arming.h"',
             r'includes "commands/Arming\.h" from commands, which stands after kernel'),
            # The header named by a macro.
            ("src/kernel/Solver.cpp",
             '#define PLANTED_QUOTED "commands/Arming.h"\n#define PLANTED PLANTED_QUOTED\n'
             "#include PLANTED",
             r'includes PLANTED \("commands/Arming\.h"\) from commands, which stands after '
             r"kernel"),
            ("src/kernel/Solver.cpp", "#define PLANTED_ARMING <commands/Arming.h>\n"
             "#include PLANTED_ARMING",
             r"includes PLANTED_ARMING \(<commands/Arming\.h>\) from commands"),
            ("src/kernel/Solver.cpp", "#define PLANTED_NAME(x) #x\n"
             "#include PLANTED_NAME(commands/Arming.h)",
             r"includes PLANTED_NAME\(commands/Arming\.h\), which names no header the check "
             r"can read"),
            ("src/kernel/Solver.cpp", "#include PLANTED_ELSEWHERE",
             r"includes PLANTED_ELSEWHERE, which names no header the check can read"),
            # The digraph of "#", and the directives that include as #include does.
            ("src/kernel/Solver.cpp", '%:  include "commands/Arming.h"',
             r'includes "commands/Arming\.h" from commands, which stands after kernel'),
            ("src/kernel/Solver.cpp", "#include_next <commands/Arming.h>",
             r"includes <commands/Arming\.h> from commands, which stands after kernel"),
            ("src/kernel/Solver.cpp", '# import "commands/Arming.h"',
             r'includes "commands/Arming\.h" from commands, which stands after kernel'),
        ]
        self.assertEachRefused(cases)

    def test_include_outside_the_declared_dependencies(self):
        # (file, include lines, what the check says), planted at once. The
        # folder of the header stands lower, but the library does not link it.
        cases = [
            ("src/focus/FocusArea.cpp", '#include "programlines/CommandCodes.h"',
             r"includes \"programlines/CommandCodes\.h\", a header of programlines, which "
             r"focus does not link: declare the dependency in src/focus/CMakeLists\.txt"),
            ("src/lights/control/LightController.cpp", "#include <kernel/Solver.h>",
             r"includes <kernel/Solver\.h>, a header of kernel, which lights_control does not "
             r"link"),
            # The widget-free part of a folder including its window's header.
            ("src/counters/CommPort.cpp", '#include "counters/frmCounter.h"',
             r'includes "counters/frmCounter\.h", a header of counters, which counters_core '
             r"does not link"),
            ("src/counters/PointWait.h", '#include "frmSimulator.h"',
             r'includes "frmSimulator\.h", a header of counters, which counters_core does not '
             r"link"),
            # A macro hides nothing.
            ("src/focus/FocusArea.cpp",
             '#define PLANTED_CODES "programlines/CommandCodes.h"\n#include PLANTED_CODES',
             r'includes PLANTED_CODES \("programlines/CommandCodes\.h"\), a header of '
             r"programlines, which focus does not link"),
        ]
        self.assertEachRefused(cases)

    def test_include_passes_once_the_dependency_is_declared(self):
        self.add_line_after("src/focus/FocusArea.cpp", "#include",
                            '#include "programlines/CommandCodes.h"')
        self.replace("src/focus/CMakeLists.txt", "platform_devices)",
                     "platform_devices programlines)")
        rc, err = run_check(self.tmp)
        self.assertEqual(rc, 0, err)

    def test_bare_include_of_own_folder_passes(self):
        self.add_line_after("src/kernel/Solver.cpp", "#include", '#include "ElemRecord.h"')
        self.add_line_after("src/kernel/Solver.cpp", "#include", "#include <kernel/Recall.h>")
        rc, err = run_check(self.tmp)
        self.assertEqual(rc, 0, err)

    def test_link_header_in_every_form(self):
        # A link's header included by another link's file, each form alone.
        rel = "src/app/ProgramLink.cpp"
        original = read(self.path(rel))
        for include in ('#include "app/CncLink.h"', '#include "CncLink.h"',
                        "#include <app/CncLink.h>", '#include "./CncLink.h"'):
            with self.subTest(include=include):
                line = self.add_line_after(rel, "#include", include)
                self.assertRefused(rf"{re.escape(rel)}:{line}: includes "
                                   r"[\"<](app/|\./)?CncLink\.h[\">], the header of CncLink")
                write(self.path(rel), original)

    def test_link_in_the_shared_state(self):
        cases = [
            ("class ImageLink;", "ImageLink* image = nullptr;",
             r"AppParts\.h:\d+: declares ImageLink"),
            ("class CoordLink;", "std::unique_ptr<CoordLink> coordLink;",
             r"AppParts\.h:\d+: declares CoordLink"),
            ("", "app::MeasuringLink *measuring, *other;",
             r"AppParts\.h:\d+: names the link MeasuringLink"),
        ]
        rel = "src/app/AppParts.h"
        original = read(self.path(rel))
        for declaration, member, said in cases:
            with self.subTest(member=member):
                if declaration:
                    self.replace(rel, "namespace app {\n", f"namespace app {{\n{declaration}\n")
                self.add_line_after(rel, "    bool ended", "    " + member)
                self.assertRefused(said)
                write(self.path(rel), original)

    def test_library_linking_a_later_folder(self):
        cases = [
            ("src/kernel/CMakeLists.txt", "DEPS platform_basic", "DEPS measuring_core platform_basic",
             r"src/kernel/CMakeLists\.txt:1: kernel links measuring_core of measuring, which "
             r"stands after kernel"),
            ("src/kernel/CMakeLists.txt", "kernel_fitmath programlines)",
             "kernel_fitmath programlines)\n# the view\ntarget_link_libraries(kernel PRIVATE view3d)",
             r"src/kernel/CMakeLists\.txt:3: kernel links view3d of view3d"),
            ("src/platform/serial/CMakeLists.txt", "platform_profile)",
             "platform_profile counters_core)", r"platform_serial links counters_core of counters"),
        ]
        for rel, old, new, said in cases:
            with self.subTest(file=rel, new=new):
                original = read(self.path(rel))
                self.replace(rel, old, new)
                self.assertRefused(said)
                write(self.path(rel), original)

    def test_nested_folder_away_from_its_parent(self):
        # (folder taken out, the line it goes before, what the check says)
        cases = [
            # keyin/dialogs moved above commands: the tree no longer shows
            # where it stands.
            ("keyin/dialogs", "commands",
             r"TAV_FOLDERS puts commands, .* between keyin/dialogs and keyin, both of src/keyin/"),
            # a folder of its own in the middle of platform/.
            ("programlines", "platform/sim",
             r"TAV_FOLDERS puts programlines between platform/basic and platform/devices, "
             r"both of src/platform/"),
        ]
        original = read(self.path("CMakeLists.txt"))
        for folder, before, said in cases:
            with self.subTest(folder=folder):
                self.replace("CMakeLists.txt", f"  {folder}\n", "")
                self.replace("CMakeLists.txt", f"  {before}\n", f"  {folder}\n  {before}\n")
                self.assertRefused(said)
                write(self.path("CMakeLists.txt"), original)

    def test_command_code_literal(self):
        rel = "src/kernel/Solver.cpp"
        # (line, the codes refused in it), all planted at once.
        cases = [
            ('static const char* const kCode = "141";', ["141"]),
            # A code at the head of a step line.
            ('static const char* const kStep = "#141.0/XYDF";', ["#141"]),
            ('static const char* const kSteps[] = {"#512.", "#999", "#1410"};', ["#512", "#999"]),
            # A step named in a message's text is no step line.
            ('static const char* const kSaid = "no tip after \\"#512.\\"";', []),
            ('static const char* const kCodes[] = {"512", "998"};', ["512", "998"]),
            ('// "141" named in a comment', []),
            ('static const char* const kNotACode = "140";', []),
            # A "//" in a string starts no comment.
            ('static const char* const kPair[] = {"a//b", "141"};', ["141"]),
        ]
        for line, _ in cases:
            self.add_line_after(rel, "namespace", line)
        text = read(self.path(rel)).splitlines()
        rc, err = run_check(self.tmp)
        self.assertEqual(rc, 1, err)
        for line, refused in cases:
            at = text.index(line) + 1
            said = re.findall(rf"{re.escape(rel)}:{at}: the literal \"(#?\d{{3}})\" is a command code",
                              err)
            with self.subTest(line=line):
                self.assertEqual(said, refused, err)

    def test_function_over_the_most_lines(self):
        def function(name, lines, indent=""):
            # `lines` from the opening brace to the closing one, with braces
            # in strings, characters and comments, which do not count.
            body = [f'{indent}    const char* s{i} = "}}{{"; // }} {{' if i % 2 else
                    f"{indent}    char c{i} = '}}'; /* {{ */" for i in range(lines - 3)]
            return "\n".join([f"{indent}int {name}() {{", *body, f"{indent}    return 0;",
                              f"{indent}}}"])

        rel = "src/kernel/Solver.cpp"
        planted = [function("PlantedAtNamespaceScope", 151),
                   function("PlantedAtTheMost", 150),
                   "struct PlantedClass {\n" + function("PlantedInline", 151, "    ") + "\n};"]
        write(self.path(rel), read(self.path(rel)) + "\n" + "\n".join(planted) + "\n")
        rc, err = run_check(self.tmp)
        self.assertEqual(rc, 1, err)
        self.assertRegex(err, rf"{re.escape(rel)}:\d+: PlantedAtNamespaceScope runs 151 lines, "
                              r"over 150")
        self.assertRegex(err, rf"{re.escape(rel)}:\d+: PlantedInline runs 151 lines, over 150")
        self.assertNotIn("PlantedAtTheMost", err)

    def test_long_function_split_leaves_its_entry_behind(self):
        # A copy of the check that still lists the measuring window's
        # constructor, which is short now.
        check = self.path("check-layers")
        rel, name = "measuring/frmVEMM.cpp", "frmVEMM::frmVEMM"
        text, n = re.subn(r"^LONG_FUNCTIONS = \{", f'LONG_FUNCTIONS = {{("{rel}", "{name}"): "planted",',
                          read(CHECK), flags=re.M)
        self.assertEqual(n, 1, "check-layers has no LONG_FUNCTIONS table")
        write(check, text)
        run = subprocess.run([sys.executable, check, "--root", self.tmp, "--sources-only"],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertRegex(run.stderr, rf"LONG_FUNCTIONS names {re.escape(name)} in src/{re.escape(rel)}, "
                                     r"which is no longer over 150 lines")


class Checkout(unittest.TestCase):
    def test_checkout_passes(self):
        rc, err = run_check(ROOT)
        self.assertEqual(rc, 0, err)


if __name__ == "__main__":
    unittest.main()
