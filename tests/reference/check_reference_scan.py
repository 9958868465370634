#!/usr/bin/env python3
"""The scan behind reference_check, on a header of every kind of declaration:
it must find exactly the names the header lists after "// found", each in
that header.

  check_reference_scan.py <fixture dir> [clang++]
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_reference  # noqa: E402


def main():
    fixture = sys.argv[1]
    clang = sys.argv[2] if len(sys.argv) > 2 else (shutil.which("clang++-14") or shutil.which("clang++"))
    text = open(os.path.join(fixture, "fixture.h"), encoding="utf-8").read()
    want = set(re.findall(r"// found ([\w:]+)$", text, flags=re.M))
    headers, found = check_reference.published_names(fixture, clang)
    bad = False
    for name in sorted(want - set(found)):
        print("the scan missed %s" % name)
        bad = True
    for name in sorted(set(found) - want):
        print("the scan found %s, which is not a published name" % name)
        bad = True
    for name, header in found.items():
        if os.path.basename(header) != "fixture.h":
            print("the scan placed %s in %s" % (name, header))
            bad = True
    if bad:
        sys.exit(1)
    print("check_reference_scan: %d names, as expected" % len(want))


main()
