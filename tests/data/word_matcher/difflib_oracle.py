#!/usr/bin/env python3
"""What Python's difflib makes of word lists: the reference the word matcher is held to.

Reads a JSON list of pairs {"a": TextA, "b": TextB} from the file named first (or standard
input) and writes, for each pair, the matching blocks, opcodes and ratio of
difflib.SequenceMatcher(None, TextA.split(), TextB.split()) as one JSON list.
"""
import difflib
import json
import sys


def compare(text_a, text_b):
    matcher = difflib.SequenceMatcher(None, text_a.split(), text_b.split())
    return {
        "blocks": [list(block) for block in matcher.get_matching_blocks()],
        "opcodes": [list(code) for code in matcher.get_opcodes()],
        "ratio": matcher.ratio(),
    }


def main():
    source = open(sys.argv[1], encoding="utf-8") if len(sys.argv) > 1 else sys.stdin
    pairs = json.load(source)
    json.dump([compare(pair["a"], pair["b"]) for pair in pairs], sys.stdout)


if __name__ == "__main__":
    main()
