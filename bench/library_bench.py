#!/usr/bin/env python3
"""Times libvornel and the Python module vornel against the command and a python loop.

Run through scripts/bench.sh after the command's table. Two workloads, every output
compared byte for byte:
- 100,000 short strings (10 to 40 characters of dense kana, one a line) through the
  hiragana-katakana sample, one conversion per string: the library from C++ (one
  vornel_convert_into each), the Python module (one Dictionary.convert each), a python loop of
  str.replace over the pairs, and the command, one process per string (1,000 of the strings
  timed, the time multiplied by 100).
- the headline, 8 MB of text through 5000 pairs with 5% present: the Python module
  (Dictionary and vornel.convert_file, and convert_bytes of the file read whole, timed in
  the process from loading the dictionary on) against the whole command; the module must
  stay within 10% of the command's wall time.
Prints a Markdown table; exits 1 when an output differs or the target is missed.
"""
import argparse
import os
import random
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
STRINGS = 100_000
COMMAND_SAMPLE = 1_000


def timed(command, runs, stdin=None, env=None):
    """Median wall seconds and median processor seconds (user + system) of the runs."""
    walls, cpus = [], []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, check=True, stdin=stdin, stdout=subprocess.DEVNULL, env=env)
        walls.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
        if stdin is not None:
            stdin.seek(0)
    return statistics.median(walls), statistics.median(cpus)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip-headline", action="store_true")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    vornel = os.path.join(build, "cli", "vornel")
    strings_bench = os.path.join(build, "bench", "vornel_library_strings_bench")
    env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"),
               LD_LIBRARY_PATH=os.path.join(build, "libvornel"))
    work = tempfile.mkdtemp(prefix="vornel-library-bench-")
    kana = os.path.join(ROOT, "dic", "hiragana-katakana.dic")
    pairs = []
    with open(kana, encoding="utf-8") as file:
        for line in file:
            line = line.rstrip("\n")
            if line and line[0] not in "#;'" and "\t" in line:
                key, value = line.split("\t", 1)
                pairs.append((key, value))

    rng = random.Random(5)
    hiragana = [key for key, _ in pairs] + list("、。漢字 abc")
    strings = ["".join(rng.choice(hiragana) for _ in range(rng.randint(10, 40)))
               for _ in range(STRINGS)]
    strings_file = os.path.join(work, "strings.txt")
    with open(strings_file, "w", encoding="utf-8", newline="\n") as file:
        file.write("\n".join(strings) + "\n")

    failures = []
    rows = []

    def compare(name, path, expected):
        with open(path, "rb") as file:
            if file.read() != expected:
                failures.append(f"{name}: output differs")

    # The reference: the python loop, in this process.
    start = time.process_time()
    converted = []
    for text in strings:
        for key, value in pairs:
            text = text.replace(key, value)
        converted.append(text)
    loop_cpu = time.process_time() - start
    expected = ("\n".join(converted) + "\n").encode()

    library_out = os.path.join(work, "library.txt")
    library = timed([strings_bench, kana, strings_file, library_out], args.runs)
    compare("library", library_out, expected)

    module_out = os.path.join(work, "module.txt")
    module_script = (
        "import sys, vornel\n"
        "kana = vornel.Dictionary(sys.argv[1])\n"
        "lines = open(sys.argv[2], encoding='utf-8').read().split('\\n')[:-1]\n"
        "out = [kana.convert(line) for line in lines]\n"
        "open(sys.argv[3], 'w', encoding='utf-8', newline='\\n').write('\\n'.join(out) + '\\n')\n")
    module = timed([PYTHON, "-c", module_script, kana, strings_file, module_out], args.runs,
                   env=env)
    compare("python module", module_out, expected)

    # The command, one process per string, on the first strings.
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    for n, text in enumerate(strings[:COMMAND_SAMPLE]):
        done = subprocess.run([vornel, kana], input=text.encode(), capture_output=True,
                              check=True)
        if done.stdout != converted[n].encode():
            failures.append("command: output differs")
            break
    wall = (time.perf_counter() - start) * STRINGS / COMMAND_SAMPLE
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    command_cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * (
        STRINGS / COMMAND_SAMPLE)

    rows.append(("100,000 short strings, library (C++, one call each)", library[1], library[0]))
    rows.append(("100,000 short strings, Python module (one convert each)", module[1],
                 module[0]))
    rows.append(("100,000 short strings, python str.replace loop", loop_cpu, None))
    rows.append((f"100,000 short strings, the command, a process each ({COMMAND_SAMPLE:,} "
                 "timed, x100)", command_cpu, wall))

    if not args.skip_headline:
        # The command table's headline data, made the same way (vornel_benchgen, seed 1).
        text = os.path.join(work, "text8.txt")
        dictionary = os.path.join(work, "pairs5000.dic")
        subprocess.run([os.path.join(build, "bench", "vornel_benchgen"), "8000000", "5000",
                        "0.05", "1", text, dictionary], check=True)
        command_out = subprocess.run([vornel, dictionary, text], capture_output=True,
                                     check=True).stdout
        file_out = os.path.join(work, "headline-module.txt")
        bytes_out = os.path.join(work, "headline-bytes.txt")
        # The module's own time, from loading the dictionary to the file written, measured in
        # the process (the interpreter's start is not the module's): wall and processor time.
        script = (
            "import resource, sys, time, vornel\n"
            "def cpu():\n"
            "    usage = resource.getrusage(resource.RUSAGE_SELF)\n"
            "    return usage.ru_utime + usage.ru_stime\n"
            "wall, processor = time.perf_counter(), cpu()\n"
            "dictionary = vornel.Dictionary(sys.argv[2])\n"
            "if sys.argv[1] == 'file':\n"
            "    vornel.convert_file(sys.argv[3], sys.argv[4], dictionary)\n"
            "else:\n"
            "    data = open(sys.argv[3], 'rb').read()\n"
            "    open(sys.argv[4], 'wb').write(dictionary.convert_bytes(data))\n"
            "print(time.perf_counter() - wall, cpu() - processor)\n")

        def in_process(kind, output):
            done = subprocess.run([PYTHON, "-c", script, kind, dictionary, text, output],
                                  capture_output=True, check=True, env=env, text=True)
            wall_time, processor_time = done.stdout.split()
            return float(wall_time), float(processor_time)

        # In turn, so that the machine's load falls on all three alike.
        command_times, file_times, bytes_times = [], [], []
        for _ in range(args.runs):
            command_times.append(timed([vornel, dictionary, text], 1))
            file_times.append(in_process("file", file_out))
            bytes_times.append(in_process("bytes", bytes_out))
        compare("module convert_file", file_out, command_out)
        compare("module convert_bytes", bytes_out, command_out)

        def median(times):
            return (statistics.median(t[0] for t in times),
                    statistics.median(t[1] for t in times))

        command_time = median(command_times)
        file_time = median(file_times)
        bytes_time = median(bytes_times)
        rows.append(("headline 8 MB, 5000 pairs: the command (whole process)", command_time[1],
                     command_time[0]))
        rows.append(("headline: Python module, Dictionary + convert_file (in the process)",
                     file_time[1], file_time[0]))
        rows.append(("headline: Python module, Dictionary + convert_bytes of the file read whole",
                     bytes_time[1], bytes_time[0]))
        ratio = file_time[0] / command_time[0]
        rows.append((f"headline: module / command (wall), target at most 1.10: {ratio:.2f}",
                     None, None))
        if ratio > 1.10:
            failures.append(f"the module takes {ratio:.2f} times the command's time")

    print()
    print("| library workload | processor time | wall time |")
    print("|---|---|---|")
    for name, cpu, wall in rows:
        cells = [name, f"{cpu:.3f} s" if cpu is not None else "",
                 f"{wall:.3f} s" if wall is not None else ""]
        print("| " + " | ".join(cells) + " |")
    print()
    if failures:
        print("\n".join("FAILED: " + f for f in failures))
        return 1
    print("Library outputs identical to the command's and the loop's.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
