#!/usr/bin/env python3
"""Writes the measurement levels of bench/scenes from the road layout of the level tests.

standard: 4 taps (540 particles), 10 strokes drawn by the script.
drop:     4 taps pour into a walled basin; once the water has settled a long stroke is drawn
          just above it and released.
stress:   16 taps (2160 particles), the same 10 strokes as the standard level.
drawing:  the stroke maker alone, for the drawing benchmark.
window:   the drop basin under 29 resting strokes (a pegboard) and 5 taps; the script's one short
          stroke starts the taps: 30 strokes and at least 540 particles on screen (a window's
          uneven frames skip some spawns: about 600 there, 680 headless), for the window frame.
          The drops draw their own pictures (discs).
window_liquid: the same with the liquid layer drawing the drops as one body (the levels' look).
Run from the repository root: python3 bench/scenes/make_scenes.py
"""
import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "bench" / "scenes"
BASE = json.loads((ROOT / "tests" / "scenes" / "level" / "road.json").read_text())


def layout(name, comment, tap_xs, tap_y=4.2, walls=False):
    scene = copy.deepcopy(BASE)
    scene["name"] = name
    scene["comment"] = comment
    objects = []
    for o in scene["objects"]:
        if o["name"] == "Tap":
            for i, x in enumerate(tap_xs):
                tap = copy.deepcopy(o)
                tap["name"] = f"Tap{i}"
                tap["position"] = [round(x, 4), tap_y, 0]
                objects.append(tap)
            continue
        if walls and o["name"] in ("Glass", "Obstacle"):
            continue  # the basin holds the water instead
        objects.append(o)
    if walls:
        for side, x in (("WallLeft", -2.75), ("WallRight", 2.75)):
            objects.append({"name": side, "position": [x, -2.0, 0], "scale": [0.1, 6.0, 1],
                            "components": [{"type": "BoxShape2D"},
                                           {"type": "SpriteView", "sprite": "sprites/level/wall.svg",
                                            "pixelsPerUnit": 100, "sortingOrder": 4}]})
    scene["objects"] = objects
    return scene


def write_scene(name, scene):
    (OUT / f"{name}.json").write_text(json.dumps(scene, indent=1) + "\n")


def write_script(name, lines):
    (OUT / f"{name}.jsonl").write_text("".join(json.dumps(l) + "\n" for l in lines))


def ten_strokes():
    # Shelves at falling heights, alternately left and right; the first release starts the taps.
    lines = []
    for k in range(10):
        y = 2.6 - 0.45 * k
        if k % 2 == 0:
            pts = [[-2.5, y], [-1.4, y - 0.3], [-0.3, y - 0.5]]
        else:
            pts = [[0.3, y - 0.5], [1.4, y - 0.3], [2.5, y]]
        lines.append({"frame": 2 + 30 * k, "draw": pts, "speed": 8})
    return lines


def pegboard(count=29):
    # Short tilted strokes in staggered rows, 8 points 0.1 apart with a little sag, like a
    # finger's; resting level geometry (chain colliders), so that the picture stays full.
    strokes = []
    rows = [3.0, 2.2, 1.4, 0.6, -0.2, -1.0]
    for r, y in enumerate(rows):
        for c in range(5):
            if len(strokes) == count:
                return strokes
            x = -2.2 + 1.1 * c + (0.55 if r % 2 else 0.0)
            if x > 2.3:
                x -= 5.5
            tilt = 0.35 if (r + c) % 2 else -0.35
            pts = []
            for i in range(8):
                t = i / 7.0 - 0.5
                pts.append([round(0.7 * t, 4), round(tilt * 0.7 * t - 0.04 * (1 - 4 * t * t), 4), 0])
            strokes.append({"name": f"Stroke{len(strokes)}", "tag": "Line",
                            "position": [round(x, 4), y, 0],
                            "components": [
                                {"type": "PolylineView", "points": pts, "useWorldSpace": False,
                                 "widthStart": 0.05, "widthEnd": 0.05},
                                {"type": "EdgeShape2D", "points": [p[:2] for p in pts]}]})
    return strokes


def main():
    four = [-1.8, -0.6, 0.6, 1.8]
    sixteen = [-2.55 + 0.34 * i for i in range(16)]
    write_scene("standard", layout(
        "standard", "Measurement level: the road layout with 4 taps (540 particles).", four))
    write_script("standard", ten_strokes())
    write_scene("stress", layout(
        "stress", "Measurement level: the road layout with 16 taps (2160 particles).", sixteen))
    write_script("stress", ten_strokes())
    write_scene("drop", layout(
        "drop", "Measurement level: 4 taps pour into a walled basin; a long stroke is dropped "
        "onto the settled water.", four, walls=True))
    write_script("drop", [
        # A short stroke on the floor in the corner starts the taps.
        {"frame": 2, "draw": [[-2.6, -4.6], [-2.2, -4.6]], "speed": 8},
        # The long stroke, just above the settled water (surface near y = -2.3).
        {"frame": 600, "draw": [[-2.4, -1.4], [2.4, -1.4]], "speed": 8},
    ])
    window = layout(
        "window", "Measurement level for the window frame: 29 resting strokes above a walled "
        "basin, 5 taps (at least 540 particles); the script's short stroke makes 30.",
        [-2.0, -1.0, 0.0, 1.0, 2.0], walls=True)
    window["objects"] += pegboard()
    write_scene("window", window)
    liquid = copy.deepcopy(window)
    liquid["name"] = "window_liquid"
    liquid["comment"] = window["comment"] + " The liquid layer draws the drops as in the levels."
    liquid["objects"].append({"name": "Liquid",
                              "components": [{"type": "LiquidLayer", "sortingOrder": 2}]})
    write_scene("window_liquid", liquid)
    write_script("window", [
        # A short stroke on the floor in the corner starts the taps.
        {"frame": 2, "draw": [[-2.6, -4.6], [-2.2, -4.6]], "speed": 8},
    ])
    keep = {o["name"]: o for o in BASE["objects"]}
    maker = {"name": "GameManager", "components": [
        c for c in keep["GameManager"]["components"] if c["type"] == "LineMaker"]}
    write_scene("drawing", {
        "name": "drawing",
        "comment": "Drawing alone: the camera, the stroke maker, its marker and a floor; nothing pours.",
        "objects": [keep["Main Camera"], maker, keep["Error"], keep["Floor"]]})


if __name__ == "__main__":
    main()
