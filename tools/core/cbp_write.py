#!/usr/bin/env python3
"""Writes a CBP data table from a DSL schema and JSON rows.

    cbp_write.py SCHEMA ROWS.json OUT.cbp

SCHEMA is a schema file (or the schema text itself), for example
    array<table<int id, string name, array<word> lv>> rows
ROWS is JSON shaped like the schema's root: a list for an array root, an
object for a table root. Values are typed by the schema: numeric fields become
number items, bool fields bool items, string fields text items, tables and
arrays container items (table fields in schema order, array elements unnamed).
Keys the schema does not declare are refused.
"""
import json
import os
import struct
import sys
import zlib

MAGIC = 0x00504243
VERSION = 0x010A0C0A
NUMERIC = ("int", "float", "double", "word", "byte", "char")
KEYWORDS = ("int", "bool", "byte", "char", "string", "float", "double", "word", "table", "array")


class Node:
    def __init__(self, kind, name, children=()):
        self.kind, self.name, self.children = kind, name, list(children)


def split_list(text):
    pieces, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c == "," and depth == 0:
            pieces.append(text[start:i])
            start = i + 1
    pieces.append(text[start:])
    return [p.strip() for p in pieces if p.strip()]


def parse(decl):
    decl = decl.strip()
    kind = next((k for k in KEYWORDS if decl.startswith(k)), None)
    if kind is None:
        raise ValueError("unknown type in declaration: %r" % decl)
    if kind in ("table", "array"):
        lo, hi = decl.find("<"), decl.rfind(">")
        if lo < 0 or hi < lo:
            raise ValueError("container without <...>: %r" % decl)
        sp = decl.rfind(" ")
        name = decl[sp + 1:] if sp > hi else ""
        return Node(kind, name, [parse(p) for p in split_list(decl[lo + 1:hi])])
    parts = decl.split(" ")
    return Node(kind, parts[1] if len(parts) > 1 else "")


def item(name, kind, head, tail=b""):
    raw = name.encode("utf-8")
    if len(raw) > 63:
        raise ValueError("name longer than 63 bytes: %r" % name)
    return bytes([len(raw), kind]) + head + raw + tail


def encode(node, value, name):
    if node.kind in NUMERIC:
        return item(name, 2, struct.pack("<d", float(value)))
    if node.kind == "bool":
        return item(name, 1, bytes([1 if value else 0]) + b"\0" * 7)
    if node.kind == "string":
        raw = str(value).encode("utf-8")
        return item(name, 3, struct.pack("<II", len(raw), 0), raw)
    if node.kind == "table":
        if not isinstance(value, dict):
            raise ValueError("table %r needs an object" % name)
        fields = {f.name: f for f in node.children}
        unknown = set(value) - set(fields)
        if unknown:
            raise ValueError("fields not in the schema: %s" % ", ".join(sorted(unknown)))
        kids = [encode(f, value[f.name], f.name) for f in node.children if f.name in value]
        return item(name, 4, struct.pack("<II", len(kids), 0), b"".join(kids))
    if node.kind == "array":
        if not isinstance(value, list) or not node.children:
            raise ValueError("array %r needs a list and an element type" % name)
        kids = [encode(node.children[0], v, "") for v in value]
        return item(name, 4, struct.pack("<II", len(kids), 0), b"".join(kids))
    raise ValueError("cannot encode %s" % node.kind)


def cbp_bytes(schema_text, rows):
    root = parse(schema_text.strip().split(";")[0])
    if root.kind not in ("table", "array"):
        raise ValueError("the root must be a table or an array")
    body = encode(root, rows, root.name)
    packed = zlib.compress(body)
    return struct.pack("<IIII", MAGIC, VERSION, len(body), len(packed)) + b"\0" * 48 + packed


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    schema = argv[1]
    if os.path.exists(schema):
        with open(schema, encoding="utf-8") as f:
            schema = f.read()
    with open(argv[2], encoding="utf-8") as f:
        rows = json.load(f)
    data = cbp_bytes(schema, rows)
    with open(argv[3], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
