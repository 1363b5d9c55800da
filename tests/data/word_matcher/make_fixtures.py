#!/usr/bin/env python3
"""Writes fixtures.json: word-list pairs with what difflib makes of them.

Run from this folder with python3; the output is committed, so the tests that read it need
no Python. The cases: small texts with the usual changes, white space of every kind, and
texts of B around the 200-word line where difflib starts dropping popular words.
"""
import json
import random

from difflib_oracle import compare


def threshold_case(words_in_b, seed):
    """B with one word at the popular threshold count and one just above it."""
    limit = words_in_b // 100 + 1 if words_in_b >= 200 else 3
    rng = random.Random(seed)
    b = ["w%d" % index for index in range(words_in_b)]
    slots = rng.sample(range(words_in_b), 2 * limit + 1)
    for slot in slots[:limit]:
        b[slot] = "atlimit"
    for slot in slots[limit:]:
        b[slot] = "overlimit"
    # A keeps B's order in pieces, drops some words and puts the two counted words where
    # only they can start a match.
    a = []
    for start in range(0, words_in_b, 25):
        piece = b[start:start + 25]
        if rng.random() < 0.3:
            piece = piece[::-1]
        a.extend(piece[: rng.randint(10, 25)])
        a.append(rng.choice(["atlimit", "overlimit", "fresh"]))
    return " ".join(a), " ".join(b)


def main():
    cases = [
        ("both empty", "", ""),
        ("empty A", "", "new text"),
        ("empty B", "old text", ""),
        ("one word replaced", "a b c", "a x c"),
        ("identical with odd spacing", "one  two\tthree\nfour", "one two three four"),
        ("insert and delete", "the quick brown fox jumps", "quick brown cat jumps over"),
        ("repeats", "a a a b b a", "a b a b a a"),
        ("white space of every kind", "a\u001cb\u001dc\u001ed\u001fe\u0085f\u00a0g h\u200bi",
         "a b c d e f g h\u200bi"),
        ("markup characters", "R&D <2024> \"q\" it's", "R&D <2025> \"q\" it's"),
    ]
    for words in (199, 200, 250, 300):
        a, b = threshold_case(words, words)
        cases.append(("B of %d words" % words, a, b))
    # Every word A and B share is popular in B, and their first words differ.
    shared = ["p", "q"] * 100
    cases.append(("all shared words popular", "z p q p q", " ".join(shared)))
    # Popular words can still lengthen a match found beside them.
    cases.append(("popular words extend a match", "x p q rare p q y", " ".join(shared[:100] + ["p", "q", "rare", "p", "q"] + shared[100:])))

    fixtures = []
    for name, a, b in cases:
        entry = {"name": name, "a": a, "b": b}
        entry.update(compare(a, b))
        fixtures.append(entry)
    with open("fixtures.json", "w", encoding="utf-8") as output:
        json.dump(fixtures, output, ensure_ascii=True, indent=1)
        output.write("\n")


if __name__ == "__main__":
    main()
