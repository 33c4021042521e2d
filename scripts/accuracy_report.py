#!/usr/bin/python3
"""Accuracy report: how far each camera of the stand-in turns for the same mouse counts.

Reads one or more stand-in results files (CSV: "summary," lines, then a header line that starts with
"frame," and one line per frame), each labelled, e.g. raw=results-raw.csv stock=results-stock.csv.
Columns are found by their names in the header line, so columns added later do not matter.

Targets, in host rotation units (65536 a turn):
  yaw    each count turns the chase camera by Global x X x slider x 30.765511111111113 units
         (0.169 degrees at sensitivity 1), times -1 with invert X;
  pitch  each count moves the view pitch by Global x Y x slider x 30.765511111111113 units, times -1
         with invert Y, from where the previous frame left it; frames that end at an end of the curve
         (position 0 or 1) cannot meet it and are counted apart;
  aiming each count turns the aim by Global x 0.169 x AimX x slider degrees (AimY for the pitch,
         whose value is in degrees divided by the aimer's pitch scale), unzoomed.
The first frame line is the baseline: the totals count the frames after it.

Prints a table and writes PNG plots to --out-dir. With --require-exact LABEL the exit code is 1
unless that camera's yaw drift over the whole script is 0 whole rotation units.
"""
import argparse
import csv
import math
import os
import statistics
import sys

UNITS_PER_COUNT = 30.765511111111113   # 0.169 degrees in rotation units
UNITS_PER_DEGREE = 65536.0 / 360.0
DEGREES_PER_COUNT = 0.169

NEEDED = ("frame", "counts_x", "counts_y", "yaw", "curve_position", "view_pitch")
OPTIONAL = ("aim", "aim_yaw", "aim_pitch")


class ResultsError(Exception):
    pass


def read_frames(path):
    """Frame rows as dicts of floats, keyed by the header's column names."""
    with open(path, newline="") as f:
        lines = [line.rstrip("\r\n") for line in f]
    start = next((i for i, line in enumerate(lines) if line.startswith("frame,")), None)
    if start is None:
        raise ResultsError(f"{path}: no header line starting with 'frame,'")
    names = lines[start].split(",")
    missing = [n for n in NEEDED if n not in names]
    if missing:
        raise ResultsError(f"{path}: the header has no column {', '.join(missing)}")
    rows = []
    for line in lines[start + 1:]:
        if not line.strip():
            continue
        cells = next(csv.reader([line]))
        if len(cells) < len(names):
            raise ResultsError(f"{path}: frame line cut short: {line!r}")
        row = {}
        for name, cell in zip(names, cells):
            try:
                row[name] = float(cell)
            except ValueError:
                row[name] = cell
        for name in OPTIONAL:
            row.setdefault(name, 0.0)
        rows.append(row)
    if len(rows) < 2:
        raise ResultsError(f"{path}: fewer than two frame lines")
    return rows


def spread(values):
    if not values:
        return None
    return {"mean": statistics.fmean(values), "sd": statistics.pstdev(values) if len(values) > 1 else 0.0,
            "min": min(values), "max": max(values), "n": len(values)}


def pitch_ends(runs):
    """View pitch at the curve's ends, where some run reached them (None where none did)."""
    low = [r["view_pitch"] for rows in runs for r in rows if r["curve_position"] <= 0.0 and r["aim"] == 0]
    high = [r["view_pitch"] for rows in runs for r in rows if r["curve_position"] >= 1.0 and r["aim"] == 0]
    return (statistics.fmean(low) if low else None, statistics.fmean(high) if high else None)


def clamp_to_ends(value, ends):
    known = [e for e in ends if e is not None]
    if len(known) == 2:
        return min(max(value, min(known)), max(known))
    return value


def analyse(rows, cfg, ends):
    """Per-frame series and the summary figures of one camera."""
    yaw_upc = cfg.global_ * cfg.x * cfg.slider * UNITS_PER_COUNT * (-1.0 if cfg.invert_x else 1.0)
    pitch_upc = cfg.global_ * cfg.y * cfg.slider * UNITS_PER_COUNT * (-1.0 if cfg.invert_y else 1.0)
    chase = [r for r in rows if r["aim"] == 0]
    base = chase[0]
    out = {"chase_frames": len(chase), "aim_frames": len(rows) - len(chase)}

    # Yaw: cumulative counts against the turned yaw; per frame degrees per count where counts arrived.
    series = {"cum_counts": [0.0], "yaw": [0.0], "ideal": [0.0], "frame_counts": [], "frame_dpc": []}
    counts = 0
    for prev, r in zip(chase, chase[1:]):
        counts += r["counts_x"]
        series["cum_counts"].append(counts)
        series["yaw"].append(r["yaw"] - base["yaw"])
        series["ideal"].append(counts * yaw_upc)
        if r["counts_x"] != 0:
            series["frame_counts"].append(abs(r["counts_x"]))
            series["frame_dpc"].append((r["yaw"] - prev["yaw"]) / r["counts_x"] / UNITS_PER_DEGREE *
                                       (-1.0 if cfg.invert_x else 1.0))
    drift = series["yaw"][-1] - series["ideal"][-1]
    out["yaw"] = {"per_count": spread(series["frame_dpc"]), "counts": counts, "turned": series["yaw"][-1],
                  "target": series["ideal"][-1], "drift": drift, "whole_drift": math.trunc(drift)}
    out["yaw_series"] = series

    # Pitch: from where the previous frame left it, by the counts of this frame.
    p_series = {"frame": [], "pitch": [], "target": []}
    target = base["view_pitch"]
    per_count, errors, at_end = [], [], 0
    for prev, r in zip(chase, chase[1:]):
        delta = r["counts_y"] * pitch_upc
        target = clamp_to_ends(target + delta, ends)
        p_series["frame"].append(r["frame"])
        p_series["pitch"].append(r["view_pitch"])
        p_series["target"].append(target)
        if r["counts_y"] == 0:
            continue
        if r["curve_position"] <= 0.0 or r["curve_position"] >= 1.0:
            at_end += 1
            continue
        errors.append(r["view_pitch"] - (prev["view_pitch"] + delta))
        per_count.append((r["view_pitch"] - prev["view_pitch"]) / r["counts_y"] / UNITS_PER_DEGREE *
                         (-1.0 if cfg.invert_y else 1.0))
    out["pitch"] = {"per_count": spread(per_count), "error_sum": sum(errors), "frames": len(errors),
                    "at_end": at_end, "mean_abs": statistics.fmean(abs(e) for e in errors) if errors else 0.0,
                    "worst": max((abs(e) for e in errors), default=0.0)}
    out["pitch_series"] = p_series

    # Aiming: the frames that ran the aimer, against the counts they carried.
    aim_rows = [i for i, r in enumerate(rows) if r["aim"] != 0]
    out["aim"] = None
    if aim_rows:
        first = aim_rows[0]
        before = rows[first - 1] if first > 0 else rows[first]
        last = rows[aim_rows[-1]]
        # The frame that switches to aiming takes its counts before the aimer's first update, which starts
        # from the sums as they are then: those counts reach neither camera, by the fix's own rule.
        counted = [i for i in aim_rows if i > 0 and rows[i - 1]["aim"] != 0]
        cx = sum(rows[i]["counts_x"] for i in counted)
        cy = sum(rows[i]["counts_y"] for i in counted)
        if cx != 0 or cy != 0:
            turned = (last["aim_yaw"] - before["aim_yaw"]) / UNITS_PER_DEGREE
            pitched = (last["aim_pitch"] - before["aim_pitch"]) * cfg.aim_pitch_scale
            out["aim"] = {
                "counts_x": cx, "counts_y": cy, "turned_deg": turned, "pitched_deg": pitched,
                "target_yaw_deg": cx * cfg.global_ * DEGREES_PER_COUNT * cfg.aim_x * cfg.slider,
                "target_pitch_deg": cy * cfg.global_ * DEGREES_PER_COUNT * cfg.aim_y * cfg.slider,
            }
    return out


def fmt(value, digits=4):
    return "-" if value is None else f"{value:.{digits}f}"


def table(results, cfg):
    labels = list(results)
    width = 26
    lines = []
    head = f"{'':34}" + "".join(f"{label:>{width}}" for label in labels)
    lines.append(head)
    lines.append("-" * len(head))

    def row(title, cell):
        lines.append(f"{title:34}" + "".join(f"{cell(results[l]):>{width}}" for l in labels))

    target_yaw = cfg.global_ * cfg.x * cfg.slider * DEGREES_PER_COUNT
    target_pitch = cfg.global_ * cfg.y * cfg.slider * DEGREES_PER_COUNT
    row(f"yaw deg/count (target {target_yaw:.4f})", lambda r: fmt(r["yaw"]["per_count"] and r["yaw"]["per_count"]["mean"]))
    row("  spread (sd) over frames", lambda r: fmt(r["yaw"]["per_count"] and r["yaw"]["per_count"]["sd"]))
    row("  min .. max", lambda r: "-" if not r["yaw"]["per_count"] else
        f"{r['yaw']['per_count']['min']:.4f}..{r['yaw']['per_count']['max']:.4f}")
    row("  frames with X motion", lambda r: str(r["yaw"]["per_count"]["n"] if r["yaw"]["per_count"] else 0))
    row("yaw total: counts", lambda r: f"{r['yaw']['counts']:.0f}")
    row("  turned / target (units)", lambda r: f"{r['yaw']['turned']:.0f} / {r['yaw']['target']:.1f}")
    row("  drift, whole units", lambda r: f"{r['yaw']['whole_drift']:+d}" if r["yaw"]["whole_drift"] else "0")
    row("  drift, units (degrees)", lambda r: f"{r['yaw']['drift']:+.2f} ({r['yaw']['drift'] / UNITS_PER_DEGREE:+.3f})")
    row(f"pitch deg/count (target {target_pitch:.4f})", lambda r: fmt(r["pitch"]["per_count"] and r["pitch"]["per_count"]["mean"]))
    row("  spread (sd) over frames", lambda r: fmt(r["pitch"]["per_count"] and r["pitch"]["per_count"]["sd"]))
    row("  min .. max", lambda r: "-" if not r["pitch"]["per_count"] else
        f"{r['pitch']['per_count']['min']:.4f}..{r['pitch']['per_count']['max']:.4f}")
    row("  frames with Y motion (at an end)", lambda r: f"{r['pitch']['frames']} ({r['pitch']['at_end']})")
    row("  drift, units (degrees)", lambda r: f"{r['pitch']['error_sum']:+.2f} ({r['pitch']['error_sum'] / UNITS_PER_DEGREE:+.3f})")
    row("  frame error, mean |.| / worst", lambda r: f"{r['pitch']['mean_abs']:.3f} / {r['pitch']['worst']:.3f}")

    def aim_cell(key, target):
        def cell(r):
            a = r["aim"]
            return "no aiming data" if a is None else f"{a[key]:.2f} / {a[target]:.2f}"
        return cell
    row("aim yaw deg turned / target", aim_cell("turned_deg", "target_yaw_deg"))
    row("aim pitch deg moved / target", aim_cell("pitched_deg", "target_pitch_deg"))
    return "\n".join(lines)


def plots(results, cfg, out_dir):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    written = []
    colours = ["tab:blue", "tab:orange", "tab:green", "tab:red"]

    fig, ax = plt.subplots(figsize=(9, 5))
    ideal_drawn = False
    for (label, r), colour in zip(results.items(), colours):
        s = r["yaw_series"]
        ax.plot(s["cum_counts"], [v / UNITS_PER_DEGREE for v in s["yaw"]], ".", ms=2, color=colour, label=f"{label} camera")
        if not ideal_drawn:
            order = sorted(range(len(s["cum_counts"])), key=lambda i: s["cum_counts"][i])
            ax.plot([s["cum_counts"][i] for i in order], [s["ideal"][i] / UNITS_PER_DEGREE for i in order], "-",
                    color="black", lw=0.8, label="ideal: counts x 0.169 deg x sensitivity")
            ideal_drawn = True
    written.append(finish(fig, ax, out_dir, "accuracy-yaw.png", "cumulative mouse X counts", "yaw turned (degrees)", "Yaw against cumulative counts"))

    fig, ax = plt.subplots(figsize=(9, 5))
    for (label, r), colour in zip(results.items(), colours):
        s = r["yaw_series"]
        ax.plot(s["frame_counts"], s["frame_dpc"], ".", ms=3, alpha=0.6, color=colour, label=f"{label} camera")
    ax.axhline(cfg.global_ * cfg.x * cfg.slider * DEGREES_PER_COUNT, color="black", lw=0.8, label="target")
    ax.set_xscale("log")
    written.append(finish(fig, ax, out_dir, "accuracy-per-count.png", "counts in the frame (|X|, log scale)", "yaw degrees per count in the frame", "Degrees per count against the frame's count size"))

    fig, ax = plt.subplots(figsize=(9, 5))
    target_drawn = False
    for (label, r), colour in zip(results.items(), colours):
        s = r["pitch_series"]
        ax.plot(s["frame"], [v / UNITS_PER_DEGREE for v in s["pitch"]], "-", lw=1, color=colour, label=f"{label} camera")
        if not target_drawn:
            ax.plot(s["frame"], [v / UNITS_PER_DEGREE for v in s["target"]], "--", lw=0.8, color="black",
                    label="target (counts x 0.169 deg x sensitivity, held at the curve's ends)")
            target_drawn = True
    written.append(finish(fig, ax, out_dir, "accuracy-pitch.png", "frame", "view pitch (degrees)", "Pitch against its target"))
    return written


def finish(fig, ax, out_dir, name, xlabel, ylabel, title):
    """Labels, legend and grid of one plot, then writes it; returns its path."""
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.legend()
    ax.grid(alpha=0.3)
    return save(fig, out_dir, name)


def save(fig, out_dir, name):
    path = os.path.join(out_dir, name)
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    import matplotlib.pyplot as plt
    plt.close(fig)
    return path


def main(argv=None):
    parser = argparse.ArgumentParser(description="Accuracy report of the stand-in's cameras against the mouse counts.")
    parser.add_argument("runs", nargs="+", metavar="LABEL=RESULTS.csv")
    parser.add_argument("--global", dest="global_", type=float, default=1.0, help="[Sensitivity] Global")
    parser.add_argument("--x", type=float, default=1.0, help="[Sensitivity] X")
    parser.add_argument("--y", type=float, default=1.0, help="[Sensitivity] Y")
    parser.add_argument("--aim-x", type=float, default=0.7, help="[Sensitivity] AimX")
    parser.add_argument("--aim-y", type=float, default=0.7, help="[Sensitivity] AimY")
    parser.add_argument("--slider", type=float, default=1.0, help="the game's mouse slider (stand-in --slider)")
    parser.add_argument("--invert-x", action="store_true")
    parser.add_argument("--invert-y", action="store_true")
    parser.add_argument("--aim-pitch-scale", type=float, default=2.0, help="the aimer's pitch scale (stand-in: 2)")
    parser.add_argument("--out-dir", help="write the PNG plots here")
    parser.add_argument("--require-exact", metavar="LABEL", help="fail unless LABEL's yaw drift is 0 whole units")
    cfg = parser.parse_args(argv)

    try:
        runs = {}
        for entry in cfg.runs:
            label, sep, path = entry.partition("=")
            if not sep or not label or not path:
                parser.error(f"expected LABEL=RESULTS.csv, got {entry!r}")
            runs[label] = read_frames(path)
    except (OSError, ResultsError) as error:
        print(f"accuracy report: {error}", file=sys.stderr)
        return 2

    ends = pitch_ends(runs.values())
    results = {label: analyse(rows, cfg, ends) for label, rows in runs.items()}
    first = next(iter(results.values()))
    print(f"Accuracy: {first['chase_frames']} chase-camera frames, {first['aim_frames']} aiming frames; "
          f"Global {cfg.global_:g}, X {cfg.x:g}, Y {cfg.y:g}, AimX {cfg.aim_x:g}, AimY {cfg.aim_y:g}, slider {cfg.slider:g}")
    print(table(results, cfg))
    print("(drift: turned minus target over the whole script; a raw camera keeps a fraction of one unit for the next frame)")
    print("(aim target: the counts of the aim frames after the first of each aiming stretch: the frame that starts")
    print(" aiming takes its counts before the aimer's first update, which starts from the counts as they are then)")
    if cfg.out_dir:
        os.makedirs(cfg.out_dir, exist_ok=True)
        for path in plots(results, cfg, cfg.out_dir):
            print(f"plot: {path}")

    if cfg.require_exact:
        r = results.get(cfg.require_exact)
        if r is None:
            print(f"accuracy report: no run labelled {cfg.require_exact}", file=sys.stderr)
            return 2
        if r["yaw"]["whole_drift"] != 0 or r["yaw"]["counts"] == 0:
            print(f"accuracy report: {cfg.require_exact} camera's yaw drift is {r['yaw']['drift']:+.3f} units, not 0",
                  file=sys.stderr)
            return 1
        print(f"{cfg.require_exact} camera: yaw drift 0 whole rotation units over {r['yaw']['counts']:.0f} counts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
