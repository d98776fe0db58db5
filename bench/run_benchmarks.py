#!/usr/bin/env python3
"""Times the vornel command against a python and a perl loop on generated Japanese-like text.

Run through scripts/bench.sh, which builds what is needed first. For every case it generates
a text and a dictionary (vornel_benchgen), times `vornel DICT TEXT --output OUT` and the two
peers with hyperfine (medians), checks that all outputs are byte-identical, measures vornel's
peak memory with /usr/bin/time, times the browser's page conversion (vornel_page_bench), and
prints a Markdown table with each target and whether it holds. Exits 1 when an output differs
or a target is missed.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
MB = 1_000_000


class Case:
    def __init__(self, name, text_bytes, pairs, present, peer_runs, dictionary_from=None):
        self.name = name
        self.text_bytes = text_bytes
        self.pairs = pairs
        self.present = present
        self.peer_runs = peer_runs
        self.dictionary_from = dictionary_from  # reuse that case's dictionary
        self.times = {}
        self.memory_kb = None


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def median_seconds(command, runs, warmup, work):
    report = os.path.join(work, "hyperfine.json")
    run(["hyperfine", "--style", "none", "--shell", "none", "--runs", str(runs),
         "--warmup", str(warmup), "--export-json", report, " ".join(command)],
        stdout=subprocess.DEVNULL)
    with open(report) as f:
        return json.load(f)["results"][0]["median"]


def peak_memory_kb(command):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, check=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def cpu_model():
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("Model name:"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of vornel per case")
    parser.add_argument("--peer-runs", type=int, default=3, help="timed runs of each peer")
    parser.add_argument("--work", help="folder for data and outputs (default: a temporary one)")
    parser.add_argument("--keep", action="store_true", help="keep the data folder")
    parser.add_argument("--skip-large", action="store_true", help="leave out the 64 MB case")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    vornel = os.path.join(build, "cli", "vornel")
    benchgen = os.path.join(build, "bench", "vornel_benchgen")
    page_bench = os.path.join(build, "bench", "vornel_page_bench")
    for program in (vornel, benchgen, page_bench):
        if not os.access(program, os.X_OK):
            sys.exit(f"run_benchmarks: {program} is missing; run scripts/bench.sh")
    for tool in ("hyperfine", "perl"):
        if shutil.which(tool) is None:
            sys.exit(f"run_benchmarks: {tool} is not installed (scripts/setup.sh installs it)")

    work = args.work or tempfile.mkdtemp(prefix="vornel-bench-")
    os.makedirs(work, exist_ok=True)
    base = Case("8 MB text, 5000 pairs, 5% present", 8 * MB, 5000, 0.05, args.peer_runs)
    cases = [
        base,
        Case("8 MB text, 500 pairs, 5% present", 8 * MB, 500, 0.05, args.peer_runs),
        Case("8 MB text, 500 pairs, all present", 8 * MB, 500, 1.0, args.peer_runs),
        Case("1 MB text, 50000 pairs, 1% present", 1 * MB, 50000, 0.01, 1),
    ]
    large = None
    if not args.skip_large:
        large = Case("64 MB text, the 5000 pairs of the first case", 64 * MB, 5000, 0.05, 0,
                     dictionary_from=base)
        cases.append(large)

    failures = []
    for number, case in enumerate(cases):
        print(f"[{number + 1}/{len(cases)}] {case.name}", file=sys.stderr, flush=True)
        case.text = os.path.join(work, f"text{number}.txt")
        case.dictionary = os.path.join(work, f"dict{number}.dic")
        if case.dictionary_from is not None:
            run([benchgen, str(case.text_bytes), "0", "0", "1", case.text, "-"])
            case.dictionary = case.dictionary_from.dictionary
        else:
            run([benchgen, str(case.text_bytes), str(case.pairs), str(case.present), "1",
                 case.text, case.dictionary])
        outputs = {}
        ours = os.path.join(work, f"vornel{number}.txt")
        command = [vornel, case.dictionary, case.text, "--output", ours]
        case.times["vornel"] = median_seconds(command, args.runs, 1, work)
        case.memory_kb = peak_memory_kb(command)
        outputs["vornel"] = ours
        if case.peer_runs > 0:
            for peer, program in (("python", [PYTHON, os.path.join(HERE, "peer_replace.py")]),
                                  ("perl", ["perl", os.path.join(HERE, "peer_replace.pl")])):
                out = os.path.join(work, f"{peer}{number}.txt")
                case.times[peer] = median_seconds(program + [case.dictionary, case.text, out],
                                                  case.peer_runs, 0, work)
                outputs[peer] = out
        case.identical = all(same_bytes(ours, out) for out in outputs.values())
        if not case.identical:
            failures.append(f"{case.name}: outputs differ")

    print("[page] browser page conversion, 2 MB body, 5000 pairs", file=sys.stderr, flush=True)
    page_fields = dict(field.split("=", 1) for field in
                       run([page_bench, "2000000", "5000", "0.05", "5", "1"],
                           capture_output=True, text=True).stdout.split())

    def ratio(case):
        peers = [case.times[p] for p in ("python", "perl") if p in case.times]
        return min(peers) / case.times["vornel"] if peers else None

    targets = [
        (cases[0], "faster peer / vornel >= 50", lambda c: ratio(c) >= 50),
        (cases[1], "faster peer / vornel >= 10", lambda c: ratio(c) >= 10),
        (cases[2], "faster peer / vornel >= 1", lambda c: ratio(c) >= 1),
        (cases[3], "vornel < 0.2 s", lambda c: c.times["vornel"] < 0.2),
    ]
    if large is not None:
        targets.append((large, "64 MB time / 8 MB time <= 9",
                        lambda c: c.times["vornel"] / base.times["vornel"] <= 9))

    print()
    print(f"Machine: {cpu_model()}, {os.cpu_count()} cores")
    print()
    print("| case | vornel | python | perl | python / vornel | perl / vornel | peak memory | target | holds |")
    print("|---|---|---|---|---|---|---|---|---|")
    for case in cases:
        row_targets = [(text, check) for c, text, check in targets if c is case]
        text_mb = (os.path.getsize(case.text) + os.path.getsize(case.dictionary)) / MB
        memory = f"{case.memory_kb / 1000:.0f} MB ({case.memory_kb * 1000 / (text_mb * MB):.1f}x)"
        cells = [case.name, f"{case.times['vornel'] * 1000:.0f} ms"]
        for peer in ("python", "perl"):
            cells.append(f"{case.times[peer]:.2f} s" if peer in case.times else "-")
        for peer in ("python", "perl"):
            cells.append(f"{case.times[peer] / case.times['vornel']:.0f}x" if peer in case.times else "-")
        cells.append(memory)
        target_text = "; ".join(text for text, _ in row_targets)
        holds = all(check(case) for _, check in row_targets)
        # The memory target is for the large texts; a small process is mostly the program.
        memory_checked = case.text_bytes >= 8 * MB
        memory_holds = not memory_checked or case.memory_kb * 1000 <= 4 * text_mb * MB
        if not memory_holds:
            failures.append(f"{case.name}: peak memory above 4x text + dictionary")
        if row_targets and not holds:
            failures.append(f"{case.name}: {target_text} missed")
        if memory_checked:
            target_text = (target_text + "; " if row_targets else "") + "memory <= 4x"
        cells.append(target_text)
        verdict = "yes" if holds and memory_holds else "NO"
        if not case.identical:
            verdict += " (outputs differ)"
        cells.append(verdict)
        print("| " + " | ".join(cells) + " |")
    page_ratio = float(page_fields["ratio"])
    page_holds = page_ratio >= 50 and page_fields["identical"] == "yes"
    if not page_holds:
        failures.append("page conversion: ApplyPairs / ReplaceText per pair below 50x or differs")
    print(f"| page body {int(page_fields['body_bytes']) / MB:.1f} MB, 5000 pairs, 5% present"
          f" | {float(page_fields['fast_s']) * 1000:.0f} ms | one ReplaceText per pair:"
          f" {float(page_fields['plain_s']):.2f} s | - | - | - | - | ReplaceText loop / vornel"
          f" = {page_ratio:.0f}x >= 50 | {'yes' if page_holds else 'NO'} |")
    print()
    if not args.keep and args.work is None:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"data kept in {work}")
    if failures:
        print("\n".join("FAILED: " + f for f in failures))
        return 1
    print("All outputs identical; all targets hold.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
