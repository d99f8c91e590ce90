#!/usr/bin/python3
"""Writes the seed sources of the source fuzzer into a directory: the
examples and the sources the tests compile, taken from the string literals
of their C++ files (adjacent literals joined, escapes decoded), when they hold
a definition; all without the directives naming fonts.

    fuzz/extract_sources.py <directory> <tests-and-examples>...
"""
import hashlib
import os
import re
import sys

LITERAL = re.compile(r'R"([^(]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"', re.S)
BETWEEN = re.compile(r"\s*\Z")
DEFINITION = re.compile(rb"\b(lookup|group|feature|script)\b")
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'"}


def decode(text):
    return re.sub(r"\\(x[0-9A-Fa-f]{2}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" else ESCAPES.get(m.group(1), m.group(1)),
                  text)


def literals(code):
    """The strings of a C++ file, adjacent literals joined."""
    joined, end = None, None
    for match in LITERAL.finditer(code):
        text = match.group(2) if match.group(2) is not None else decode(match.group(3))
        if joined is not None and BETWEEN.match(code, end, match.start()):
            joined += text
        else:
            if joined is not None:
                yield joined
            joined = text
        end = match.end()
    if joined is not None:
        yield joined


def without_directives(source):
    """The fuzzer names the fonts itself: a directive naming one would be a second one, an error."""
    return "".join(line for line in source.splitlines(keepends=True)
                   if not line.startswith(("#input", "#output")))


def sources(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as file:
        if path.endswith(".ot"):
            yield without_directives(file.read())
        elif path.endswith((".cpp", ".h")):
            yield from (without_directives(source) for source in literals(file.read()))


def main():
    directory, roots = sys.argv[1], sys.argv[2:]
    os.makedirs(directory, exist_ok=True)
    count = 0
    for root in roots:
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                for source in sources(os.path.join(folder, name)):
                    data = source.encode("utf-8", "surrogateescape")
                    if not DEFINITION.search(data):
                        continue
                    digest = hashlib.sha1(data).hexdigest()
                    with open(os.path.join(directory, digest), "wb") as file:
                        file.write(data)
                    count += 1
    print(f"{count} seed sources written to {directory}")


if __name__ == "__main__":
    main()
