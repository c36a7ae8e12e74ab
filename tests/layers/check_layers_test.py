#!/usr/bin/env python3
"""The layer check on small trees: each forbidden include or settings read is
reported with its file and line, the allowed ones pass.

Usage: check_layers_test.py <scripts/check_layers.py>
"""
import os
import subprocess
import sys
import tempfile

CMAKE = "set(PLATFORM_CONSOLE_SOURCES\n  platform/console.cpp)\n"

# (what, files of the tree, problems expected as "path:line" prefixes)
CASES = [
    ("allowed includes and settings reads", {
        "duv/editarea/a.cpp": '#include "duv/lists/lists.h"\n#include "duv/areaselect/s.h"\n'
                              "int A() { return g_settings.X; }\n",
        "duv/startup/m.cpp": "int M() { return g_settings.X; }\n",
        "duv/filesbbs/r.cpp": "// g_settings is not read here\n"
                              'const char* k = "g_settings";\n#include "common/settings.h"\n',
        "common/settings.cpp": "Settings g_settings;\n",
    }, []),
    ("a settings read in each settings-free layer", {
        "duv/filesbbs/r.cpp": "int R() {\n  return g_settings.BackupFILESBBS;\n}\n",
        "duv/lists/l.cpp": "int L() { return g_settings.CommaChar; }\n",
        "duv/areas/t.cpp": "auto s = g_settings;\n",
        "duv/config/c.cpp": "void C() { g_settings = {}; }\n",
        "common/t.cpp": "char c = g_settings.CommaChar;  // a comment\n",
        "platform/f.cpp": "int F() { return g_settings.X; }\n",
    }, ["duv/filesbbs/r.cpp:2: reads g_settings", "duv/lists/l.cpp:1: reads g_settings",
        "duv/areas/t.cpp:1: reads g_settings", "duv/config/c.cpp:1: reads g_settings",
        "common/t.cpp:1: reads g_settings", "platform/f.cpp:1: reads g_settings"]),
    ("includes between the screens outside the allowed ones", {
        "duv/areaselect/s.cpp": '#include "duv/lists/lists.h"\n',
        "duv/lists/l.cpp": '\n#include "duv/editarea/e.h"\n#include "duv/areaselect/s.h"\n',
    }, ["duv/areaselect/s.cpp:1: includes duv/lists/lists.h: duv/areaselect may not include duv/lists",
        "duv/lists/l.cpp:2: includes duv/editarea/e.h: duv/lists may not include duv/editarea",
        "duv/lists/l.cpp:3: includes duv/areaselect/s.h: duv/lists may not include duv/areaselect"]),
    ("an include upward", {
        "duv/filesbbs/r.cpp": '#include "duv/ui/output.h"\n',
    }, ["duv/filesbbs/r.cpp:1: includes duv/ui/output.h: data modules may not include ui"]),
]


def run(script, files):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write(CMAKE)
        for rel, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
        return r.returncode, [l for l in r.stdout.splitlines() if not l.startswith("check_layers:")]


def main():
    script = sys.argv[1]
    failures = 0
    for what, files, expected in CASES:
        code, lines = run(script, files)
        ok = code == (1 if expected else 0) and len(lines) == len(expected) and all(
            any(l.startswith(e) for l in lines) for e in expected)
        if not ok:
            failures += 1
            print(f"FAIL {what}: exit {code}\n  got: {lines}\n  expected: {expected}")
        else:
            print(f"ok   {what}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
