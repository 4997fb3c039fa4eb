#!/usr/bin/env python3
"""Headless pictures of levels 1, 8, 21 and 27 with their hints drawn, for docs/rendering.md.

    python3 tools/liquid_pictures.py EXE OUTDIR SUFFIX [ASSETS]

writes OUTDIR/level-N-SUFFIX.png for each level (ASSETS: the assets folder the game reads, e.g.
an older checkout's for a picture of how it was), at a frame where its liquid is in view: level 1
pouring into the glass, 8 with water beside the glass, 21 lava creeping, 27 gas under the cap.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FRAMES = {1: 230, 8: 260, 21: 420, 27: 120}


def hint_script(level, assets):
    with open(os.path.join(assets, "scenes", f"{level}.json"), encoding="utf-8") as f:
        scene = json.load(f)
    lines, frame = [], 2
    for o in scene["objects"]:
        if o.get("template") != "level/HintLine":
            continue
        pts = [c["position"][:2] for c in o["children"]]
        lines.append(json.dumps({"frame": frame, "draw": pts, "speed": 8}))
        length = sum(math.dist(pts[i], pts[i + 1]) for i in range(len(pts) - 1))
        frame += math.ceil(length / 8 * 60) + 4  # as brimful verify draws them
    return "\n".join(lines) + "\n"


def main():
    exe, out, suffix = sys.argv[1:4]
    assets = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else os.path.join(ROOT, "assets")
    os.makedirs(out, exist_ok=True)
    for level, frames in FRAMES.items():
        with tempfile.TemporaryDirectory() as tmp:
            script = os.path.join(tmp, "hint.jsonl")
            with open(script, "w", encoding="utf-8") as f:
                f.write(hint_script(level, assets))
            png = os.path.join(out, f"level-{level}-{suffix}.png")
            subprocess.run([exe, "--headless", "--assets", assets, "--scene", str(level),
                            "--script", script,
                            "--frames", str(frames), "--screenshot", png, "--data-dir",
                            os.path.join(tmp, "data")], check=True, stdout=subprocess.DEVNULL)
            print(png)


if __name__ == "__main__":
    main()
