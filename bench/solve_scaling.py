#!/usr/bin/env python3
"""Plays per second of `brimful solve` with 1, 2, 4, 8 and 15 jobs, in threads and in processes.

Usage: python3 bench/solve_scaling.py BRIMFUL_EXE [LEVEL] [SECONDS] [JOBS...]
Each run searches LEVEL (default 1) for SECONDS (default 20) without stopping at a win, so every
run plays the same kind of candidates for the same time. Prints a markdown table with each rate
against jobs x the one-job rate of the same kind of worker.
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile


def rate(exe, level, seconds, jobs, workers, out_dir):
    out = pathlib.Path(out_dir) / f"{workers}-{jobs}"
    subprocess.run([exe, "solve", level, "--time", str(seconds), "--jobs", str(jobs),
                    "--workers", workers, "--until-budget", "--out", str(out)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    summary = json.loads((out / f"{level}.json").read_text())
    return summary["plays"] / summary["seconds"]


def main():
    exe = sys.argv[1]
    level = sys.argv[2] if len(sys.argv) > 2 else "1"
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    jobs = [int(j) for j in sys.argv[4:]] or [1, 2, 4, 8, 15]
    load = os.getloadavg()[0]
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for workers in ("threads", "processes"):
            base = None
            for j in jobs:
                r = rate(exe, level, seconds, j, workers, tmp)
                base = base or r / j
                rows.append((workers, j, r, r / (j * base)))
    print(f"level {level}, {seconds:g} s a run, {os.cpu_count()} cores, "
          f"load average {load:.1f} at the start, {os.getloadavg()[0]:.1f} at the end\n")
    print("| workers | jobs | plays a second | against jobs x one job |")
    print("| --- | --- | --- | --- |")
    for workers, j, r, ratio in rows:
        print(f"| {workers} | {j} | {r:.1f} | {ratio:.2f} |")


if __name__ == "__main__":
    main()
