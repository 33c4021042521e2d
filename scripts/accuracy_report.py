#!/usr/bin/python3
"""Accuracy report: how far each camera of the stand-in turns for the same mouse counts.

Reads one or more stand-in results files (CSV: "summary," lines, then a header line that starts with
"frame," and one line per frame), each labelled, e.g. raw=results-raw.csv stock=results-stock.csv.
Columns are found by their names in the header line, so columns added later do not matter.

Targets, in host rotation units (65536 a turn):
  yaw    each count turns the chase camera by Global x X x slider x 30.765511111111113 units
         (0.169 degrees at sensitivity 1), times -1 with invert X; the slider counts only with
         --use-game-slider 1 (the default), as the plug-in's UseGameSlider;
  pitch  each count moves the view pitch by Global x Y x slider x 30.765511111111113 units, times -1
         with invert Y, from where the previous frame left it; frames that end at an end of the curve
         (position 0 or 1) cannot meet it and are counted apart; the plotted target is held at each end
         of the curve that the camera reached;
  aiming each count turns the aim by Global x 0.169 x AimX x slider degrees (AimY for the pitch,
         whose value is in degrees divided by the aimer's pitch scale), unzoomed.
The first frame line is the baseline: the totals count the frames after it.

A camera is proportional when one factor k (fitted to its running totals) times each frame's counts
gives every frame's turn to within two units; only such a camera gets degrees per count and a drift.
Any other, such as the game's emulated stick, reads "not proportional: no degrees per count", and its
net turn is a difference from the raw target. Per-frame errors are in rotation units: whole-unit
rounding with the fraction carried keeps a frame under one unit off (two where the fraction changes
sign) and the running total within one.

Response lag, in game frames, from a step in the mouse script (the first stretch of at least 30 frames with the same
X count and no Y count, after at least 20 frames at rest): the per-frame turn of each camera against
its own steady turn at the end of the step. "To full effect" counts the frames from the step's first
frame until the turn is within 1 unit (or 1 %) of that steady turn and stays there; "after the counts
stop" counts the frames that still turn once the step is over. A camera that applies each count in
its own frame shows 0 and 0.

Every figure is measured in the stand-in game (OrvaneStandin.exe, a process laid out like the reference
build at every place the plug-in looks), not in the game itself, with the plug-in built from this
source tree; the table and every plot say so. Response lags are also given in milliseconds at 60 and
at 144 frames per second.

Prints a table and writes PNG plots to --out-dir. With --require-exact LABEL the exit code is 1
unless that camera's yaw drift over the whole script is 0 whole rotation units.
"""
import argparse
import csv
import itertools
import math
import os
import re
import statistics
import sys

UNITS_PER_COUNT = 30.765511111111113   # 0.169 degrees in rotation units
UNITS_PER_DEGREE = 65536.0 / 360.0
DEGREES_PER_COUNT = 0.169

SCRIPT_DIR = os.path.dirname(os.path.abspath(__file__))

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


def plugin_version():
    """The plug-in's version text from its one home, src/shell/ProcessState.h ("?" when it cannot be read)."""
    try:
        with open(os.path.join(SCRIPT_DIR, "..", "src", "shell", "ProcessState.h")) as f:
            match = re.search(r'PluginVersion = "([0-9.]+)"', f.read())
    except OSError:
        return "?"
    return match.group(1) if match else "?"


def provenance():
    return (f"measured in the stand-in game (OrvaneStandin.exe), not in the game itself, "
            f"with this tree's own build of OrvaneRawMouseFix {plugin_version()}")


def game_slider(cfg):
    """The game's slider as the plug-in applies it: only with UseGameSlider on."""
    return cfg.slider if getattr(cfg, "use_game_slider", True) else 1.0


def invert(cfg, axis):
    return -1.0 if (cfg.invert_y if axis else cfg.invert_x) else 1.0


def sensitivity(cfg, axis):
    """The chase camera's multiplier of 0.169 degrees per count on axis 0 (X) or 1 (Y), with its sign."""
    return cfg.global_ * (cfg.y if axis else cfg.x) * game_slider(cfg) * invert(cfg, axis)


def aim_sensitivity(cfg, axis):
    """The aim's multiplier of 0.169 degrees per count, unzoomed, with its sign."""
    return cfg.global_ * (cfg.aim_y if axis else cfg.aim_x) * game_slider(cfg) * invert(cfg, axis)


def best_fit(counts, turns):
    """The slope of the line through the origin that fits the turns best (least squares), and the root
    mean square of their distance from it, in the turns' unit; None when every count is 0."""
    denominator = sum(c * c for c in counts)
    if denominator == 0:
        return None
    slope = sum(c * t for c, t in zip(counts, turns)) / denominator
    scatter = math.sqrt(statistics.fmean((t - slope * c) ** 2 for c, t in zip(counts, turns)))
    return {"per_count": slope, "scatter": scatter}


# A camera that turns whole rotation units and carries the fraction to the next frame is off its own
# factor times the counts by under one unit in a frame, by under two where the fraction changes sign.
PROPORTIONAL_UNITS = 2.0


def axis_figures(counts, moves, units_per_count):
    """One axis of one camera: its frames' counts and moves (rotation units) against the target units
    per count. Its factor k fits the running totals (move so far = k x counts so far): a fit to single
    frames would carry the bias of whole-unit rounding, which keeps every frame's fraction on the side of
    zero. The camera is proportional when k times each frame's counts gives every frame's move, frames
    without counts included, to within PROPORTIONAL_UNITS; only then does it have degrees per count.
    Per-frame errors are each frame's move minus its counts times the target; the running error is their
    sum over the frames so far."""
    so_far = list(itertools.accumulate(counts))
    fit = best_fit(so_far, list(itertools.accumulate(moves))) if any(counts) else None
    off_fit = max((abs(m - fit["per_count"] * c) for c, m in zip(counts, moves)), default=0.0) if fit else None
    errors = [m - c * units_per_count for c, m in zip(counts, moves)]
    running = list(itertools.accumulate(errors))
    return {"frames_moving": sum(1 for c in counts if c), "fit": fit, "off_fit": off_fit,
            "proportional": fit is not None and off_fit <= PROPORTIONAL_UNITS,
            "per_count": fit["per_count"] / UNITS_PER_DEGREE if fit else None,
            "mean_abs": statistics.fmean(abs(e) for e in errors) if errors else 0.0,
            "worst": max((abs(e) for e in errors), default=0.0),
            "running": running, "running_worst": max((abs(e) for e in running), default=0.0)}


def pitch_ends(rows):
    """Where the camera reached the curve's ends: (low, high) bounds of its view pitch, None for an end
    it never reached. Which side an end bounds comes from the pitch inside the curve: an end whose
    pitch lies below the inside's is a lower bound, whatever the curve's direction."""
    chase = [r for r in rows if r["aim"] == 0]
    at = {end: [r["view_pitch"] for r in chase if (r["curve_position"] <= 0.0 if end == 0 else r["curve_position"] >= 1.0)]
          for end in (0, 1)}
    inside = [r["view_pitch"] for r in chase if 0.0 < r["curve_position"] < 1.0]
    low = high = None
    for end in (0, 1):
        if not at[end]:
            continue
        pitch = statistics.fmean(at[end])
        if not inside:
            continue
        if pitch <= statistics.fmean(inside):
            low = pitch
        else:
            high = pitch
    return low, high


def clamp_to_ends(value, ends):
    low, high = ends
    if low is not None and value < low:
        value = low
    if high is not None and value > high:
        value = high
    return value


def analyse(rows, cfg, ends=None):
    """Per-frame series and the summary figures of one camera; ends as pitch_ends gives them (its own
    when not given)."""
    if ends is None:
        ends = pitch_ends(rows)
    yaw_upc = sensitivity(cfg, 0) * UNITS_PER_COUNT
    pitch_upc = sensitivity(cfg, 1) * UNITS_PER_COUNT
    chase = [r for r in rows if r["aim"] == 0]
    base = chase[0]
    out = {"chase_frames": len(chase), "aim_frames": len(rows) - len(chase)}

    # Yaw: each frame's turn against its counts times the target, and the running totals of both.
    series = {"frame": [base["frame"]], "yaw": [0.0], "ideal": [0.0], "frame_counts": [], "frame_dpc": []}
    counts = moved = reversals = 0
    direction = 0
    turns, frame_counts = [], []
    for prev, r in zip(chase, chase[1:]):
        counts += r["counts_x"]
        moved += abs(r["counts_x"])
        if r["counts_x"]:
            reversals += direction != 0 and (r["counts_x"] > 0) != (direction > 0)
            direction = r["counts_x"]
        turns.append(r["yaw"] - prev["yaw"])
        frame_counts.append(r["counts_x"])
        series["frame"].append(r["frame"])
        series["yaw"].append(r["yaw"] - base["yaw"])
        series["ideal"].append(counts * yaw_upc)
        if r["counts_x"] != 0:
            series["frame_counts"].append(abs(r["counts_x"]))
            series["frame_dpc"].append((r["yaw"] - prev["yaw"]) / r["counts_x"] / UNITS_PER_DEGREE)
    drift = series["yaw"][-1] - series["ideal"][-1]
    out["yaw"] = {"counts": counts, "moved": moved, "reversals": reversals,
                  "turned": series["yaw"][-1], "target": series["ideal"][-1], "drift": drift,
                  "whole_drift": math.trunc(drift), **axis_figures(frame_counts, turns, yaw_upc)}
    out["lag"] = step_response(chase)
    out["yaw_series"] = series

    # Pitch: from where the previous frame left it, by the counts of this frame.
    p_series = {"frame": [], "pitch": [], "target": []}
    target = base["view_pitch"]
    pitch_counts, pitch_moves, at_end = [], [], 0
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
        pitch_counts.append(r["counts_y"])
        pitch_moves.append(r["view_pitch"] - prev["view_pitch"])
    figures = axis_figures(pitch_counts, pitch_moves, pitch_upc)
    out["pitch"] = {"error_sum": figures["running"][-1] if pitch_counts else 0.0, "frames": len(pitch_counts),
                    "at_end": at_end, **figures}
    out["pitch_series"] = p_series

    # Aiming: the frames that ran the aimer, against the counts they carried.
    aim_rows = [i for i, r in enumerate(rows) if r["aim"] != 0]
    out["aim"] = None
    if aim_rows:
        first = aim_rows[0]
        before = rows[first - 1] if first > 0 else rows[first]
        last = rows[aim_rows[-1]]
        # Every aiming frame's counts reach the aimer, the frame that switches to aiming included: its
        # events come after the chase camera's last update and before the aimer's first, in the same frame.
        counted = aim_rows
        cx = sum(rows[i]["counts_x"] for i in counted)
        cy = sum(rows[i]["counts_y"] for i in counted)
        if cx != 0 or cy != 0:
            turned = (last["aim_yaw"] - before["aim_yaw"]) / UNITS_PER_DEGREE
            pitched = (last["aim_pitch"] - before["aim_pitch"]) * cfg.aim_pitch_scale
            out["aim"] = {
                "counts_x": cx, "counts_y": cy, "turned_deg": turned, "pitched_deg": pitched,
                "frames_right": sum(1 for i in counted if rows[i]["counts_x"] > 0),
                "frames_left": sum(1 for i in counted if rows[i]["counts_x"] < 0),
                "target_yaw_deg": cx * aim_sensitivity(cfg, 0) * DEGREES_PER_COUNT,
                "target_pitch_deg": cy * aim_sensitivity(cfg, 1) * DEGREES_PER_COUNT,
            }
    return out


STEP_MIN_FRAMES = 30      # frames of one X count that make a step
STEP_REST_BEFORE = 20     # frames at rest ahead of it
STEP_STEADY_FRAMES = 10   # the steady turn: the mean over the step's last frames


def find_step(chase):
    """(first index, frame count, X count) of the first step in the chase frames, or None."""
    i = STEP_REST_BEFORE
    while i < len(chase):
        c = chase[i]["counts_x"]
        before = chase[i - STEP_REST_BEFORE:i]
        if c == 0 or any(r["counts_x"] or r["counts_y"] for r in before):
            i += 1
            continue
        n = 0
        while i + n < len(chase) and chase[i + n]["counts_x"] == c and chase[i + n]["counts_y"] == 0:
            n += 1
        if n >= STEP_MIN_FRAMES:
            return i, n, c
        i += max(n, 1)
    return None


def step_response(chase):
    """Frames to full effect and frames still turning after the step, with the normalised series."""
    step = find_step(chase)
    if step is None:
        return None
    first, length, count = step
    turn = [0.0] + [b["yaw"] - a["yaw"] for a, b in zip(chase, chase[1:])]
    end = first + length                                   # index of the first frame after the step
    steady = statistics.fmean(turn[end - STEP_STEADY_FRAMES:end])
    if steady == 0:
        return None
    tolerance = max(1.0, abs(steady) * 0.01)
    rise = next(k for k in range(length + 1)
                if k == length or all(abs(t - steady) <= tolerance for t in turn[first + k:end]))
    coast = 0
    while end + coast < len(chase) and abs(turn[end + coast]) >= 0.5:
        coast += 1
    lo, hi = max(1, first - 5), min(len(chase), end + 40)
    return {"frame": chase[first]["frame"], "length": length, "count": count, "steady": steady,
            "rise": rise, "coast": coast,
            "offsets": [i - first for i in range(lo, hi)], "relative": [turn[i] / steady for i in range(lo, hi)]}


FRAME_RATES = (60, 144)   # frames a second at which a lag in game frames is also given in milliseconds


def lag_ms(frames):
    """A lag in game frames as milliseconds at each of FRAME_RATES, e.g. "217 / 90 ms"."""
    return " / ".join(f"{frames * 1000.0 / fps:.0f}" for fps in FRAME_RATES) + " ms"


def lag_text(frames):
    """A lag in game frames with its milliseconds, e.g. "13 frames = 217 ms at 60 fps, 90 ms at 144 fps"."""
    return f"{frames} frames = " + ", ".join(f"{frames * 1000.0 / fps:.0f} ms at {fps} fps" for fps in FRAME_RATES)


def fmt(value, digits=4):
    return "-" if value is None else f"{value:.{digits}f}"


NOT_PROPORTIONAL = "not proportional: no degrees per count"


def per_count_cell(axis):
    """The camera's degrees per count on the axis, or why it has none."""
    if axis["fit"] is None:
        return "no motion"
    return fmt(axis["per_count"]) if axis["proportional"] else NOT_PROPORTIONAL


def layout(head, lines):
    """Text lines of a table: a head of column labels and lines that are either a section title (a
    string) or (title, cells); every column as wide as its widest cell."""
    rows = [line for line in lines if not isinstance(line, str)]
    title_width = max(len(title) for title, _ in rows) + 2
    widths = [max(len(cells[i]) for _, cells in rows + [("", head)]) + 2 for i in range(len(head))]
    header = " " * title_width + "".join(f"{h:>{w}}" for h, w in zip(head, widths))
    out = [header, "-" * len(header)]
    for line in lines:
        if isinstance(line, str):
            out.append(line)
        else:
            title, cells = line
            out.append(f"{title:{title_width}}" + "".join(f"{c:>{w}}" for c, w in zip(cells, widths)))
    return out


def table(results, cfg):
    labels = list(results)
    lines = []

    def row(title, cell):
        lines.append((title, [cell(results[label]) for label in labels]))

    def proportional_only(cell):
        return lambda r: cell(r) if r["yaw"]["proportional"] else "-"

    target_yaw = sensitivity(cfg, 0) * DEGREES_PER_COUNT
    target_pitch = sensitivity(cfg, 1) * DEGREES_PER_COUNT
    lines.append(f"yaw (target {target_yaw:.4f} degrees = {target_yaw * UNITS_PER_DEGREE:.3f} units per count)")
    row("  degrees per count (turn = k x counts)", lambda r: per_count_cell(r["yaw"]))
    row("  worst frame off its own k x counts, units", lambda r: fmt(r["yaw"]["off_fit"], 2))
    row("  frames with X motion", lambda r: str(r["yaw"]["frames_moving"]))
    row("  per-frame error, units: mean |e| / worst",
        proportional_only(lambda r: f"{r['yaw']['mean_abs']:.3f} / {r['yaw']['worst']:.3f}"))
    row("  running total off the target: worst, units", proportional_only(lambda r: f"{r['yaw']['running_worst']:.3f}"))
    lines.append("yaw, whole script")
    row("  counts moved (sum |counts|)", lambda r: f"{r['yaw']['moved']:.0f}")
    row("  net counts (sum of counts)", lambda r: f"{r['yaw']['counts']:.0f}")
    row("  changes of direction", lambda r: str(r["yaw"]["reversals"]))
    row("  net turn, units: turned / target", lambda r: f"{r['yaw']['turned']:.0f} / {r['yaw']['target']:.1f}")

    def net(proportional, text):
        return lambda r: text(r["yaw"]) if r["yaw"]["proportional"] == proportional else "-"
    row("  drift (turned - target), whole units", net(True, lambda y: f"{y['whole_drift']:+d}" if y["whole_drift"] else "0"))
    row("  drift, units (degrees)", net(True, lambda y: f"{y['drift']:+.2f} ({y['drift'] / UNITS_PER_DEGREE:+.3f})"))
    row("  difference from the raw target, units (degrees)",
        net(False, lambda y: f"{y['drift']:+.1f} ({y['drift'] / UNITS_PER_DEGREE:+.2f})"))
    lines.append(f"pitch (target {target_pitch:.4f} degrees = {target_pitch * UNITS_PER_DEGREE:.3f} units per count)")
    row("  degrees per count (move = k x counts)", lambda r: per_count_cell(r["pitch"]))
    row("  worst frame off its own k x counts, units", lambda r: fmt(r["pitch"]["off_fit"], 2))
    row("  frames with Y motion, inside the curve", lambda r: str(r["pitch"]["frames"]))
    row("  frames with Y motion, at an end (left out)", lambda r: str(r["pitch"]["at_end"]))
    row("  per-frame error, units: mean |e| / worst", lambda r: f"{r['pitch']['mean_abs']:.3f} / {r['pitch']['worst']:.3f}")
    row("  sum of per-frame errors, units (degrees)",
        lambda r: f"{r['pitch']['error_sum']:+.2f} ({r['pitch']['error_sum'] / UNITS_PER_DEGREE:+.3f})")

    def lag_cell(key, text):
        def cell(r):
            lag = r["lag"]
            if lag is None:
                return "no step in the script"
            if key == "rise" and lag["rise"] >= lag["length"]:
                return f"not within {lag['length']}"
            return text(lag[key])
        return cell
    step = next((r["lag"] for r in results.values() if r["lag"]), None)
    step_text = f"{step['length']} frames of {step['count']:.0f} X counts from frame {step['frame']:.0f}" if step else "none"
    fps = " and ".join(str(f) for f in FRAME_RATES)
    lines.append(f"response lag in game frames (step: {step_text})")
    row("  from the first count to its full effect, frames", lag_cell("rise", str))
    row(f"    in ms at {fps} fps", lag_cell("rise", lag_ms))
    row("  still turning after the counts stop, frames", lag_cell("coast", str))
    row(f"    in ms at {fps} fps", lag_cell("coast", lag_ms))

    def aim_cell(key, target):
        def cell(r):
            a = r["aim"]
            return "no aiming data" if a is None else f"{a[key]:.2f} / {a[target]:.2f}"
        return cell
    lines.append("aiming, degrees")
    row("  aim yaw: turned / target", aim_cell("turned_deg", "target_yaw_deg"))
    row("  aim pitch: moved / target", aim_cell("pitched_deg", "target_pitch_deg"))
    row("  aim counts: net X / frames with +X, -X", lambda r: "-" if r["aim"] is None else
        f"{r['aim']['counts_x']:+.0f} / {r['aim']['frames_right']}, {r['aim']['frames_left']}")
    return "\n".join([provenance(), "units: rotation units of the game, 65536 to a full turn (182.04 to a degree)"] +
                     layout(labels, lines))


def settings_text(cfg, results):
    first = next(iter(results.values()))
    return (f"Global {cfg.global_:g}, X {cfg.x:g}, Y {cfg.y:g}, AimX {cfg.aim_x:g}, AimY {cfg.aim_y:g}, "
            f"game slider {cfg.slider:g}{'' if game_slider(cfg) == cfg.slider else ' (UseGameSlider off)'}"
            f"{', invert X' if cfg.invert_x else ''}{', invert Y' if cfg.invert_y else ''}; "
            f"{first['chase_frames']} chase-camera frames, {first['aim_frames']} aiming frames")


def plots(results, cfg, out_dir):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    written = []
    colours = ["tab:blue", "tab:orange", "tab:green", "tab:red"]
    settings = settings_text(cfg, results)

    fig, (top, ax) = plt.subplots(2, 1, figsize=(9, 7.5), sharex=True, gridspec_kw={"height_ratios": [1, 1.3]})
    for (label, r), colour, z in zip(results.items(), colours, per_count_layers(len(results))):
        s = r["yaw_series"]
        top.plot(s["frame"], [v / UNITS_PER_DEGREE for v in s["yaw"]], "-", lw=1, color=colour, zorder=z,
                 label=f"{label} camera")
        ax.plot(s["frame"], [y - i for y, i in zip(s["yaw"], s["ideal"])], "-", lw=1, color=colour, zorder=z,
                label=f"{label} camera: " + ("drift" if r["yaw"]["proportional"] else "difference from the raw target"))
    s = next(iter(results.values()))["yaw_series"]
    top.plot(s["frame"], [v / UNITS_PER_DEGREE for v in s["ideal"]], "--", lw=0.8, color="black", zorder=20,
             label="target: counts so far x 0.169 deg x sensitivity")
    top.set_ylabel("yaw turned (degrees)")
    top.grid(alpha=0.3)
    top.legend(fontsize=8, loc="best")
    ax.set_yscale("symlog", linthresh=1.0)
    ax.axhspan(-1.0, 1.0, color="0.9", zorder=0, label="within one rotation unit")
    written.append(finish(fig, ax, out_dir, "accuracy-yaw.png", "game frame",
                          "turned - target, units\n(linear within +-1, log beyond)",
                          "Yaw against its target, frame by frame", settings, top))

    fig, ax = plt.subplots(figsize=(9, 5.5))
    for (label, r), colour, z in zip(results.items(), colours, per_count_layers(len(results))):
        s = r["yaw_series"]
        ax.plot(s["frame_counts"], s["frame_dpc"], ".", ms=3, alpha=0.6, color=colour, zorder=z, label=f"{label} camera")
        fit = r["yaw"]["fit"]
        if fit and not r["yaw"]["proportional"]:
            ax.plot([], [], " ", label=f"{label} camera: {NOT_PROPORTIONAL} (frames off any one factor by up to "
                                       f"{r['yaw']['off_fit']:.0f} units)")
        elif fit:
            ax.axhline(fit["per_count"] / UNITS_PER_DEGREE, color=colour, lw=0.8, ls=":", zorder=z,
                       label=f"{label} camera's best fit: {fit['per_count'] / UNITS_PER_DEGREE:.4f} deg per count, "
                             f"its running total {fit['scatter']:.2f} units (RMS) off it")
    ax.axhline(sensitivity(cfg, 0) * DEGREES_PER_COUNT, color="black", lw=0.8, zorder=1, label="target")
    ax.set_xscale("log")
    written.append(finish(fig, ax, out_dir, "accuracy-per-count.png", "counts in the frame (|X|, log scale)",
                          "yaw degrees per count in the frame", "Degrees per count against the frame's count size",
                          settings))

    fig, ax = plt.subplots(figsize=(9, 5.5))
    target_drawn = False
    for (label, r), colour in zip(results.items(), colours):
        s = r["pitch_series"]
        ax.plot(s["frame"], [v / UNITS_PER_DEGREE for v in s["pitch"]], "-", lw=1, color=colour, label=f"{label} camera")
        if not target_drawn:
            ax.plot(s["frame"], [v / UNITS_PER_DEGREE for v in s["target"]], "--", lw=0.8, color="black",
                    label=f"target for the {label} camera: counts x 0.169 deg x sensitivity, held at each curve end it reached")
            target_drawn = True
    written.append(finish(fig, ax, out_dir, "accuracy-pitch.png", "frame", "view pitch (degrees)",
                          "Pitch against its target", settings))

    lagged = [(label, r["lag"], colour) for (label, r), colour in zip(results.items(), colours) if r["lag"]]
    if lagged:
        fig, ax = plt.subplots(figsize=(9, 5.5))
        step = lagged[0][1]
        ax.axvspan(-0.5, step["length"] - 0.5, color="0.92", label=f"step: {step['count']:.0f} X counts in every frame")
        for label, lag, colour in lagged:
            rise = "not within the step" if lag["rise"] >= lag["length"] else lag_text(lag["rise"])
            ax.plot(lag["offsets"], lag["relative"], ".-", ms=3, lw=0.8, color=colour,
                    label=f"{label} camera: full effect after {rise}; "
                          f"turning {lag_text(lag['coast'])} after the counts stop")
        ax.axhline(1.0, color="black", lw=0.6)
        written.append(finish(fig, ax, out_dir, "accuracy-lag.png",
                              "game frames from the step's first frame (the stand-in's clock advances one frame "
                              "time per frame; " + ", ".join(f"{1000 / f:.1f} ms at {f} fps" for f in FRAME_RATES) + ")",
                              "turn in the frame / the camera's steady turn", "Response lag: one step of the mouse",
                              settings))
    return written


def per_count_layers(cameras):
    """Drawing order of the cameras' points: the first camera of the command line (the raw one in the main
    job) on top, so that the stock camera's spread never hides it."""
    return [10 + cameras - i for i in range(cameras)]


def finish(fig, ax, out_dir, name, xlabel, ylabel, title, settings, title_ax=None):
    """Labels, the settings (over title_ax when the plot has a panel above ax), a legend below the axes
    (never over the data) and a grid; writes the plot."""
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    (title_ax or ax).set_title(f"{title}\n{settings}\n{provenance()}", fontsize=9)
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.13), ncol=1, fontsize=8, frameon=False)
    ax.grid(alpha=0.3)
    return save(fig, out_dir, name)


def save(fig, out_dir, name):
    path = os.path.join(out_dir, name)
    fig.savefig(path, dpi=100, bbox_inches="tight")
    import matplotlib.pyplot as plt
    plt.close(fig)
    return path


NOTES = (
    "(proportional: one factor k times each frame's counts gives every frame's turn, frames without counts",
    " included, to within two rotation units; only such a camera has degrees per count. An emulated stick turns",
    " by how long and how far the stick was held, not by the counts: no degrees per count, and its net turn",
    " differs from the raw target by a gain of its own, which is no drift)",
    "(per-frame error: whole-unit rounding. The raw camera turns whole rotation units and carries the fraction",
    " to the next frame, so one frame may be off the target by under one unit (under two where the carried",
    " fraction changes sign) while the running total stays within one unit; a frame of 1 count at 0.169 degrees",
    " (30.77 units) that turns 30 units is that rounding, not an error of 2.5 %)",
    "(drift: net turn minus target over the whole script)",
    "(response lag: counted in game frames, each of which advances the stand-in's clock by one frame time;",
    " milliseconds at 60 and 144 fps are those frames at that frame rate, not time measured under emulation)",
    "(pitch: each frame's view pitch against the previous frame's moved by the frame's counts; frames that end at",
    " an end of the curve cannot meet that and are left out)",
    "(aim target: the counts of every aim frame, the frame that starts aiming included.",
    " An emulated stick turns the aim by the sign of each frame's counts, clamped to full stick, not by their size:",
    " its direction follows how many frames go each way (the frames with +X and -X), so it may turn against",
    " the net counts)",
)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Accuracy report of the stand-in's cameras against the mouse counts.")
    parser.add_argument("runs", nargs="+", metavar="LABEL=RESULTS.csv")
    parser.add_argument("--global", dest="global_", type=float, default=1.0, help="[Sensitivity] Global")
    parser.add_argument("--x", type=float, default=1.0, help="[Sensitivity] X")
    parser.add_argument("--y", type=float, default=1.0, help="[Sensitivity] Y")
    parser.add_argument("--aim-x", type=float, default=0.7, help="[Sensitivity] AimX")
    parser.add_argument("--aim-y", type=float, default=0.7, help="[Sensitivity] AimY")
    parser.add_argument("--slider", type=float, default=1.0, help="the game's mouse slider (stand-in --slider)")
    parser.add_argument("--use-game-slider", type=int, choices=(0, 1), default=1, help="[Sensitivity] UseGameSlider")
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

    results = {label: analyse(rows, cfg) for label, rows in runs.items()}
    print(f"Accuracy: {settings_text(cfg, results)}")
    print(table(results, cfg))
    for note in NOTES:
        print(note)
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
