#!/usr/bin/env python3
"""Runs the measurement levels headless with --timing and prints the goal figures as a table.

Usage: python3 bench/timing_table.py BRIMFUL_EXE [RUNS]
Each level runs RUNS times (default 3); every figure is the median over the runs.
"""
import json
import pathlib
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
SCENES = ROOT / "bench" / "scenes"
FRAMES = {"standard": 900, "drop": 1000, "stress": 900}
DROP_DOWN = 600  # frame of the pointer-down of the long stroke (drop.jsonl)


def run(exe, scene, out_dir):
    out = pathlib.Path(out_dir) / f"{scene}.json"
    subprocess.run([exe, "--headless", "--scene", str(SCENES / f"{scene}.json"),
                    "--script", str(SCENES / f"{scene}.jsonl"), "--frames", str(FRAMES[scene]),
                    "--data-dir", str(pathlib.Path(out_dir) / "data"), "--timing", str(out)],
                   check=True, stdout=subprocess.DEVNULL)
    return json.loads(out.read_text())


def p95(values):
    v = sorted(values)
    return v[min(len(v) - 1, int(0.95 * (len(v) - 1) + 0.5))] if v else 0.0


def figures(scene, r):
    f = {}
    no_render = r["perFrame"]["frameWithoutRenderMs"]
    if scene in ("standard", "stress"):
        f["frame p95 ms (no rendering)"] = r["frameWithoutRenderMs"]["p95"]
        f["physics step p95 ms (Box2D)"] = r["figures"]["physicsStepMs"]["p95"]
        f["physics service p95 ms"] = r["physicsMs"]["p95"]
        f["frame p95 / step p95"] = f["frame p95 ms (no rendering)"] / max(
            f["physics step p95 ms (Box2D)"], 1e-9)
        f["time of impact p95 ms"] = r["figures"]["physicsToiMs"]["p95"]
        f["contact delivery p95 ms"] = r["figures"]["contactDeliveryMs"]["p95"]
        f["game s per wall s"] = r["gameSecondsPerWallSecond"]
        f["peak memory MB"] = r["peakMemoryMb"]
        f["particles"] = r["figures"]["particles"]["max"]
        f["bodies"] = r["figures"]["bodies"]["max"]
        f["contacts max"] = r["figures"]["contacts"]["max"]
    else:
        touching = r["perFrame"]["touchingContacts"]
        strokes_down = DROP_DOWN + 1
        # Landing: the first frame after the stroke's release whose touching contacts rise
        # clearly above the level before the stroke was drawn.
        release = strokes_down + 36
        base = touching[DROP_DOWN - 1]
        land = next((i for i in range(release, len(touching)) if touching[i] > base + 20),
                    release)
        before = no_render[DROP_DOWN - 300:DROP_DOWN]
        after = no_render[land:land + 300]
        f["landing frame"] = land
        f["p95 ms before"] = p95(before)
        f["p95 ms after landing (300 frames)"] = p95(after)
        f["after / before"] = f["p95 ms after landing (300 frames)"] / max(f["p95 ms before"], 1e-9)
        f["worst frame after ms"] = max(after) if after else 0.0
    return f


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory() as tmp:
        for scene in ("standard", "drop", "stress"):
            per_run = [figures(scene, run(exe, scene, tmp)) for _ in range(runs)]
            print(f"\n{scene} (median of {runs} runs)")
            print("| figure | value |\n| --- | --- |")
            for k in per_run[0]:
                print(f"| {k} | {statistics.median(p[k] for p in per_run):.3g} |")


if __name__ == "__main__":
    main()
