#!/usr/bin/env python3
"""Fails naming each published name that docs/reference.md does not mention.

clang parses every header of the published folder in one translation unit
and dumps its syntax tree as JSON. Every name declared at file scope in those
headers is collected: complete classes, structs and unions, class templates,
enums, type aliases and free functions or function templates (operators
aside; names in a namespace ending in "_detail" are internals), and the
public member functions of those classes (constructors and operators aside).
Each must appear whole inside a code span (`...`) of the reference (a member
by its own name). Every header must be named there too, and every header the
reference names must exist.

  check_reference.py <published include dir> <reference.md> [clang++]

The dump is hundreds of megabytes (the standard headers are in it), so it is
read line by line: clang prints one key a line, and a location's "file" only
when it changes, so the file of a declaration is the last "file" printed
before it that is not an "includedFrom".
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TYPE_KINDS = {"CXXRecordDecl", "ClassTemplateDecl", "EnumDecl", "TypedefDecl", "TypeAliasDecl",
              "TypeAliasTemplateDecl"}
FUNCTION_KINDS = {"FunctionDecl", "FunctionTemplateDecl"}
SCOPE_KINDS = {"NamespaceDecl", "LinkageSpecDecl"}
METHOD_KINDS = {"CXXMethodDecl", "FunctionTemplateDecl"}


KEYS = {"includedFrom", "file", "kind", "loc", "name", "isImplicit", "completeDefinition", "inner", "language",
        "tagUsed", "access"}


def key_line(line):
    """(indent, key, raw value) of a line '  "key": value' of a key the scan reads, else None."""
    stripped = line.lstrip(" ")
    end = stripped.find('"', 1)
    if not stripped.startswith('"') or stripped[1:end] not in KEYS:
        return None
    value = stripped[end + 3:].rstrip("\n").rstrip(",")
    return len(line) - len(stripped), stripped[1:end], value


def published_names(include_dir, clang):
    headers = sorted(h for h in os.listdir(include_dir) if h.endswith(".h"))
    with tempfile.TemporaryDirectory() as tmp:
        unit = os.path.join(tmp, "all.cpp")
        with open(unit, "w") as f:
            f.writelines('#include "%s"\n' % h for h in headers)
        cmd = [clang, "-std=c++17", "-x", "c++", "-I", include_dir, "-Xclang", "-ast-dump=json", "-fsyntax-only",
               unit]
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True, bufsize=1 << 20)
        names = scan(proc.stdout, os.path.realpath(include_dir))
        if proc.wait() != 0:
            raise SystemExit("check_reference: clang could not parse the published headers")
    return headers, names


def read_Member(node, indent, key, value):
    """Follows the members of a class at file scope (a class template's are in
    its inner class); true when the line was one of them. Members are public
    after a "public:" and, in a struct, before any access label."""
    if node["kind"] == "ClassTemplateDecl" and key == "kind" and indent == node["indent"] + 4 and \
            value == "CXXRecordDecl":
        node["record_indent"] = indent
        return True
    record = node.get("record_indent")
    if record is None:
        return False
    if indent == record and key == "tagUsed":
        node["public"] = value in ("struct", "union")
    if indent != record + 4:
        return False
    if key == "kind":
        node["members"].append({"kind": value, "public": node.get("public", False)})
    elif node["members"]:
        member = node["members"][-1]
        if key == "access" and member["kind"] == "AccessSpecDecl":
            node["public"] = value == "public"
        elif key == "name":
            member["name"] = value
        elif key == "isImplicit":
            member["implicit"] = True
    return True


def scan(lines, include_dir):
    """Names declared at file scope in the published headers.

    A declaration node's keys sit two blanks deeper than its "{". Nodes of the
    translation unit's inner list, and of the inner lists of namespaces and
    extern "C" blocks at file scope, are declarations at file scope."""
    names = {}
    current_file = ""
    after_included_from = False
    # Open nodes whose children are at file scope: the key indent of their children.
    scope_indents = {6}
    node = None  # the file-scope node being read: its key indent and fields

    def finish(n):
        if n is None or n.get("implicit") or not n.get("name"):
            return
        if not os.path.realpath(n.get("file", "")).startswith(include_dir + os.sep):
            return
        kind, name = n["kind"], n["name"]
        if kind in FUNCTION_KINDS and not name.startswith("operator"):
            names.setdefault(name, n["file"])
        elif kind in TYPE_KINDS and (kind != "CXXRecordDecl" or n.get("complete")):
            names.setdefault(name, n["file"])
            for m in n.get("members", []):
                if m.get("public") and not m.get("implicit") and m["kind"] in METHOD_KINDS and \
                        not m.get("name", "operator").startswith("operator"):
                    names.setdefault(name + "::" + m["name"], n["file"])

    for line in lines:
        parsed = key_line(line)
        if not parsed:
            continue
        indent, key, value = parsed
        if key == "includedFrom":
            after_included_from = True
            continue
        if key == "file":
            if not after_included_from:
                current_file = value.strip('"')
            after_included_from = False
            continue
        if key == "kind" and indent in scope_indents:
            finish(node)
            # Scopes closed above this indent no longer hold file-scope nodes.
            scope_indents = {i for i in scope_indents if i <= indent}
            node = {"kind": value.strip('"'), "indent": indent, "members": []}
            if node["kind"] == "CXXRecordDecl":
                node["record_indent"] = indent
            continue
        if node is None:
            continue
        if key == "kind" and indent == node["indent"] + 4 and node["kind"] == "FunctionTemplateDecl":
            # A member template defined outside its class is no free function.
            if value.strip('"') in ("CXXMethodDecl", "CXXConstructorDecl"):
                node["kind"] = "member"
            continue
        if read_Member(node, indent, key, value.strip('"')):
            continue
        if indent != node["indent"]:
            continue
        if key == "loc":
            node["file"] = None  # set from the first "name" below: the loc has been read by then
        elif key == "name":
            node["name"] = value.strip('"')
            node["file"] = current_file
            if node["kind"] in SCOPE_KINDS and node["name"].endswith("_detail"):
                node["kind"] = "internal"
        elif key == "isImplicit":
            node["implicit"] = True
        elif key == "completeDefinition":
            node["complete"] = True
        elif key == "inner" and node["kind"] in SCOPE_KINDS:
            scope_indents.add(indent + 4)
        elif key == "language" and node["kind"] == "LinkageSpecDecl":
            node["file"] = current_file
    finish(node)
    return names


def code_spans(text):
    """The text of every code span and fenced block. A span may run over a
    line end, as in Markdown, but not over a blank line."""
    fence = re.compile(r"^```[^\n]*\n(.*?)^```", flags=re.S | re.M)
    blocks = fence.findall(text)
    spans = re.findall(r"`((?:[^`\n]|\n(?![ \t]*\n))+)`", fence.sub("", text))
    return "\n".join(blocks + spans)


def main():
    include_dir, reference = sys.argv[1], sys.argv[2]
    clang = sys.argv[3] if len(sys.argv) > 3 else (shutil.which("clang++-14") or shutil.which("clang++"))
    if not clang:
        raise SystemExit("check_reference: no clang++ found")
    headers, names = published_names(include_dir, clang)
    if len(names) < 50:
        raise SystemExit("check_reference: only %d names found: the dump was not read right" % len(names))
    code = code_spans(open(reference, encoding="utf-8").read())
    words = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*(?:\.h)?", code))
    missing = sorted((os.path.basename(f), n) for n, f in names.items() if n.split("::")[-1] not in words)
    missing_headers = [h for h in headers if h not in words]
    stale = sorted(w for w in words if w.endswith(".h") and re.match(r"(Krv|krv_)", w) and w not in headers)
    for header, name in missing:
        print("not in the reference: %s (%s)" % (name, header))
    for header in missing_headers:
        print("not in the reference: the header %s" % header)
    for header in stale:
        print("the reference names %s, which is not a published header" % header)
    if missing or missing_headers or stale:
        sys.exit(1)
    print("check_reference: %d headers and %d names, each in the reference" % (len(headers), len(names)))


if __name__ == "__main__":
    main()
