#!/usr/bin/env python3
"""Writes the game's sound effects into assets/sounds/ as small mono 16-bit WAV files.

Everything is synthesised here from a fixed seed, so running it again gives the same files:
    python3 tools/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def write(name, samples):
    path = os.path.join(OUT, name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in samples))
    print(path, len(samples) / RATE, "s")


def lowpass(samples, k):
    out, y = [], 0.0
    for s in samples:
        y += k * (s - y)
        out.append(y)
    return out


def water_loop(rng):
    # Filtered noise with small bubbles; the end is crossfaded into the start so it loops.
    n = int(RATE * 1.6)
    fade = int(RATE * 0.2)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n + fade)], 0.08)
    base = [s * 1.6 for s in noise]
    for _ in range(28):
        at = rng.randrange(0, n + fade - 2000)
        f0 = rng.uniform(500, 1400)
        for i in range(1500):
            t = i / RATE
            env = math.exp(-t * 40)
            base[at + i] += 0.25 * env * math.sin(2 * math.pi * (f0 + 3000 * t) * t)
    loop = base[:n]
    for i in range(fade):
        a = i / fade
        loop[i] = loop[i] * a + base[n + i] * (1 - a)
    return [0.5 * s for s in loop]


def click():
    n = int(RATE * 0.05)
    return [0.7 * math.exp(-i / RATE * 120) * math.sin(2 * math.pi * 1800 * i / RATE) for i in range(n)]


def shake(rng):
    # Three quick rattles, as when the glass is knocked.
    n = int(RATE * 0.4)
    out = [0.0] * n
    for start in (0.0, 0.12, 0.24):
        s0 = int(start * RATE)
        for i in range(int(RATE * 0.1)):
            if s0 + i < n:
                out[s0 + i] += 0.6 * math.exp(-i / RATE * 35) * rng.uniform(-1, 1)
    return lowpass(out, 0.35)


def win_chime():
    notes = [523.25, 659.25, 783.99, 1046.5]
    n = int(RATE * 1.1)
    out = [0.0] * n
    for k, f in enumerate(notes):
        s0 = int(k * 0.11 * RATE)
        for i in range(n - s0):
            t = i / RATE
            env = math.exp(-t * 4.0) * min(1.0, t * 200)
            out[s0 + i] += 0.22 * env * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(7)
    write("water_loop.wav", water_loop(rng))
    write("click.wav", click())
    write("shake.wav", shake(rng))
    write("win.wav", win_chime())


if __name__ == "__main__":
    main()
