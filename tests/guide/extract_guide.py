#!/usr/bin/env python3
"""Writes the guide's tested code blocks into a folder.

A fenced block whose opening line carries file=PATH after its language
(```cpp file=snippets/clock.cpp) is written to OUT/PATH. With from=REPO_PATH
as well, the block must equal that file of the source tree. Other words on
the line are flags (run: the bench is run on Icarus; fails: the run must
fail). OUT/manifest.txt lists PATH and the flags, one block a line.
"""
import os
import sys


def blocks(text):
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```") and len(line) > 3:
            words = line[3:].split()
            body = []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            if i == len(lines):
                raise SystemExit("extract_guide: a block is not closed")
            yield words, "\n".join(body) + "\n"
        i += 1


def main():
    guide, out, root = sys.argv[1], sys.argv[2], sys.argv[3]
    text = open(guide, encoding="utf-8").read()
    manifest = []
    seen = set()
    for words, body in blocks(text):
        attrs = dict(w.split("=", 1) for w in words[1:] if "=" in w)
        flags = [w for w in words[1:] if "=" not in w]
        path = attrs.get("file")
        if not path:
            continue
        if path in seen or path.startswith("/") or ".." in path.split("/"):
            raise SystemExit("extract_guide: bad or repeated file name " + path)
        seen.add(path)
        if "from" in attrs:
            want = open(os.path.join(root, attrs["from"]), encoding="utf-8").read()
            if want != body:
                raise SystemExit("extract_guide: the block " + path + " differs from " + attrs["from"])
        dest = os.path.join(out, path)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        with open(dest, "w", encoding="utf-8") as f:
            f.write(body)
        manifest.append("\t".join([path] + flags))
    with open(os.path.join(out, "manifest.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")
    print("extract_guide: %d blocks" % len(manifest))


main()
