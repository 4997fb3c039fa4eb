#!/usr/bin/env python3
"""Runs the window measurement level in a real window (SDL's OpenGL renderer under Xvfb) and
prints the per-frame figures over the frames showing at least 540 particles: once with the drops
drawn as discs (window.json) and once by the liquid layer (window_liquid.json), in turn.

Usage: python3 bench/window_figures.py BRIMFUL_EXE [RUNS]
Each figure is the median over RUNS runs (default 3) of that run's mean, p50 and p95.
Every window frame is one physics step (--fixed-step), so that both runs pour and draw the same
drops however slow the machine is: the taps emit one drop a frame for 2.25 s of game time.
Vertical sync is refused (SDL_RENDER_VSYNC=0): with it, Mesa holds every present to the
display rate and the present time would be mostly waiting.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
SCENES = ROOT / "bench" / "scenes"
MIN_PARTICLES = 540


def run(exe, out_dir, scene="window"):
    out = pathlib.Path(out_dir) / f"{scene}-timing.json"
    env = dict(os.environ, SDL_RENDER_VSYNC="0", SDL_AUDIODRIVER="dummy",
               SDL_RENDER_DRIVER="opengl")
    subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", exe,
                    "--scene", str(SCENES / f"{scene}.json"),
                    "--script", str(SCENES / "window.jsonl"), "--screen", "540x960",
                    "--frames", "900", "--fixed-step", "--data-dir", str(pathlib.Path(out_dir) / "data"),
                    "--timing", str(out)],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return json.loads(out.read_text())


def stats(values):
    v = sorted(values)
    return (sum(v) / len(v), v[len(v) // 2], v[min(len(v) - 1, int(0.95 * (len(v) - 1) + 0.5))])


def figures(r):
    pf = r["perFrame"]
    keep = [i for i, n in enumerate(pf["particles"]) if n >= MIN_PARTICLES]
    series = {
        "frame + present": [pf["frameMs"][i] + pf["presentMs"][i] for i in keep],
        "render phase": [pf["renderMs"][i] for i in keep],
        "present": [pf["presentMs"][i] for i in keep],
        "the rest of the frame": [pf["frameWithoutRenderMs"][i] for i in keep],
        "physics step": [pf["physicsStepMs"][i] for i in keep],
    }
    return {k: stats(v) for k, v in series.items()}, len(keep), r.get("renderer"), r.get("device")


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    scenes = ("window", "window_liquid")
    results = {s: [] for s in scenes}
    with tempfile.TemporaryDirectory() as d:
        for _ in range(runs):
            for s in scenes:  # in turn, so both see the same machine
                results[s].append(figures(run(exe, d, s)))
    medians = {}
    for s in scenes:
        _, frames, renderer, device = results[s][0]
        print(f"{s}: 540 x 960, renderer {renderer} on {device}, {frames} frames with "
              f">= {MIN_PARTICLES} particles, median of {runs} runs")
        print("| per frame, ms | mean | p50 | p95 |")
        print("| --- | --- | --- | --- |")
        medians[s] = {}
        for key in results[s][0][0]:
            cols = [statistics.median(r[0][key][i] for r in results[s]) for i in range(3)]
            medians[s][key] = cols
            print(f"| {key} | " + " | ".join(f"{c:.2f}" for c in cols) + " |")
    a, b = medians["window"]["frame + present"], medians["window_liquid"]["frame + present"]
    print(f"liquid over discs, frame + present: mean {b[0] / a[0]:.2f}, p95 {b[2] / a[2]:.2f}")


if __name__ == "__main__":
    main()
