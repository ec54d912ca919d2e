#!/usr/bin/python3
"""Checks that every #include of the tree follows its layers.

Usage: scripts/check_layers.py [ROOT]

The tree is made of rooms. Code in a room may include its own room and the
rooms ALLOWED lists for it, and nothing else of the project. Prints
`file:line: ...` for every include that breaks the rule and exits 1; exits 0
when there is none.

Test code:
- fuzz/, bench/, tools/ and tests/ reach what they exercise: any room.
- Tests beside the code (*_test.cc, *_benchmark.cc, *_fuzz.cc) and the
  helpers in testing/ folders follow their room's rule: they exercise their
  room with what the room itself may use, so that a layer's tests never build
  on a layer above it.
- Production code never includes test code.

Includes:
- A quoted include is looked up beside the including file first, then from
  the root, as the compiler does.
- The generated header of one of the project's schema files (`*.pb.h` by the
  file's import path: its path below schemas/, or CLIENT_PROTO_IMPORT_PATH
  for the client's own files in client/proto/) is in the room `schemas`.
- A path into a top-level directory of the tree that lies in no room (say
  client/proto/x.h, or a new directory) is reported: the table needs a row
  for it first. So is a source file that lies in no room.
- Every other path is a library's or the system's (abseil, protobuf, ICU,
  <strings.h>, ...) and outside the rule. A header that exists nowhere fails
  the build, not this check.
"""

import argparse
import functools
import os
import pathlib
import re
import sys

# Room -> the other rooms its code may include.
ALLOWED = {
    "platform/win32": (),
    "schemas": (),
    "base": ("platform/win32",),
    "strings": ("base",),
    "i18n": ("base",),
    "util": ("base", "i18n", "strings"),
    "client/base": ("platform/win32", "schemas"),
    "client/common": ("client/base", "platform/win32", "schemas"),
    "invalidations": ("client/base", "client/common", "schemas"),
    "bindings": ("client/base", "client/common", "invalidations", "schemas"),
    "windows/volumes": ("platform/win32",),
}

# Rooms of test code, which may include any room.
TOOL_ROOMS = ("bench", "fuzz", "tests", "tools")

# Where protoc finds the files of client/proto/ (cmake/Schemas.cmake).
CLIENT_PROTO_IMPORT_PATH = "apps/haldo/pelko/client/proto/"

SOURCE_SUFFIXES = (".h", ".cc", ".c", ".inc", ".cc.in")
INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]*)[>"]')
BESIDE_TEST = re.compile(r"_(test|benchmark|fuzz)\.cc$")


def room_of(path):
    """The room of a root-relative path, or None."""
    rooms = [room for room in (*ALLOWED, *TOOL_ROOMS)
             if path.startswith(room + "/")]
    return max(rooms, key=len, default=None)


def is_test_code(path):
    return (room_of(path) in TOOL_ROOMS
            or BESIDE_TEST.search(path) is not None
            or "testing" in path.split("/")[:-1])


def is_build_tree(directory):
    return (directory / "CMakeCache.txt").is_file()


class Tree:
    """The C++ files of a checkout, and where their include paths lead."""

    def __init__(self, root):
        self.root = root
        self.top_directories = {
            entry.name for entry in root.iterdir()
            if entry.is_dir() and not entry.name.startswith(".")
            and not is_build_tree(entry)
        }

    def sources(self):
        """The root-relative paths of the C++ files, build trees left out."""
        found = []
        for directory, subdirectories, files in os.walk(self.root):
            here = pathlib.Path(directory)
            subdirectories[:] = [
                name for name in subdirectories
                if not name.startswith(".") and not is_build_tree(here / name)
            ]
            found.extend((here / name).relative_to(self.root).as_posix()
                         for name in files if name.endswith(SOURCE_SUFFIXES))
        return sorted(found)

    @functools.lru_cache(maxsize=None)
    def is_file(self, path):
        return (self.root / path).is_file()

    def is_schema_header(self, path):
        if not path.endswith(".pb.h"):
            return False
        proto = path[:-len(".pb.h")] + ".proto"
        if proto.startswith(CLIENT_PROTO_IMPORT_PATH):
            return self.is_file(
                "client/proto/" + proto[len(CLIENT_PROTO_IMPORT_PATH):])
        return self.is_file("schemas/" + proto)

    def resolve(self, includer, quoted, path):
        """The root-relative path an include names, as the compiler finds it."""
        if quoted:
            beside = os.path.normpath(
                os.path.join(os.path.dirname(includer), path))
            if not beside.startswith("../") and self.is_file(beside):
                return beside
        return os.path.normpath(path)

    def is_project_path(self, path):
        return path.split("/")[0] in self.top_directories


def violations(tree, source):
    """(line, message) for each include of `source` that breaks the rule."""
    room = room_of(source)
    if room is None:
        yield 1, "the file is in no room"
        return
    text = (tree.root / source).read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quoted = match.group(1) == '"'
        written = match.group(2)
        shown = f'"{written}"' if quoted else f"<{written}>"
        if tree.is_schema_header(written):
            target, target_room = written, "schemas"
        else:
            target = tree.resolve(source, quoted, written)
            if not tree.is_project_path(target):
                continue
            target_room = room_of(target)
            if target_room is None:
                yield number, f"{shown} is in no room"
                continue
        if room in TOOL_ROOMS:
            continue
        if is_test_code(target) and not is_test_code(source):
            yield number, f"production code includes test code: {shown}"
        elif target_room != room and target_room not in ALLOWED[room]:
            yield number, f"{room} may not include {target_room}: {shown}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parents[1],
                        help="the checkout (default: this script's)")
    root = parser.parse_args().root.resolve()
    tree = Tree(root)
    count = 0
    for source in tree.sources():
        for number, message in violations(tree, source):
            print(f"{os.path.relpath(root / source)}:{number}: {message}")
            count += 1
    if count:
        print(f"{count} layer violation(s); the rule is at the top of "
              f"{os.path.relpath(__file__)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
