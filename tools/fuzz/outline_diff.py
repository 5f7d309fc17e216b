#!/usr/bin/env python3
"""Differential fuzzing of the outline parser: a second, independent implementation of the outline
grammar in Python, compared with `fuzz_core outline-shapes` on random outlines.

    python3 tools/fuzz/outline_diff.py <fuzz_core binary> [rounds] [seed]
"""
import json
import random
import subprocess
import sys

WS = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, *range(0x2000, 0x200B), 0x2028, 0x2029,
      0x202F, 0x205F, 0x3000}


def is_ws(ch):
    return ord(ch) in WS


def trim(s):
    a, b = 0, len(s)
    while a < b and is_ws(s[a]):
        a += 1
    while b > a and is_ws(s[b - 1]):
        b -= 1
    return s[a:b]


def clean(t):
    t = trim(t)
    for box in ("[ ] ", "[x] ", "[X] "):
        while t.startswith(box):
            t = t[len(box):]
    for mark in ("**", "__", "`"):
        t = t.replace(mark, "")
    return trim(t)


def split_lines(text):
    parts = text.split("\n")
    lines = []
    for i, raw in enumerate(parts):
        last = i == len(parts) - 1
        if last and raw == "":
            break
        if not last and raw.endswith("\r"):
            raw = raw[:-1]
        raw = raw.replace("\t", "    ")
        j = 0
        while j < len(raw) and is_ws(raw[j]):
            j += 1
        lines.append((raw[j:], len(raw[:j].encode())))
    return lines


def item_text(c):
    if c[:2] in ("- ", "* ", "+ "):
        return c[2:]
    d = 0
    while d < len(c) and c[d] in "0123456789":
        d += 1
    if 1 <= d <= 3 and c[d:d + 2] in (". ", ") "):
        return c[d + 2:]
    return None


def parse(text):
    lines = split_lines(text)
    unit = 0
    for c, ind in lines:
        if ind > 0 and (c[:2] in ("- ", "* ", "+ ") or (c and c[0] in "0123456789")):
            unit = ind if unit == 0 else min(unit, ind)
    unit = unit or 2
    level, fence, entries = 0, False, []
    for c, ind in lines:
        if len(c.encode()) >= 3 and c.startswith("```"):
            fence = not fence
            continue
        if c == "" or fence:
            continue
        if c[0] == "#":
            n = len(c) - len(c.lstrip("#"))
            if n <= 6:
                after = c[n:]
                head = trim(after)
                if head == "":
                    level = n
                    continue
                if after[0] == " ":
                    entries.append([clean(head), n, None])
                    level = n
                    continue
        it = item_text(c)
        if it is not None:
            entries.append([clean(it), ind // unit + level + 1, None])
        elif not entries:
            entries.append([clean(c), max(level, 1), None])
        else:
            e = entries[-1]
            e[2] = trim(c) if not e[2] else e[2] + "\n" + trim(c)
    top, stack = [], []
    for text_, lv, note in entries:
        node = [text_, note, []]
        while stack and stack[-1][1] >= lv:
            stack.pop()
        (stack[-1][0][2] if stack else top).append(node)
        stack.append((node, lv))
    return top


PIECES = ["#", "##", "###", "#######", " ", "  ", "\t", "\u3000", "\u00a0", "\u2028", "\u0085", "- ", "* ",
          "+ ", "-", "1. ", "12) ", "123. ", "1234. ", "1.", "```", "``", "\n", "\r\n", "\r", "**", "__",
          "`", "[ ] ", "[x] ", "[X] ", "[ ]", "a", "b", "가", "Σ", "0", "x y", "\u200b", "\ufeff", "\x1f"]


def random_outline(rng):
    return "".join(rng.choice(PIECES) for _ in range(rng.randrange(0, 40)))


def main():
    binary = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    for _ in range(rounds):
        texts = [random_outline(rng) for _ in range(2000)]
        out = subprocess.run([binary, "outline-shapes"], input=json.dumps(texts).encode(), capture_output=True,
                             check=True).stdout
        for text, got in zip(texts, json.loads(out)):
            want = parse(text)
            if got != want:
                print("MISMATCH for", json.dumps(text, ensure_ascii=False))
                print(" C++:", json.dumps(got, ensure_ascii=False))
                print(" ref:", json.dumps(want, ensure_ascii=False))
                sys.exit(1)
    print(f"outline differential: {rounds * 2000} outlines agree")


if __name__ == "__main__":
    main()
