"""Peer for the benchmark: the conversion as a python user would write it.

Usage: python3 peer_replace.py DICT.dic INPUT OUTPUT [SEPARATOR [ENCODING]]
Reads a plain dictionary (one KEY<SEPARATOR>VALUE per CR LF line, no comments or escapes;
SEPARATOR is "tab", the default, or "space"), then replaces every key by its value, pair after
pair, with str.replace. INPUT "-" reads standard input; ENCODING (default utf-8) is the text's.
"""
import sys


def main():
    dictionary, source, target = sys.argv[1:4]
    separator = {"tab": "\t", "space": " "}[sys.argv[4] if len(sys.argv) > 4 else "tab"]
    encoding = sys.argv[5] if len(sys.argv) > 5 else "utf-8"
    pairs = []
    with open(dictionary, encoding="utf-8", newline="") as f:
        for line in f.read().split("\r\n"):
            if separator in line:
                pairs.append(tuple(line.split(separator, 1)))
    if source == "-":
        text = sys.stdin.buffer.read().decode(encoding)
    else:
        with open(source, encoding=encoding, newline="") as f:
            text = f.read()
    for key, value in pairs:
        text = text.replace(key, value)
    with open(target, "w", encoding=encoding, newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
