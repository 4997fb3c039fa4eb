#!/usr/bin/env python3
"""Plays per second of `brimful solve` with 1, 2, 4, 8 and 15 jobs, in threads and in processes.

Usage: python3 bench/solve_scaling.py BRIMFUL_EXE [LEVEL] [SECONDS] [JOBS...]
Each run searches LEVEL (default 1) for SECONDS (default 20) without stopping at a win, so every
run plays the same kind of candidates for the same time. Prints a markdown table with each rate
against jobs x the one-job rate of the same kind of worker, the cores the run was given (its CPU
time over its wall time) and the plays per CPU second against the one-job figure. On a shared
machine the wall-time ratio says how many cores the others left; the CPU-time ratio says what
the plays themselves lose when they run side by side.
"""
import json
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(exe, level, seconds, jobs, workers, out_dir):
    out = pathlib.Path(out_dir) / f"{workers}-{jobs}"
    cpu = children_cpu()
    wall = time.monotonic()
    subprocess.run([exe, "solve", level, "--time", str(seconds), "--jobs", str(jobs),
                    "--workers", workers, "--until-budget", "--out", str(out)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - wall
    cpu = children_cpu() - cpu
    summary = json.loads((out / f"{level}.json").read_text())
    plays = summary["plays"]
    return plays / summary["seconds"], cpu / wall, plays / cpu


def main():
    exe = sys.argv[1]
    level = sys.argv[2] if len(sys.argv) > 2 else "1"
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    jobs = [int(j) for j in sys.argv[4:]] or [1, 2, 4, 8, 15]
    load = os.getloadavg()[0]
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for workers in ("threads", "processes"):
            base = base_cpu = None
            for j in jobs:
                rate, cores, per_cpu = run(exe, level, seconds, j, workers, tmp)
                base = base or rate / j
                base_cpu = base_cpu or per_cpu
                rows.append((workers, j, rate, rate / (j * base), cores, per_cpu,
                             per_cpu / base_cpu))
    print(f"level {level}, {seconds:g} s a run, {os.cpu_count()} cores, "
          f"load average {load:.1f} at the start, {os.getloadavg()[0]:.1f} at the end\n")
    print("| workers | jobs | plays a second | against jobs x one job | cores given "
          "| plays a CPU second | against one job |")
    print("| --- | --- | --- | --- | --- | --- | --- |")
    for workers, j, rate, ratio, cores, per_cpu, cpu_ratio in rows:
        print(f"| {workers} | {j} | {rate:.1f} | {ratio:.2f} | {cores:.1f} | {per_cpu:.1f} "
              f"| {cpu_ratio:.2f} |")


if __name__ == "__main__":
    main()
