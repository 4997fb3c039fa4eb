#!/usr/bin/env python3
"""Frame cost against the number of drops, and the physics goals, for one or more builds.

Usage: python3 bench/cost_curve.py [--counts 136,544,...] [--variants N] LABEL=BRIMFUL_EXE [LABEL=EXE ...]
e.g.   python3 bench/cost_curve.py before=/tmp/old/build/rel/brimful after=build/rel/brimful

Every build runs each level once, builds taking turns level by level so that the machine's
other work falls on all of them alike:
- the goal levels of bench/scenes: standard, stress and drop (as timing_table.py reads them);
- the stress layout (the road level, ten strokes, drops falling off the floor) with 1 to 24
  taps of 136 drops each;
- a walled basin wide and tall enough to keep every drop, with the same taps.
Prints the goal figures and the curve as markdown tables (frame p95 without rendering, ms).

A pile of drops is chaotic: any change to the physics, however small, plays the standard level
differently, and its real-time figure moves by up to a fifth. --variants N plays the standard
level and the basins of 544 and 2,176 drops N more times each, with the strokes moved by a few
millimetres per variant, and prints the mean and range, so that builds can be told apart.
"""
import argparse
import copy
import importlib.util
import json
import pathlib
import statistics
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
import timing_table  # noqa: E402

_loader = importlib.util.spec_from_file_location("make_scenes", ROOT / "bench/scenes/make_scenes.py")
make_scenes = importlib.util.module_from_spec(_loader)
_loader.loader.exec_module(make_scenes)

DROPS_PER_TAP = 136
FRAMES = 900
BASIN_HALF_WIDTH = 4.4  # 3,264 drops stand about 10 units deep between the walls
BASIN_TAP_Y = 6.5


def spread(k, half):
    return [0.0] if k == 1 else [round(-half + 2 * half * i / (k - 1), 4) for i in range(k)]


def stress_layout(k):
    return make_scenes.layout(f"curve-stress-{k}", "Cost curve: the stress layout.",
                              spread(k, 2.55))


def basin_layout(k):
    scene = make_scenes.layout(f"curve-basin-{k}", "Cost curve: a basin that keeps every drop.",
                               spread(k, BASIN_HALF_WIDTH - 0.5), tap_y=BASIN_TAP_Y, walls=True)
    for o in scene["objects"]:
        if o["name"] == "Floor":
            o["scale"] = [2 * BASIN_HALF_WIDTH + 0.2, 0.2, 1]
        if o["name"] in ("WallLeft", "WallRight"):
            side = -1 if o["name"] == "WallLeft" else 1
            o["position"] = [side * BASIN_HALF_WIDTH, 1.5, 0]
            o["scale"] = [0.1, 13.0, 1]
    return scene


def run(exe, scene_path, script_path, frames, out_dir, tag):
    import subprocess
    out = pathlib.Path(out_dir) / f"{tag}.json"
    subprocess.run([exe, "--headless", "--scene", str(scene_path), "--script", str(script_path),
                    "--frames", str(frames), "--data-dir", str(pathlib.Path(out_dir) / "data"),
                    "--timing", str(out)], check=True, stdout=subprocess.DEVNULL)
    return json.loads(out.read_text())


def frame_p95(r):
    return r["frameWithoutRenderMs"]["p95"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--counts", default="136,272,544,1088,1360,1632,2176,3264")
    ap.add_argument("--variants", type=int, default=0)
    ap.add_argument("builds", nargs="+", help="LABEL=EXE")
    a = ap.parse_args()
    builds = [b.split("=", 1) for b in a.builds]
    taps = [int(c) // DROPS_PER_TAP for c in a.counts.split(",")]
    scenes = ROOT / "bench" / "scenes"
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        basin_script = tmp / "basin.jsonl"
        make_scenes.OUT = tmp
        make_scenes.write_script("basin", [json.loads(open(scenes / "drop.jsonl").readline())])

        goals = {label: {} for label, _ in builds}
        for level in ("standard", "stress", "drop"):
            for label, exe in builds:
                r = run(exe, scenes / f"{level}.json", scenes / f"{level}.jsonl",
                        timing_table.FRAMES[level], tmp, f"{label}-{level}")
                goals[label][level] = (r, timing_table.figures(level, r))

        curve = {label: {"stress": {}, "basin": {}} for label, _ in builds}
        for k in taps:
            for kind, make, script in (("stress", stress_layout, scenes / "stress.jsonl"),
                                       ("basin", basin_layout, basin_script)):
                path = tmp / f"{kind}-{k}.json"
                path.write_text(json.dumps(make(k)))
                for label, exe in builds:
                    r = run(exe, path, script, FRAMES, tmp, f"{label}-{kind}-{k}")
                    curve[label][kind][k] = r
        variants = {label: {"standard": [], 4: [], 16: []} for label, _ in builds}
        for v in range(1, a.variants + 1):
            standard = shifted(scenes / "standard.jsonl", tmp / f"standard-{v}.jsonl",
                               0.003 * v, 0.002 * v)
            basin = shifted(basin_script, tmp / f"basin-{v}.jsonl", 0.01 * v, 0.0)
            for label, exe in builds:
                r = run(exe, scenes / "standard.json", standard, timing_table.FRAMES["standard"],
                        tmp, f"{label}-standard-{v}")
                variants[label]["standard"].append(r["gameSecondsPerWallSecond"])
            for k in (4, 16):
                path = tmp / f"basin-{k}.json"
                path.write_text(json.dumps(basin_layout(k)))
                for label, exe in builds:
                    r = run(exe, path, basin, FRAMES, tmp, f"{label}-basin-{k}-{v}")
                    variants[label][k].append(frame_p95(r))

    print("\n## Goals (one run of each level)\n")
    print("| figure | " + " | ".join(l for l, _ in builds) + " |")
    print("| --- |" + " --- |" * len(builds))

    def row(name, fn):
        print(f"| {name} | " + " | ".join(fn(goals[l]) for l, _ in builds) + " |")

    row("standard: frame p95 ms", lambda g: f"{frame_p95(g['standard'][0]):.2f}")
    row("stress: frame p95 ms", lambda g: f"{frame_p95(g['stress'][0]):.2f}")
    row("stress / standard frame p95",
        lambda g: f"{frame_p95(g['stress'][0]) / max(frame_p95(g['standard'][0]), 1e-9):.2f}")
    row("standard: game s per wall s",
        lambda g: f"{g['standard'][0]['gameSecondsPerWallSecond']:.1f}")
    row("stress: game s per wall s", lambda g: f"{g['stress'][0]['gameSecondsPerWallSecond']:.1f}")
    row("drop: p95 after landing / before", lambda g: f"{g['drop'][1]['after / before']:.2f}")
    row("drop: worst frame after landing ms", lambda g: f"{g['drop'][1]['worst frame after ms']:.1f}")
    for level in ("standard", "stress"):
        row(f"{level}: physics step p95 ms", lambda g, lv=level: f"{g[lv][1]['physics step p95 ms (Box2D)']:.2f}")
        row(f"{level}: time of impact p95 ms", lambda g, lv=level: f"{g[lv][1]['time of impact p95 ms']:.2f}")
        row(f"{level}: contacts max", lambda g, lv=level: f"{g[lv][1]['contacts max']:.0f}")
        row(f"{level}: bodies max", lambda g, lv=level: f"{g[lv][1]['bodies']:.0f}")
        row(f"{level}: awake bodies at the end",
            lambda g, lv=level: f"{g[lv][0]['perFrame']['awakeBodies'][-1]:.0f}")
        row(f"{level}: --timing share of the frame (mean)",
            lambda g, lv=level: timing_share(g[lv][0]))

    for kind in ("stress", "basin"):
        print(f"\n## {kind}: frame p95 ms against drops poured (ratio to the 544 point)\n")
        print("| drops | " + " | ".join(f"{l} p95 | {l} ratio | {l} contacts max" for l, _ in builds) + " |")
        print("| --- |" + " --- | --- | --- |" * len(builds))
        for k in taps:
            cells = []
            for label, _ in builds:
                c = curve[label][kind]
                base = c.get(4)
                p = frame_p95(c[k])
                ratio = f"{p / frame_p95(base):.2f}" if base else "-"
                cells += [f"{p:.2f}", ratio, f"{c[k]['figures']['contacts']['max']:.0f}"]
            print(f"| {k * DROPS_PER_TAP} | " + " | ".join(cells) + " |")


    if a.variants:
        print(f"\n## Over {a.variants} variants (strokes moved a few mm), mean (lowest to highest)\n")
        print("| figure | " + " | ".join(l for l, _ in builds) + " |")
        print("| --- |" + " --- |" * len(builds))

        def spread(values):
            return f"{statistics.mean(values):.2f} ({min(values):.2f} to {max(values):.2f})"

        row_v = lambda name, fn: print(f"| {name} | " + " | ".join(
            fn(variants[l]) for l, _ in builds) + " |")
        row_v("standard: game s per wall s", lambda v: spread(v["standard"]))
        row_v("basin 544: frame p95 ms", lambda v: spread(v[4]))
        row_v("basin 2,176: frame p95 ms", lambda v: spread(v[16]))
        row_v("basin 2,176 / 544, variant by variant",
              lambda v: spread([b / a for a, b in zip(v[4], v[16])]))


def shifted(src, dst, dx, dy):
    """The script with every stroke point moved by (dx, dy)."""
    lines = []
    for line in pathlib.Path(src).read_text().splitlines():
        step = json.loads(line)
        if "draw" in step:
            step["draw"] = [[x + dx, y + dy] for x, y in step["draw"]]
        lines.append(json.dumps(step))
    pathlib.Path(dst).write_text("\n".join(lines) + "\n")
    return dst


def timing_share(r):
    # Builds from before the report timed itself have no such figure.
    t = r["figures"].get("timingMs")
    return f"{100 * t['mean'] / max(r['frameMs']['mean'], 1e-9):.2f} %" if t else "n/a"


if __name__ == "__main__":
    main()
