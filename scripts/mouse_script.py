#!/usr/bin/python3
"""Writes a deterministic mouse script for the stand-in game (one "X,Y" line of counts per frame).

The script mixes the motions that tell a raw camera from an emulated stick: a step (the same X count
in every frame for a second, after a rest: the accuracy report measures each camera's response lag on
it), slow sweeps, single counts, fast flicks and a seeded random mix, each followed by a rest so that
a camera that keeps moving on its own shows it. Y stays close to its start on the whole, so the pitch spends most of
the script inside the curve's range. With --aim N the script ends with N frames meant for aiming;
the frame range to pass as --aim-frames is printed, and a rest frame shortly before the fast flicks
where a key press (stand-in --key-before-curve-step) puts a marker into the plug-in's trace.
"""
import argparse
import math
import random


def rest(frames):
    return [(0, 0)] * frames


STEP_FRAMES = 60    # a second at 60 frames a second: longer than an emulated stick takes to reach full speed
STEP_COUNTS = 8     # enough for full stick deflection on the stock path
REST_BEFORE_STEP = 30
MARKER_LEAD = 10    # frames between the marker frame and the motion it labels


def step():
    return [(STEP_COUNTS, 0)] * STEP_FRAMES


def slow(frames):
    return [(round(2.5 * math.sin(2 * math.pi * n / 300)), round(1.5 * math.sin(2 * math.pi * n / 200)))
            for n in range(frames)]


def tiny(frames):
    out = []
    for n in range(frames):
        x = (1 if (n // 50) % 2 == 0 else -1) if n % 3 == 0 else 0
        y = (1 if (n // 40) % 2 == 0 else -1) if n % 5 == 0 else 0
        out.append((x, y))
    return out


def fast(frames, rng):
    out = []
    sign = 1
    while len(out) < frames:
        burst = [(sign * rng.randint(20, 60), sign * rng.randint(3, 10)) for _ in range(8)]
        out += burst + rest(12)
        sign = -sign
    return out[:frames]


def mixed(frames, rng):
    sizes = [0, 1, 2, 5, 12, 30]
    out = []
    y_total = 0
    for _ in range(frames):
        x = rng.choice(sizes) * rng.choice((-1, 1))
        y = rng.choice(sizes[:5]) * rng.choice((-1, 1))
        # Lean back towards the start so the pitch rarely sits at an end of its curve.
        if abs(y_total + y) > 120:
            y = -y
        y_total += y
        out.append((x, y))
    return out


def build(length, aim_frames, seed):
    rng = random.Random(seed)
    k = 1.0 if length == "long" else 0.1
    n = lambda frames: max(10, int(frames * k))
    frames = rest(REST_BEFORE_STEP) + step() + rest(60) + slow(n(600)) + rest(n(60)) + tiny(n(400)) + rest(n(60))
    # A frame at rest shortly before the fast flicks: where a marker key press labels them in a trace.
    marker = len(frames) - MARKER_LEAD
    frames += fast(n(400), rng) + rest(n(60)) + mixed(n(1200), rng) + rest(90)
    aim = None
    if aim_frames:
        aim = (len(frames), len(frames) + aim_frames - 1)
        frames += mixed(aim_frames, rng)
    return frames, marker, aim


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", help="file to write")
    parser.add_argument("--length", choices=("long", "short"), default="long",
                        help="long: about 3000 frames; short: about 500 frames")
    parser.add_argument("--aim", type=int, default=0, metavar="N", help="append N frames of aiming motion")
    parser.add_argument("--seed", type=int, default=17)
    args = parser.parse_args()
    frames, marker, aim = build(args.length, args.aim, args.seed)
    with open(args.out, "w", newline="\n") as f:
        f.write(f"# mouse script: {args.length}, seed {args.seed}, {len(frames)} frames\n")
        f.writelines(f"{x},{y}\n" for x, y in frames)
    print(f"frames={len(frames)} step-frames={REST_BEFORE_STEP}:{REST_BEFORE_STEP + STEP_FRAMES - 1} "
          f"marker-frame={marker}" +
          (f" aim-frames={aim[0]}:{aim[1]}" if aim else ""))


if __name__ == "__main__":
    main()
