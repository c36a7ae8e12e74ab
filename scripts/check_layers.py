#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Layers, lowest first (a file may include its own layer and those below):
  platform, file part        paths, files, directories, clock, environment
  platform, console part     screen model, keys, terminal, child processes
  common
  data modules               duv/config, duv/filesbbs, duv/areas
  duv/ui
  duv/state.h                working values the screens share
  screens                    duv/lists, duv/editarea, duv/areaselect
  duv/startup
  duv/main.cpp
The screens share a rank; between them only the includes of SCREEN_INCLUDES
are allowed (the edit area opens the area selection for a copy or hurl target
and uses the board's list and the HTML page of the list compilers).
The other programs and the tools use common/ and the file part of platform/
only: never duv/, never the terminal.
Settings reach the lower layers as values: platform/, common/, the data
modules and duv/lists never read the global g_settings (SETTINGS_FREE); only
start-up and the screens do. common/settings.* declare and define it.
Only platform/ includes headers of the operating system (unistd.h, sys/...).
No product code includes tests/. Tests, benchmarks and fuzz targets may
include anything.

The console part of platform/ is the PLATFORM_CONSOLE_SOURCES list of the top
CMakeLists.txt; a platform header belongs to the part of the .cpp file of the
same name, the file part when there is none.

Usage: check_layers.py [source root]   (default: the checkout holding this script)
"""
import os
import re
import sys

# (layer name, rank, path prefixes). Equal ranks are peers.
LAYERS = [
    ("platform files", 0, []),  # filled in from CMakeLists.txt
    ("platform console", 1, []),
    ("common", 2, ["common/"]),
    ("data modules", 3, ["duv/config/", "duv/filesbbs/", "duv/areas/"]),
    ("ui", 4, ["duv/ui/"]),
    ("program state", 5, ["duv/state."]),
    ("screens", 6, ["duv/lists/", "duv/editarea/", "duv/areaselect/"]),
    ("startup", 7, ["duv/startup/"]),
    ("main", 8, ["duv/main.cpp"]),
]
# The includes allowed between the screens, by folder.
SCREEN_INCLUDES = {
    "duv/editarea/": ("duv/lists/", "duv/areaselect/"),
    "duv/lists/": (),
    "duv/areaselect/": (),
}
# Folders whose code takes its settings from its callers.
SETTINGS_FREE = ["platform/", "common/", "duv/config/", "duv/filesbbs/", "duv/areas/", "duv/lists/"]
SETTINGS_HOME = ["common/settings.h", "common/settings.cpp"]
GLOBAL_SETTINGS_RE = re.compile(r"\bg_settings\b")
# Programs and tools beside duv: their own folder plus these layers.
SIDE_PROGRAMS = ["cfgmigr/", "duvuop/", "tools/"]
SIDE_ALLOWED = {"platform files", "common"}
PRODUCT_ROOTS = ["platform/", "common/", "duv/"] + SIDE_PROGRAMS
PROJECT_FOLDERS = {"platform", "common", "duv", "cfgmigr", "duvuop", "tools", "tests", "bench", "fuzz"}
SOURCE_EXT = (".cpp", ".h", ".hpp", ".cc", ".inc")
# Headers of the operating system: only platform/ includes them.
OS_HEADER_RE = re.compile(r"^(sys/|unistd\.h$|fcntl\.h$|dirent\.h$|termios\.h$|poll\.h$|"
                          r"signal\.h$|spawn\.h$|pwd\.h$|glob\.h$|dlfcn\.h$|pty\.h$)")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def console_part(root):
    """Stems of the platform console part, from the top CMakeLists.txt."""
    text = open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8").read()
    m = re.search(r"set\(PLATFORM_CONSOLE_SOURCES\s+([^)]*)\)", text)
    if not m:
        sys.exit("check_layers: no PLATFORM_CONSOLE_SOURCES list in CMakeLists.txt")
    return {os.path.splitext(os.path.basename(p))[0] for p in m.group(1).split()}


def layer_of(path, console_stems):
    """(name, rank) of a repository-relative path; None outside the layers."""
    if path.startswith("platform/"):
        stem = os.path.splitext(os.path.basename(path))[0]
        return ("platform console", 1) if stem in console_stems else ("platform files", 0)
    for name, rank, prefixes in LAYERS:
        if any(path.startswith(p) for p in prefixes):
            return name, rank
    return None


def side_program(path):
    """The program folder (cfgmigr, duvuop, tools/<name>) of a path, or None."""
    parts = path.split("/")
    if parts[0] + "/" not in SIDE_PROGRAMS:
        return None
    return "/".join(parts[:2]) if parts[0] == "tools" else parts[0]


def resolve(root, including, target):
    """Repository-relative path of an include, or None for a system header."""
    local = os.path.normpath(os.path.join(os.path.dirname(including), target))
    if os.path.exists(os.path.join(root, local)):
        return local
    if target.split("/")[0] in PROJECT_FOLDERS:
        return os.path.normpath(target)
    return None


def check(root):
    console_stems = console_part(root)
    problems = []
    for top in PRODUCT_ROOTS:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for dirpath, _, files in os.walk(base):
            for f in sorted(files):
                if not f.endswith(SOURCE_EXT):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, f), root)
                problems += check_file(root, rel, console_stems)
    return problems


def check_file(root, rel, console_stems):
    problems = []
    own = layer_of(rel, console_stems)
    side = side_program(rel)
    if own is None and side is None:
        return [f"{rel}: in no layer; add its folder to scripts/check_layers.py"]
    reads_settings = rel.startswith(tuple(SETTINGS_FREE)) and rel not in SETTINGS_HOME
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as src:
        for n, line in enumerate(src, 1):
            if reads_settings and GLOBAL_SETTINGS_RE.search(code_of(line)):
                problems.append(f"{rel}:{n}: reads g_settings: this layer takes its settings from "
                                "its caller")
            m = INCLUDE_RE.match(line)
            if not m:
                continue
            target = resolve(root, rel, m.group(1))
            if target is None:
                if not rel.startswith("platform/") and OS_HEADER_RE.match(m.group(1)):
                    problems.append(f"{rel}:{n}: includes <{m.group(1)}>: only platform/ uses the "
                                    "operating system")
                continue
            why = forbidden(rel, own, side, target, console_stems)
            if why:
                problems.append(f"{rel}:{n}: includes {target}: {why}")
    return problems


def code_of(line):
    """The line without its // comment and without the text of string literals."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    return line.split("//", 1)[0]


def screen_folder(path):
    return next((f for f in SCREEN_INCLUDES if path.startswith(f)), None)


def forbidden(rel, own, side, target, console_stems):
    """Why the include is not allowed, or None."""
    if target.startswith(("tests/", "bench/", "fuzz/")):
        return "product code never includes test code"
    dest = layer_of(target, console_stems)
    if side is not None:
        if side_program(target) == side:
            return None
        if dest is not None and dest[0] in SIDE_ALLOWED:
            return None
        return f"{side} uses common/ and the file part of platform/ only"
    if dest is None:
        return f"{target} is in no layer below {own[0]}"
    if dest[1] > own[1]:
        return f"{own[0]} may not include {dest[0]}, a layer above it"
    src_screen, dest_screen = screen_folder(rel), screen_folder(target)
    if src_screen and dest_screen and src_screen != dest_screen:
        if dest_screen not in SCREEN_INCLUDES[src_screen]:
            return (f"{src_screen.rstrip('/')} may not include {dest_screen.rstrip('/')} "
                    "(scripts/check_layers.py, SCREEN_INCLUDES)")
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} problem(s) against the layer order")
        return 1
    print("check_layers: every include goes downward; no low layer reads g_settings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
