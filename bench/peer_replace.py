"""Peer for the benchmark: the conversion as a python user would write it.

Usage: python3 peer_replace.py DICT.dic INPUT OUTPUT
Reads the generated dictionaries (one KEY<TAB>VALUE per CR LF line, no comments or escapes),
then replaces every key by its value, pair after pair, with str.replace.
"""
import sys


def main():
    dictionary, source, target = sys.argv[1:4]
    pairs = []
    with open(dictionary, encoding="utf-8", newline="") as f:
        for line in f.read().split("\r\n"):
            if "\t" in line:
                pairs.append(tuple(line.split("\t", 1)))
    with open(source, encoding="utf-8", newline="") as f:
        text = f.read()
    for key, value in pairs:
        text = text.replace(key, value)
    with open(target, "w", encoding="utf-8", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
