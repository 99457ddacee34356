#!/usr/bin/env python3
"""Runs the bench programs of two builds side by side, old and new in turn,
and prints every benchmark's median CPU time in both with the ratio new/old.

Usage: bench/side_by_side.py OLD_BUILD_DIR NEW_BUILD_DIR [ROUNDS] [REPETITIONS]

Each round runs every bench program the two builds share, first the old one,
then the new one, so that a machine whose load changes meanwhile weighs on
both alike; a benchmark's figure is the median over all rounds and
repetitions. Benchmarks only one build has are listed apart. Build both
directories as Release with -DTAV_BUILD_BENCH=ON (for an older commit, a git
worktree of it).
"""
import json
import os
import statistics
import subprocess
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def programs(build):
    folder = os.path.join(build, "bench")
    if not os.path.isdir(folder):
        return set()
    return {n for n in os.listdir(folder)
            if n.startswith("bench_") and os.access(os.path.join(folder, n), os.X_OK)
            and os.path.isfile(os.path.join(folder, n))}


def run(build, program, repetitions, into):
    out = subprocess.run(
        [os.path.join(build, "bench", program), f"--benchmark_repetitions={repetitions}",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        into.setdefault((program, b["run_name"]), []).append(
            b["cpu_time"] * UNIT_MS[b["time_unit"]])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    old, new = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    repetitions = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    shared = sorted(programs(old) & programs(new))
    if not shared:
        sys.exit("side_by_side: the two builds share no bench program")
    times = {"old": {}, "new": {}}
    for r in range(rounds):
        for program in shared:
            print(f"round {r + 1}/{rounds}: {program}", file=sys.stderr)
            run(old, program, repetitions, times["old"])
            run(new, program, repetitions, times["new"])
    print(f"{'benchmark':60} {'old ms':>11} {'new ms':>11} {'new/old':>8}")
    ratios = []
    for key in sorted(times["old"].keys() | times["new"].keys()):
        o, n = times["old"].get(key), times["new"].get(key)
        name = f"{key[0]}:{key[1]}"
        if o and n:
            mo, mn = statistics.median(o), statistics.median(n)
            ratio = mn / mo if mo > 0 else float("nan")
            ratios.append(ratio)
            print(f"{name:60} {mo:11.5f} {mn:11.5f} {ratio:8.2f}")
        else:
            print(f"{name:60} {'only in ' + ('old' if o else 'new'):>32}")
    if ratios:
        print(f"median of the ratios over {len(ratios)} shared benchmarks: "
              f"{statistics.median(ratios):.2f}")


if __name__ == "__main__":
    main()
