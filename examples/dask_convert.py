#!/usr/bin/env python3
"""Converts a corpus through a vornel dictionary on a Dask cluster.

Two ways to share the work among the cluster's workers, each giving the bytes `vornel`
gives:
- one huge file, cut into blocks of whole lines that convert side by side and are written
  back in order (when no key holds a line feed; otherwise the file converts whole);
- many files, each converted by one worker into its own output file.

Every worker opens the dictionary once (by entry name or path, so every machine needs it, as
it needs the Python module vornel) and reads and writes the files itself: on several machines
they must be on a folder all of them share.

    python3 dask_convert.py hiragana-katakana big.txt big-katakana.txt
    python3 dask_convert.py --scheduler tcp://host:8786 hiragana-katakana big.txt out.txt
    python3 dask_convert.py --files --order reverse kansuuji a.txt b.txt c.txt out-dir/

Without --scheduler a local cluster of worker processes is started. --encoding names the
code page of the files (as vornel --encoding); without it each block is read as vornel reads
under the locale, so give it for files that are not UTF-8.
"""

import argparse
import os
import sys

from distributed import Client, LocalCluster, get_worker

import vornel

DEFAULT_BLOCK_BYTES = 16 << 20


def _dictionary(name, rules):
    """The worker's dictionary, opened on its first block and kept for the next ones."""
    try:
        cache = get_worker().__dict__.setdefault("vornel_dictionaries", {})
    except ValueError:  # not on a worker
        cache = {}
    key = (name, rules)
    if key not in cache:
        cache[key] = vornel.Dictionary(name, rules=rules)
    return cache[key]


def convert_block(path, start, end, dictionary, rules, order, encoding, output_encoding):
    """Converts bytes start to end of the file (whole lines); runs on a worker."""
    with open(path, "rb") as file:
        file.seek(start)
        data = file.read(end - start)
    return _dictionary(dictionary, rules).convert_bytes(
        data, encoding, output_encoding=output_encoding, order=order)


def convert_one_file(source, destination, dictionary, rules, order, encoding, output_encoding):
    """Converts a whole file as vornel -o does; runs on a worker."""
    vornel.convert_file(source, destination, _dictionary(dictionary, rules), order=order,
                        encoding=encoding, output_encoding=output_encoding)
    return destination


def keys_hold_line_feed(dictionary, rules, order):
    """True when a key of the order holds a line feed, so that a text cannot be cut at one."""
    index = 0 if order == "forward" else 1
    return any("\n" in pair[index] for pair in vornel.Dictionary(dictionary, rules=rules).pairs())


def line_cut_blocks(path, block_bytes):
    """(start, end) of blocks of about block_bytes, each ending after a line feed (or at the
    file's end); a line longer than a block stays whole."""
    size = os.path.getsize(path)
    blocks = []
    start = 0
    with open(path, "rb") as file:
        while start < size:
            end = start + block_bytes
            if end >= size:
                blocks.append((start, size))
                break
            file.seek(end)
            while True:
                chunk = file.read(1 << 16)
                if not chunk:
                    end = size
                    break
                line_feed = chunk.find(b"\n")
                if line_feed >= 0:
                    end += line_feed + 1
                    break
                end += len(chunk)
            blocks.append((start, end))
            start = end
    return blocks


def convert_file_in_blocks(client, dictionary, source, destination, *, rules="converter",
                           order="forward", encoding=None, output_encoding=None,
                           block_bytes=DEFAULT_BLOCK_BYTES):
    """Converts source into destination on the cluster, block by block, in order. At most
    two blocks per worker are converting or waiting to be written at a time."""
    if keys_hold_line_feed(dictionary, rules, order):
        block_bytes = max(os.path.getsize(source), 1)
    blocks = line_cut_blocks(source, block_bytes)
    window = 2 * max(len(client.scheduler_info()["workers"]), 1)
    source = os.path.abspath(source)
    temporary = destination + ".part"
    pending = []
    with open(temporary, "wb") as output:
        for start, end in blocks:
            pending.append(client.submit(convert_block, source, start, end, dictionary, rules,
                                         order, encoding, output_encoding, pure=False))
            if len(pending) >= window:
                output.write(pending.pop(0).result())
        for future in pending:
            output.write(future.result())
    os.replace(temporary, destination)
    return len(blocks)


def convert_files(client, dictionary, sources, output_folder, *, rules="converter",
                  order="forward", encoding=None, output_encoding=None):
    """Converts each file into output_folder (the same name) on the cluster's workers."""
    os.makedirs(output_folder, exist_ok=True)
    futures = [
        client.submit(convert_one_file, os.path.abspath(source),
                      os.path.abspath(os.path.join(output_folder, os.path.basename(source))),
                      dictionary, rules, order, encoding, output_encoding, pure=False)
        for source in sources
    ]
    return client.gather(futures)


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scheduler", help="address of a running scheduler (tcp://host:8786)")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the local cluster")
    parser.add_argument("--files", action="store_true",
                        help="convert each FILE into the folder OUTPUT")
    parser.add_argument("--order", choices=["forward", "reverse", "selection"], default="forward")
    parser.add_argument("--browser-rules", action="store_true")
    parser.add_argument("--encoding")
    parser.add_argument("--output-encoding")
    parser.add_argument("--block-bytes", type=int, default=DEFAULT_BLOCK_BYTES)
    parser.add_argument("dictionary")
    parser.add_argument("inputs", nargs="+", metavar="FILE")
    parser.add_argument("output", help="output file, or with --files the output folder")
    options = parser.parse_args(arguments)
    rules = "browser" if options.browser_rules else "converter"
    output_encoding = options.output_encoding or options.encoding
    if options.scheduler:
        client = Client(options.scheduler)
    else:
        client = Client(LocalCluster(n_workers=options.workers, threads_per_worker=1))
    with client:
        if options.files:
            convert_files(client, options.dictionary, options.inputs, options.output,
                          rules=rules, order=options.order, encoding=options.encoding,
                          output_encoding=output_encoding)
        else:
            if len(options.inputs) != 1:
                parser.error("one input file, or --files")
            convert_file_in_blocks(client, options.dictionary, options.inputs[0], options.output,
                                   rules=rules, order=options.order, encoding=options.encoding,
                                   output_encoding=output_encoding,
                                   block_bytes=options.block_bytes)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
