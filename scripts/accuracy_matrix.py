#!/usr/bin/python3
"""The accuracy card's settings matrix: the raw camera measured in the stand-in at one setting per run.

  accuracy_matrix.py plan --aim-frames A:B
      one line per run of the matrix: its folder name, its INI text (printf escapes) and the stand-in's
      options, separated by tabs; the main job runs the stand-in once per line with a short mouse script
      whose aiming frames are A..B.
  accuracy_matrix.py report --main RESULTS.csv --runs-dir DIR [--out-dir DIR]
      the matrix: the main run (every setting at its default) and each run of the plan (DIR/NAME/results.csv),
      one line per camera and axis: expected and measured degrees per count, the worst per-frame error and the
      worst running total off the target, in rotation units; then each setting in cm/360 at 400 and 1600 DPI,
      and one plot of the running totals. Exit code 1 when a line is off (a measured factor more than
      0.5 % from the expected one, or a running total two units or more off), 2 when a results file cannot be
      read.

Expected figures come from the settings of the run alone: 0.169 degrees per count times Global, X or Y,
the game's slider when UseGameSlider is on, -1 with the game's invert, and for the aim AimX or AimY times the
zoom ratio: the tangent of half the zoomed field of view over that of the last unzoomed one with ZoomMatch
on (fields of view from the results' aim columns), times AimZoomed while zoomed.
"""
import argparse
import math
import os
import sys
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accuracy_report as report  # noqa: E402

DPI = (400, 1600)
CM_PER_INCH = 2.54
ZOOM_START = 20          # aiming frames before a zoom run's aimer zooms in
ZOOMED_FOV = 30.0        # the zoomed field of view; the aimer's unzoomed one is the stand-in's 70
AIM_PITCH_LIMITS = (-30.0, 30.0)   # the stand-in aimer's pitch limits (its default): frames there are left out
MEASURED_OFF = 0.005     # a measured factor further than this fraction from the expected one is off
RUNNING_OFF = 2.0        # a running total this many units off the target is off


@dataclass
class Setting:
    """One run of the matrix: what differs from every default, in the INI and in the game."""
    name: str                                   # folder name
    title: str
    ini: dict = field(default_factory=dict)     # [Sensitivity] keys
    slider: float = 1.0                         # the game's own slider (stand-in --slider)
    invert_y: bool = False                      # the game's invert-Y option (stand-in --input-bools 0x2)
    zoom: bool = False                          # the aimer zooms in ZOOM_START frames into aiming

    def config(self):
        """The settings as the accuracy report takes them."""
        number = lambda key, default: float(self.ini.get(key, default))
        return argparse.Namespace(
            global_=number("Global", 1.0), x=number("X", 1.0), y=number("Y", 1.0), aim_x=number("AimX", 0.7),
            aim_y=number("AimY", 0.7), slider=self.slider, use_game_slider=self.ini.get("UseGameSlider", "1") != "0",
            invert_x=False, invert_y=self.invert_y, zoom_match=self.ini.get("ZoomMatch", "1") != "0",
            aim_zoomed=number("AimZoomed", 1.0), aim_pitch_scale=2.0)

    def ini_text(self):
        lines = ["[Probe]", "MonitorSeconds=1", "ModuleListAtSeconds=0", "[Sensitivity]"]
        lines += [f"{key}={value}" for key, value in self.ini.items()]
        return "".join(line + "\\r\\n" for line in lines)

    def options(self, aim_first):
        out = []
        if self.slider != 1.0:
            out += ["--slider", f"{self.slider:g}"]
        if self.invert_y:
            out += ["--input-bools", "0x2"]
        if self.zoom:
            out += ["--aim-view", f"{aim_first + ZOOM_START}:1:{ZOOMED_FOV:g}:0"]
        return out


MAIN = Setting("main", "every setting at its default (the main run: Global 1, X 1, Y 1, slider 1)")
MATRIX = [
    Setting("global-0.3", "Global 0.3; aiming zoomed, ZoomMatch on", {"Global": "0.3"}, zoom=True),
    Setting("global-2.5", "Global 2.5; aiming zoomed, ZoomMatch off, AimZoomed 0.5",
            {"Global": "2.5", "ZoomMatch": "0", "AimZoomed": "0.5"}, zoom=True),
    Setting("x-1.5-y-0.5", "X 1.5, Y 0.5, AimX 0.4, AimY 1.2", {"X": "1.5", "Y": "0.5", "AimX": "0.4", "AimY": "1.2"}),
    Setting("slider-1.5", "the game's slider at 1.5, UseGameSlider on", slider=1.5),
    Setting("invert-y", "the game's invert Y; its slider at 1.5 with UseGameSlider off", {"UseGameSlider": "0"},
            slider=1.5, invert_y=True),
]


def zoom_ratio(cfg, zoomed, fov, unzoomed_fov):
    """The aim's zoom factor for a frame: the tangent ratio with ZoomMatch on, times AimZoomed while zoomed."""
    ratio = 1.0
    if cfg.zoom_match and 1.0 < fov < 170.0 and unzoomed_fov > fov:
        ratio = math.tan(math.radians(fov / 2)) / math.tan(math.radians(unzoomed_fov / 2))
    return ratio * (cfg.aim_zoomed if zoomed else 1.0)


def line(camera, expected_deg, frames):
    """One line of the matrix from the frames measured: (frame number, counts, move in rotation units)."""
    upc = expected_deg * report.UNITS_PER_DEGREE
    counts, moves = [c for _, c, _ in frames], [m for _, _, m in frames]
    figures = report.axis_figures(counts, moves, upc)
    measured = figures["per_count"] if figures["proportional"] else None
    off = (measured is None or abs(measured - expected_deg) > abs(expected_deg) * MEASURED_OFF
           or figures["running_worst"] >= RUNNING_OFF)
    return {"camera": camera, "expected": expected_deg, "measured": measured, "frames": figures["frames_moving"],
            "worst": figures["worst"], "running": figures["running_worst"], "off": off,
            "series": ([f for f, _, _ in frames], figures["running"])}


def chase_lines(rows, cfg):
    chase = [r for r in rows if r["aim"] == 0]
    steps = list(zip(chase, chase[1:]))
    yaw = [(r["frame"], r["counts_x"], r["yaw"] - p["yaw"]) for p, r in steps]
    pitch = [(r["frame"], r["counts_y"], r["view_pitch"] - p["view_pitch"]) for p, r in steps
             if r["counts_y"] and 0.0 < r["curve_position"] < 1.0]
    return [line("chase yaw", report.sensitivity(cfg, 0) * report.DEGREES_PER_COUNT, yaw),
            line("chase pitch", report.sensitivity(cfg, 1) * report.DEGREES_PER_COUNT, pitch)]


def aim_lines(rows, cfg, zoomed):
    """The aim's yaw and pitch over the aiming frames after the first of each stretch, zoomed ones only
    when the run zooms (after its first zoomed frame), with the zoom ratio of those frames."""
    unzoomed_fov, ratios, frames = 0.0, set(), []
    for prev, r in zip(rows, rows[1:]):
        if r["aim"] and not r.get("aim_zoomed", 0) and 1.0 < r.get("aim_fov", 0.0) < 170.0:
            unzoomed_fov = r["aim_fov"]
        if not (r["aim"] and prev["aim"]) or bool(r.get("aim_zoomed", 0)) != zoomed:
            continue
        if zoomed and not prev.get("aim_zoomed", 0):
            continue
        ratios.add(round(zoom_ratio(cfg, zoomed, r.get("aim_fov", 0.0), unzoomed_fov), 9))
        frames.append((prev, r))
    if len(ratios) != 1:
        return []
    ratio = ratios.pop()
    label = f"aim, zoomed (ratio {ratio:.4f})," if zoomed else "aim"
    low, high = AIM_PITCH_LIMITS
    yaw = [(r["frame"], r["counts_x"], r["aim_yaw"] - p["aim_yaw"]) for p, r in frames]
    pitch = [(r["frame"], r["counts_y"], (r["aim_pitch"] - p["aim_pitch"]) * cfg.aim_pitch_scale * report.UNITS_PER_DEGREE)
             for p, r in frames if r["counts_y"] and low < r["aim_pitch"] < high]
    return [line(f"{label} yaw", report.aim_sensitivity(cfg, 0) * report.DEGREES_PER_COUNT * ratio, yaw),
            line(f"{label} pitch", report.aim_sensitivity(cfg, 1) * report.DEGREES_PER_COUNT * ratio, pitch)]


def measure(setting, rows):
    cfg = setting.config()
    return {"setting": setting, "lines": chase_lines(rows, cfg) + aim_lines(rows, cfg, setting.zoom)}


def cm_per_turn(degrees_per_count, dpi):
    return 360.0 / abs(degrees_per_count) / dpi * CM_PER_INCH


def matrix_text(measured):
    lines = []
    for m in measured:
        lines.append(m["setting"].title)
        for ln in m["lines"]:
            lines.append((f"  {ln['camera']}", [
                f"{ln['expected']:+.5f}", report.fmt(ln["measured"], 5) if ln["measured"] is not None
                else report.NOT_PROPORTIONAL, str(ln["frames"]), f"{ln['worst']:.3f}", f"{ln['running']:.3f}",
                "OFF" if ln["off"] else "ok"]))
    head = ["expected deg/count", "measured", "frames", "worst frame, units", "worst running, units", "verdict"]
    out = ["settings matrix: the raw camera at each setting, " + report.provenance()]
    out += report.layout(head, lines)
    out.append(f"cm/360 of the measured chase yaw (aim: of its yaw) at {' and '.join(str(d) for d in DPI)} DPI:")
    for m in measured:
        parts = []
        for ln in m["lines"]:
            if not ln["camera"].endswith("yaw") or ln["measured"] is None:
                continue
            cms = ", ".join(f"{cm_per_turn(ln['measured'], dpi):.1f} cm at {dpi} DPI" for dpi in DPI)
            parts.append(f"{ln['camera']} {cms}")
        lines_text = "; ".join(parts) if parts else "no measured yaw"
        out.append(f"  {m['setting'].title}: {lines_text}")
    return "\n".join(out)


NOTES = (
    "(worst frame: the largest difference of one frame's move from its counts times the expected factor;",
    " worst running: of the sum of those differences over the frames so far. Whole-unit rounding with the",
    " fraction carried keeps a frame under one unit off (under two where the fraction changes sign) and the",
    " running total within one unit over a chase camera's frames, within two over the aiming frames measured)",
    "(aim lines: the aiming frames after the first of each stretch; in the zoom runs only the zoomed frames after",
    " the first zoomed one, where the zoom ratio in the line's name holds; aim pitch frames at a limit left out)",
    f"(cm/360: the mouse travel of one full turn, 360 / degrees per count / DPI x {CM_PER_INCH} cm)",
)


def plot(measured, out_dir):
    """One panel per setting: the running total off the target of each yaw line, frame by frame."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    columns = 2
    rows = (len(measured) + columns - 1) // columns
    fig, axes = plt.subplots(rows, columns, figsize=(11, 2.6 * rows + 1.2), squeeze=False)
    for ax, m in zip(axes.flat, measured):
        for ln in m["lines"]:
            if ln["camera"].endswith("yaw"):
                frames, running = ln["series"]
                ax.step(frames, running, where="post", lw=0.8, label=f"{ln['camera']} ({ln['running']:.2f} worst)")
        ax.axhspan(-1.0, 1.0, color="0.92", zorder=0)
        ax.set_ylim(-RUNNING_OFF, RUNNING_OFF)
        ax.set_title(m["setting"].title, fontsize=8)
        ax.tick_params(labelsize=7)
        ax.grid(alpha=0.3)
        ax.legend(fontsize=7, loc="lower right")
    for ax in list(axes.flat)[len(measured):]:
        ax.set_visible(False)
    fig.supxlabel("game frame", fontsize=9)
    fig.supylabel("yaw turned - target, running total, rotation units (shaded: within one unit)", fontsize=9)
    fig.suptitle("The raw camera at each setting of the settings matrix: chase and aim yaw against their targets\n" +
                 report.provenance(), fontsize=9)
    fig.tight_layout()
    return report.save(fig, out_dir, "accuracy-matrix.png")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    plan = sub.add_parser("plan")
    plan.add_argument("--aim-frames", required=True, metavar="A:B")
    rep = sub.add_parser("report")
    rep.add_argument("--main", required=True, metavar="RESULTS.csv")
    rep.add_argument("--runs-dir", required=True)
    rep.add_argument("--out-dir")
    args = parser.parse_args(argv)

    if args.command == "plan":
        aim_first = int(args.aim_frames.split(":")[0])
        for s in MATRIX:
            print("\t".join([s.name, s.ini_text(), " ".join(s.options(aim_first))]))
        return 0

    try:
        runs = [(MAIN, report.read_frames(args.main))]
        runs += [(s, report.read_frames(os.path.join(args.runs_dir, s.name, "results.csv"))) for s in MATRIX]
    except (OSError, report.ResultsError) as error:
        print(f"accuracy matrix: {error}", file=sys.stderr)
        return 2
    measured = [measure(setting, rows) for setting, rows in runs]
    print(matrix_text(measured))
    for note in NOTES:
        print(note)
    if args.out_dir:
        os.makedirs(args.out_dir, exist_ok=True)
        print(f"plot: {plot(measured, args.out_dir)}")
    off = [f"{m['setting'].title}: {ln['camera']}" for m in measured for ln in m["lines"] if ln["off"]]
    for text in off:
        print(f"accuracy matrix: off: {text}", file=sys.stderr)
    return 1 if off else 0


if __name__ == "__main__":
    sys.exit(main())
