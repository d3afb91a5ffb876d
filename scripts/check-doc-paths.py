#!/usr/bin/env python3
"""Checks that the files the documents name exist: README.md, CONVENTIONS.md
and docs/*.md, each path in backquotes that starts at a folder of the
repository (`platform/core/process_state.h`, `tests/support/`) or ends in a
source file, each file name of source in backquotes (`path_checks.h`: some
file of the tree) and
each link to a file of the repository ([testing](docs/testing.md#benchmarks)).
A placeholder (`tests/*/`, `<name>`, and the conventions' `xxx` and `NNN`)
matches any name, and `{h,cpp}` each of its names;
paths under the build folders, the user's folders and the installed
program's are not the repository's and are passed by.

    scripts/check-doc-paths.py [repository folder]
"""
import fnmatch
import glob
import os
import re
import sys

top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))

# The folders a repository path starts at: those of the tree, not the ones
# the builds make.
roots = {
    name
    for name in os.listdir(top)
    if os.path.isdir(os.path.join(top, name)) and name not in (".git", "build")
}
# The names of the tree's files, for the source files named without their folder.
def tree_names():
    found = set()
    for folder, subfolders, files in os.walk(top):
        if folder == top:
            subfolders[:] = [name for name in subfolders if name not in (".git", "build")]
        found.update(files)
    return found


names = tree_names()
source_name = re.compile(r"[\w<>.-]+\.(h|cpp|py|sh|cmake)")
quoted = re.compile(r"`([^`\s]+)`")
linked = re.compile(r"\]\(([^)\s]+)\)")
placeholder = re.compile(r"<[^>/]*>|\.\.\.|xxx|NNN")
alternatives = re.compile(r"\{([^{}]*)\}")


def exists(path):
    """Whether the repository holds path, a placeholder matching any name; a
    name without a folder, whether some folder holds it."""
    if "/" not in path:
        pattern = placeholder.sub("*", path)
        return any(fnmatch.fnmatchcase(name, pattern) for name in names)
    braces = alternatives.search(path)
    if braces:
        return all(exists(path[: braces.start()] + name + path[braces.end() :]) for name in braces.group(1).split(","))
    path = path.rstrip("/")
    pattern = placeholder.sub("*", path)
    if "*" in pattern or "?" in pattern:
        return bool(glob.glob(os.path.join(top, pattern)))
    return os.path.exists(os.path.join(top, path))


def named_paths(line):
    """The repository paths a line quotes: the first folder one of the tree's."""
    for match in quoted.finditer(line):
        text = match.group(1).rstrip(".,:;").removeprefix("./")
        if source_name.fullmatch(text):
            yield text
            continue
        # A command or an option quoted with its path ("cmake --install ...")
        # is not a path; neither is a location in the program's catalog.
        if "/" not in text or text.startswith(("/", "~", "$", "-")) or "=" in text:
            continue
        if text.split("/", 1)[0] in roots or source_name.fullmatch(text.rsplit("/", 1)[1]):
            yield text


def linked_paths(line, document):
    """The repository files a line links to, relative to the document's folder."""
    for match in linked.finditer(line):
        target = match.group(1).split("#", 1)[0]
        if not target or re.match(r"[a-z]+:", target):
            continue
        yield os.path.relpath(os.path.normpath(os.path.join(os.path.dirname(document), target)), top)


def main():
    documents = [os.path.join(top, "README.md"), os.path.join(top, "CONVENTIONS.md")]
    documents += sorted(glob.glob(os.path.join(top, "docs", "*.md")))
    missing = []
    for document in documents:
        fenced = False
        with open(document, encoding="utf-8") as lines:
            for number, line in enumerate(lines, 1):
                # Commands in fenced blocks name the files they make.
                if line.lstrip().startswith("```"):
                    fenced = not fenced
                if fenced or line.startswith("    "):
                    continue
                for path in list(named_paths(line)) + list(linked_paths(line, document)):
                    if not exists(path):
                        missing.append(f"{os.path.relpath(document, top)}:{number}: {path}")
    for line in missing:
        print(f"check-doc-paths: no such file: {line}")
    return 1 if missing else 0


sys.exit(main())
