"""The accuracy report and the trace plot on small files whose right answers are known."""
import argparse
import contextlib
import io
import math
import os
import random
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import accuracy_matrix  # noqa: E402
import accuracy_report  # noqa: E402
import trace_plot  # noqa: E402

UPC = 30.765511111111113
UNITS_PER_DEGREE = 65536 / 360


def raw_yaw(counts, upc):
    """Whole units per frame with the fraction carried over, as a raw camera turns."""
    yaw, rest, out = 0, 0.0, []
    for c in counts:
        total = c * upc + rest
        whole = math.trunc(total)
        rest = total - whole
        yaw += whole
        out.append(yaw)
    return out


def write_results(folder, name, header, rows):
    path = os.path.join(folder, name)
    with open(path, "w", newline="") as f:
        f.write("summary,frames,%d\r\n\r\n" % len(rows))
        f.write(",".join(header) + "\r\n")
        for row in rows:
            f.write(",".join(str(row[c]) for c in header) + "\r\n")
    return path


def config(**changes):
    """The report's settings as its command line gives them by default, with changes."""
    values = dict(global_=1.0, x=1.0, y=1.0, slider=1.0, invert_x=False, invert_y=False, aim_x=0.7, aim_y=0.7,
                  aim_pitch_scale=2.0)
    values.update(changes)
    return argparse.Namespace(**values)


def run_report(args):
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
        code = accuracy_report.main(args)
    return code, out.getvalue()


class AccuracyReport(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.folder = self.tmp.name
        # Slow, tiny, fast and backwards motion; Y keeps the pitch inside the curve but for one frame at its end.
        self.counts_x = [0, 1, 1, 2, 0, -1, 37, 55, -3, 1, 1, 1, 0, -90, 4, 0]
        self.counts_y = [0, 1, 0, 2, 0, -1, 5, 0, -3, 1, 0, 0, 0, 2, 0, 9]

    def tearDown(self):
        self.tmp.cleanup()

    def frames(self, yaw_of, sensitivity, at_end_last=True):
        """Frame rows of a camera with the yaws given and a pitch that meets its target exactly."""
        yaws = yaw_of(self.counts_x)
        pitch = -4000.0
        rows = []
        for i, (cx, cy) in enumerate(zip(self.counts_x, self.counts_y)):
            pitch += cy * UPC * sensitivity
            end = at_end_last and i == len(self.counts_x) - 1
            rows.append({"frame": i, "counts_x": cx, "counts_y": cy, "aim": 0, "yaw": yaws[i],
                         "curve_position": 1.0 if end else 0.5, "view_pitch": round(pitch + (77.0 if end else 0.0), 5),
                         "aim_yaw": 0, "aim_pitch": 0, "added_later": 7})
        return rows

    def test_columns_are_found_by_name_and_the_raw_camera_has_no_drift(self):
        sens = 1.7 * 0.6
        # Columns in another order, one the report does not know at the end, no aiming columns at all.
        header = ["frame", "aim", "view_pitch", "counts_y", "yaw", "curve_position", "counts_x", "added_later"]
        raw = write_results(self.folder, "raw.csv", header, self.frames(lambda c: raw_yaw(c, UPC * sens), sens))
        # An emulated stick: a fixed turn per frame with motion, whatever the counts.
        stick = lambda c: [sum(150 * (1 if v > 0 else -1) for v in c[1:i + 1] if v) for i in range(len(c))]
        stock = write_results(self.folder, "stock.csv", header, self.frames(stick, sens))
        code, text = run_report([f"raw={raw}", f"stock={stock}", "--global", "1.7", "--x", "0.6", "--y", "0.6",
                                 "--out-dir", self.folder, "--require-exact", "raw"])
        self.assertEqual(code, 0, text)
        rows = accuracy_report.analyse(accuracy_report.read_frames(raw), config(global_=1.7, x=0.6, y=0.6), (None, None))
        self.assertEqual(rows["yaw"]["whole_drift"], 0)
        self.assertLess(abs(rows["yaw"]["drift"]), 1.0)
        self.assertEqual(rows["yaw"]["counts"], sum(self.counts_x[1:]))
        # Every Y frame but the one that ends at the curve's end meets its target.
        self.assertEqual(rows["pitch"]["at_end"], 1)
        self.assertEqual(rows["pitch"]["frames"], sum(1 for y in self.counts_y[1:-1] if y))
        self.assertLess(rows["pitch"]["worst"], 1e-3)
        self.assertAlmostEqual(rows["pitch"]["per_count"], 0.169 * sens, places=6)
        self.assertIn("no aiming data", text)
        for png in ("accuracy-yaw.png", "accuracy-per-count.png", "accuracy-pitch.png"):
            with open(os.path.join(self.folder, png), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_the_pitch_target_holds_at_the_one_curve_end_the_camera_reached(self):
        header = ["frame", "counts_x", "counts_y", "aim", "yaw", "curve_position", "view_pitch"]
        # (curve, view pitch at position 0 and at 1, Y counts after the baseline frame): each run pushes the
        # camera past one end for a few frames and comes back, and never reaches the other end.
        cases = [("rising curve, pushed past position 0", -7849.0, 4505.0, [-50] * 7 + [20, 10, 0, 5]),
                 ("falling curve, pushed past position 0", 2969.0, -11461.0, [60] * 6 + [-15, -3, 0, 7]),
                 ("rising curve, pushed past position 1", -7849.0, 4505.0, [70] * 5 + [-9, -1])]
        for name, at_0, at_1, counts_y in cases:
            with self.subTest(name):
                low, high = min(at_0, at_1), max(at_0, at_1)
                pitch = (at_0 + at_1) / 2
                rows, ends_reached = [], 0
                for i, cy in enumerate([0] + counts_y):
                    pitch = min(max(pitch + cy * UPC, low), high)      # the raw camera: exact, stopped at the end
                    position = (pitch - at_0) / (at_1 - at_0)
                    ends_reached += position in (0.0, 1.0) and cy != 0
                    rows.append({"frame": i, "counts_x": 0, "counts_y": cy, "aim": 0, "yaw": 0,
                                 "curve_position": position, "view_pitch": round(pitch, 5)})
                path = write_results(self.folder, "one-end.csv", header, rows)
                result = accuracy_report.analyse(accuracy_report.read_frames(path), config())
                series = result["pitch_series"]
                misses = [abs(p - t) for p, t in zip(series["pitch"], series["target"])]
                self.assertLess(max(misses), 1e-3, f"camera {series['pitch']} target {series['target']}")
                self.assertGreater(ends_reached, 1)
                self.assertEqual(result["pitch"]["at_end"], ends_reached)
                self.assertLess(result["pitch"]["worst"], 1e-3)

    def report_yaw_only(self, counts, cameras):
        """One results file per camera (label: its yaw per frame) for X counts alone, then the report on them."""
        header = ["frame", "counts_x", "counts_y", "aim", "yaw", "curve_position", "view_pitch"]
        for label, yaws in cameras.items():
            rows = [{"frame": i, "counts_x": c, "counts_y": 0, "aim": 0, "yaw": y, "curve_position": 0.5,
                     "view_pitch": -4550} for i, (c, y) in enumerate(zip(counts, yaws))]
            write_results(self.folder, f"{label}.csv", header, rows)
        return run_report([f"{label}={os.path.join(self.folder, label + '.csv')}" for label in cameras] +
                          ["--out-dir", self.folder])

    def test_a_step_of_the_mouse_shows_each_cameras_lag(self):
        counts = [0] * 25 + [8] * 40 + [0] * 30
        # An emulated stick: the turn per frame ramps up by 11 units to 300, and down by 22 after the counts.
        stick, velocity = [0], 0.0
        for c in counts[1:]:
            velocity = min(velocity + 11.0, 300.0) if c else max(velocity - 22.0, 0.0)
            stick.append(stick[-1] + round(velocity))
        cameras = {"raw": raw_yaw(counts, UPC), "stock": stick}
        code, text = self.report_yaw_only(counts, cameras)
        self.assertEqual(code, 0, text)
        lines = text.splitlines()
        rise = next(i for i, line in enumerate(lines) if "to its full effect" in line)
        coast = next(i for i, line in enumerate(lines) if "after the counts stop" in line)
        # 11 x 27 = 297 units: within 1 % of 300 from offset 26 on; 300 - 22 x 13 = 14 units is the last turn.
        # Counted in game frames, each also in milliseconds at 60 and at 144 frames per second.
        self.assertRegex(lines[rise], r" 0 +26$")
        self.assertRegex(lines[rise + 1], r"in ms at 60 and 144 fps +0 / 0 ms +433 / 181 ms$")
        self.assertRegex(lines[coast], r" 0 +13$")
        self.assertRegex(lines[coast + 1], r"in ms at 60 and 144 fps +0 / 0 ms +217 / 90 ms$")
        self.assertIn("response lag in game frames (step: 40 frames of 8 X counts from frame 25)", text)
        with open(os.path.join(self.folder, "accuracy-lag.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_only_a_proportional_camera_has_degrees_per_count_and_drift(self):
        counts = [0] + [4] * 10 + [0] * 3 + [-2] * 6 + [1, 1, -1, 3]
        # A stick-like camera: 0.6 of the target per count, missing that by 20 units up and down in turn, and
        # turning 7 units in the frames without counts.
        stock, misses = [0.0], iter([20.0, -20.0] * 20)
        for c in counts[1:]:
            stock.append(stock[-1] + (c * 0.6 * UPC + next(misses) if c else 7.0))
        lossy = [sum(math.trunc(v * UPC) for v in counts[1:i + 1]) for i in range(len(counts))]
        # (camera, its yaws, degrees per count cell, drift row, difference row). Net counts 32 = 984.5 units.
        # Truncating alone loses 0.06 units in each +4 frame and gains 0.53 in each -2 frame: +1.5 units net.
        # The stick-like camera turns 0.6 x 984.5 plus 3 x 7 units: 372.8 short of the raw target, no drift.
        # A fit over whole units is a hair off the factor on so few counts: within 0.5 %.
        cases = [("raw at the target", raw_yaw(counts, UPC), 0.169, "0", "-"),
                 ("raw at 0.6 of the target", raw_yaw(counts, 0.6 * UPC), 0.6 * 0.169, "-394", "-"),
                 ("truncating each frame", lossy, 0.169, "+1", "-"),
                 ("stick-like", stock, accuracy_report.NOT_PROPORTIONAL, "-", "-372.8 (-2.05)")]
        code, text = self.report_yaw_only(counts, {name: yaws for name, yaws, *_ in cases})
        self.assertEqual(code, 0, text)
        lines = text.splitlines()
        # The first line of the table says where the figures come from, with the plug-in's version.
        self.assertRegex(lines[1], r"^measured in the stand-in game \(OrvaneStandin.exe\), not in the game itself, "
                                   r"with this tree's own build of OrvaneRawMouseFix \d+\.\d+\.\d+$")

        def cells(title):
            line = next(line for line in lines if line.startswith(title))
            return [c.strip() for c in re.split(r"\s{2,}", line[len(title):].strip())]
        for i, (name, _, per_count, drift, difference) in enumerate(cases):
            with self.subTest(name):
                cell = cells("  degrees per count (turn = k x counts)")[i]
                if isinstance(per_count, str):
                    self.assertEqual(cell, per_count)
                else:
                    self.assertAlmostEqual(float(cell), per_count, delta=per_count * 0.005)
                self.assertEqual(cells("  drift (turned - target), whole units")[i], drift)
                self.assertEqual(cells("  difference from the raw target, units (degrees)")[i], difference)
        # Whole-unit rounding: the raw camera's frames are under two units off (one where the carried fraction
        # keeps its sign), its running total within one.
        self.assertLess(float(cells("  per-frame error, units: mean |e| / worst")[0].split(" / ")[1]), 2.0)
        self.assertLess(float(cells("  running total off the target: worst, units")[0]), 1.0)
        with open(os.path.join(self.folder, "accuracy-per-count.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_a_camera_that_loses_units_fails_the_exact_check(self):
        header = ["frame", "counts_x", "counts_y", "aim", "yaw", "curve_position", "view_pitch"]
        # Truncating each frame on its own, without carrying the fraction, loses units.
        lossy = lambda c: [sum(math.trunc(v * UPC) for v in c[1:i + 1]) for i in range(len(c))]
        path = write_results(self.folder, "lossy.csv", header, self.frames(lossy, 1.0))
        code, text = run_report([f"raw={path}", "--require-exact", "raw"])
        self.assertEqual(code, 1, text)
        self.assertIn("not 0", text)

    def test_aiming_frames_are_measured_apart_from_the_chase_camera(self):
        header = ["frame", "counts_x", "counts_y", "aim", "yaw", "curve_position", "view_pitch", "aim_yaw", "aim_pitch"]
        rows = self.frames(lambda c: raw_yaw(c, UPC), 1.0, at_end_last=False)
        aim_yaw, aim_pitch = 0.0, 0.0
        for i in range(10, 16):      # the last frames aim: the chase camera stands still
            rows[i]["aim"] = 1
            rows[i]["yaw"] = rows[9]["yaw"]
            rows[i]["view_pitch"] = rows[9]["view_pitch"]
            aim_yaw += rows[i]["counts_x"] * 0.169 * 0.7 * 65536 / 360
            aim_pitch += rows[i]["counts_y"] * 0.169 * 0.7 / 2.0
            rows[i]["aim_yaw"], rows[i]["aim_pitch"] = round(aim_yaw, 3), round(aim_pitch, 6)
        path = write_results(self.folder, "aim.csv", header, rows)
        code, text = run_report([f"raw={path}", "--require-exact", "raw"])
        self.assertEqual(code, 0, text)
        aim_line = next(line for line in text.splitlines() if line.strip().startswith("aim yaw"))
        target = sum(rows[i]["counts_x"] for i in range(10, 16)) * 0.169 * 0.7  # the first aim frame's counts too
        self.assertIn(f"{target:.2f} / {target:.2f}", aim_line)

    def test_a_results_file_without_frame_lines_is_an_error(self):
        path = os.path.join(self.folder, "empty.csv")
        with open(path, "w") as f:
            f.write("summary,frames,0\r\n")
        code, text = run_report([f"raw={path}"])
        self.assertEqual(code, 2)
        self.assertIn("no header line", text)


class AccuracyMatrix(unittest.TestCase):
    AIM_FROM, ZOOM_FROM, FRAMES = 200, 240, 320
    ZOOM_MATCH = math.tan(math.radians(15)) / math.tan(math.radians(35))   # 30 degrees zoomed from 70

    def rows(self, chase, aim, zoom=1.0, zooms=False, carry=True):
        """Frames of a camera that turns chase=(yaw, pitch) and aim=(yaw, pitch) degrees per count, the aim
        times zoom while zoomed: whole units with the fraction carried (or dropped), pitch exact, the first
        aiming frame applying nothing. The aimer sees a field of view of 70, 30 once zoomed."""
        rng = random.Random(3)
        counts = [(0, 0)] + [(rng.choice((-30, -7, -1, 0, 1, 2, 12, 45)), rng.choice((-3, -1, 0, 1, 2)))
                             for _ in range(self.FRAMES - 1)]
        rows, yaw, pitch, aim_yaw, aim_pitch, rest, aim_rest = [], 0, -4000.0, 0, 0.0, 0.0, 0.0

        def whole(units, kept):
            total = units + (kept if carry else 0.0)
            return math.trunc(total), total - math.trunc(total)
        for i, (cx, cy) in enumerate(counts):
            aiming, zoomed = i >= self.AIM_FROM, zooms and i >= self.ZOOM_FROM
            scale = zoom if zoomed else 1.0
            if not aiming:
                turn, rest = whole(cx * chase[0] * UNITS_PER_DEGREE, rest)
                yaw += turn
                pitch += cy * chase[1] * UNITS_PER_DEGREE
            elif i > self.AIM_FROM:
                turn, aim_rest = whole(cx * aim[0] * scale * UNITS_PER_DEGREE, aim_rest)
                aim_yaw += turn
                aim_pitch += cy * aim[1] * scale / 2.0
            rows.append({"frame": i, "counts_x": cx, "counts_y": cy, "aim": int(aiming), "yaw": yaw,
                         "curve_position": 0.5, "view_pitch": pitch, "aim_yaw": aim_yaw, "aim_pitch": aim_pitch,
                         "aim_zoomed": int(zoomed), "aim_fov": 30.0 if zoomed else 70.0})
        return rows

    def test_each_setting_is_measured_against_its_own_expected_figures(self):
        by_name = {s.name: s for s in accuracy_matrix.MATRIX}
        d = 0.169
        every = {"chase yaw", "chase pitch", "aim yaw", "aim pitch"}
        # The zoom runs measure the zoomed frames: 30 of 70 degrees with ZoomMatch; AimZoomed 0.5 without.
        ratios = {"global-0.3": self.ZOOM_MATCH, "global-2.5": 0.5}
        # (case, setting, camera: chase and aim degrees per count, zoom factor, carry, lines that are off)
        cases = [
            ("defaults", accuracy_matrix.MAIN, (d, d), (0.7 * d, 0.7 * d), 1.0, True, set()),
            ("defaults, fraction dropped", accuracy_matrix.MAIN, (d, d), (0.7 * d, 0.7 * d), 1.0, False,
             {"chase yaw", "aim yaw"}),
            ("Global 0.3, zoomed with ZoomMatch", by_name["global-0.3"], (0.3 * d, 0.3 * d),
             (0.21 * d, 0.21 * d), self.ZOOM_MATCH, True, set()),
            ("Global 0.3, zoom not matched", by_name["global-0.3"], (0.3 * d, 0.3 * d), (0.21 * d, 0.21 * d),
             1.0, True, {"aim, zoomed (ratio 0.3827), yaw", "aim, zoomed (ratio 0.3827), pitch"}),
            ("ZoomMatch off, matched all the same", by_name["global-2.5"], (2.5 * d, 2.5 * d),
             (1.75 * d, 1.75 * d), 0.5 * self.ZOOM_MATCH, True,
             {"aim, zoomed (ratio 0.5000), yaw", "aim, zoomed (ratio 0.5000), pitch"}),
            ("X and Y apart", by_name["x-1.5-y-0.5"], (1.5 * d, 0.5 * d), (0.4 * d, 1.2 * d), 1.0, True, set()),
            ("X and Y swapped", by_name["x-1.5-y-0.5"], (0.5 * d, 1.5 * d), (1.2 * d, 0.4 * d), 1.0, True, every),
            ("slider 1.5", by_name["slider-1.5"], (1.5 * d, 1.5 * d), (1.05 * d, 1.05 * d), 1.0, True, set()),
            ("slider ignored", by_name["slider-1.5"], (d, d), (0.7 * d, 0.7 * d), 1.0, True, every),
            ("invert Y, slider off", by_name["invert-y"], (d, -d), (0.7 * d, -0.7 * d), 1.0, True, set()),
            ("invert Y missed", by_name["invert-y"], (d, d), (0.7 * d, 0.7 * d), 1.0, True,
             {"chase pitch", "aim pitch"}),
        ]
        for name, setting, chase, aim, zoom, carry, off in cases:
            with self.subTest(name):
                rows = self.rows(chase, aim, zoom, setting.zoom, carry)
                lines = accuracy_matrix.measure(setting, rows)["lines"]
                names = [ln["camera"] for ln in lines]
                aim_lines = [f"aim, zoomed (ratio {ratios[setting.name]:.4f}), {a}" if setting.zoom else f"aim {a}"
                             for a in ("yaw", "pitch")]
                self.assertEqual(names, ["chase yaw", "chase pitch"] + aim_lines)
                self.assertEqual({ln["camera"] for ln in lines if ln["off"]}, off)
                for ln in lines:
                    if not ln["off"]:
                        self.assertAlmostEqual(ln["measured"], ln["expected"], delta=abs(ln["expected"]) * 0.005)
                        self.assertLess(ln["running"], 2.0)

    def test_plan_and_card_text(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            self.assertEqual(accuracy_matrix.main(["plan", "--aim-frames", "500:619"]), 0)
        plan = {name: (ini, options) for name, ini, options in (ln.split("\t") for ln in out.getvalue().splitlines())}
        self.assertEqual(list(plan), [s.name for s in accuracy_matrix.MATRIX])
        self.assertIn("[Sensitivity]\\r\\nGlobal=0.3\\r\\n", plan["global-0.3"][0])
        self.assertEqual(plan["global-0.3"][1], "--aim-view 520:1:30:0")
        self.assertEqual(plan["invert-y"][1], "--slider 1.5 --input-bools 0x2")
        self.assertIn("UseGameSlider=0", plan["invert-y"][0])
        # cm/360 of 0.169 degrees per count: 2130.2 counts a turn, 5.33 inches at 400 DPI.
        measured = [accuracy_matrix.measure(accuracy_matrix.MAIN, self.rows((0.169, 0.169), (0.1183, 0.1183)))]
        text = accuracy_matrix.matrix_text(measured)
        self.assertIn(": chase yaw 13.5 cm at 400 DPI, 3.4 cm at 1600 DPI; aim yaw 19.3 cm at 400 DPI, 4.8 cm at 1600 DPI",
                      text)


TRACE = (
    "# OrvaneRawMouseFix dev trace. Columns: t_ms,kind,a,b,f0..f7\r\n"
    "# kind 1 axis event: a=axis offset (0x11c aTurn, 0x128 aLookUp) b=input bools (0x1 gamepad, 0x2 invert Y, "
    "0x4 invert X) | 0x100 taken by the fix f0=delta f1=before f2=after f3=mouse counts (taken events)\r\n"
    "# kind 2 GetTweakYaw: a=chase flags b=camera f0=dt f1=stickX f2=stickY f3=yawIn f4=yawOut "
    "f5=mouse yaw units added f6=mouse X counts f7=tweakPitch\r\n"
    "# kind 3 getNewCurvePosition: a=chase flags b=camera f0=stickY f1=posIn f2=dt f3=posOut "
    "f4=curveSpeedInternal f5=mouse curve added f6=mouse Y counts f7=sinceY\r\n"
    "# kind 9 marker: a=code (1 = marker key, 100+N = object dump N, 200 = fix off, 201 = fix on)\r\n"
    "1.000,1,0x11c,0x100,1,0,0,2,0,0,0,0\r\n"
    "1.500,1,0x128,0,-0.2,0,-0.2,0,0,0,0,0\r\n"
    "2.000,2,0x8,0x656d850,0.0166667,0,0,0,61,61,2,0\r\n"
    "#dropped 17 records\r\n"
    "3.000,3,0,0x656d850,0,0.5,0.0166667,0.51,-0.8,0.01,1,0\r\n"
    "3.500,9,0xc9,0,0,0,0,0,0,0,0,0\r\n"
    "4.000,5,0x1,0x7000100,0.0166667,3,-1,500,0,0.5,1,0.9\r\n"
    "4.500,2,0x8,0x656d850,0.0166667,0,0,61,9"      # the game ended in the middle of this line
)


class TracePlot(unittest.TestCase):
    def test_header_drops_markers_aim_records_and_a_cut_last_line(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "orvane-trace.csv")
            with open(path, "w", newline="") as f:
                f.write(TRACE)
            trace = trace_plot.read_trace(path)
            self.assertEqual(trace.columns, ["t_ms", "kind", "a", "b"] + [f"f{i}" for i in range(8)])
            self.assertEqual(trace.kinds[2][1]["f5"], "mouse yaw units added")
            self.assertEqual(trace.kinds[1][1]["f3"], "mouse counts (taken events)")
            self.assertEqual({k: len(v) for k, v in trace.records.items()}, {1: 2, 2: 1, 3: 1, 5: 1})
            self.assertEqual(trace.markers, [(3.5, 201)])
            self.assertEqual(trace.drops, [(3.0, 17)])
            self.assertEqual(len(trace.bad_lines), 1)
            self.assertTrue(trace.cut_tail)
            self.assertEqual(trace_plot.field_of(trace, 3, ["posout"], "?"), "f3")

            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                self.assertEqual(trace_plot.main([path]), 0)
            self.assertIn("17 dropped", out.getvalue())
            self.assertIn("cut short", out.getvalue())
            with open(os.path.join(folder, "orvane-trace.png"), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_panels_keep_one_unit_each_leave_out_all_zero_ones_and_name_the_aim_records(self):
        header = "\r\n".join(TRACE.split("\r\n")[:5]) + "\r\n"      # the header lines of kinds 1 to 3 and markers
        records = (
            "10.000,2,0x8,0x656d850,0.0166667,0,0,0,61,61,2,0\r\n"
            "11.000,4,0,0,0,0,0,0,0,0,0,0\r\n"                     # input at camera update: nothing moved
            "12.000,5,0x1,0x7000100,0.0166667,3,-1,500,0,0.5,1,0.9\r\n"
            "13.000,2,0x8,0x656d850,0.0166667,0,0,61,92,31,1,0\r\n"
            "99.000,9,0x1,0,0,0,0,0,0,0,0,0\r\n")                  # a marker long after the last record
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "orvane-trace.csv")
            with open(path, "w", newline="") as f:
                f.write(header + records)
            trace = trace_plot.read_trace(path)
            panels, left_out = trace_plot.panels_of(trace, UPC)
            titles = [p.title for p in panels]
            self.assertTrue(any(t.startswith("kind 5: aiming") for t in titles), titles)
            self.assertFalse(any("no header description" in t for t in titles), titles)
            self.assertTrue(left_out and all(t.startswith("kind 4:") for t in left_out), left_out)
            self.assertFalse(any(t.startswith("kind 4:") for t in titles), titles)
            for panel in panels:
                self.assertTrue(panel.unit, panel.title)
                self.assertEqual(bool(panel.twin_series), bool(panel.twin_unit), panel.title)
            self.assertEqual(trace_plot.record_range(trace), (10.0 / 1000, 13.0 / 1000))   # seconds
            # Camera updates: the two GetTweakYaw records and the aim computation, counted up to each time.
            updates = trace_plot.x_axis(trace, "updates")
            self.assertEqual([updates(t) for t in (9.0, 10.0, 12.0, 99.0)], [0.0, 1.0, 2.0, 3.0])

            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                self.assertEqual(trace_plot.main([path]), 0)
            self.assertIn("left out, every value 0: kind 4", out.getvalue())
            self.assertIn("1 marker(s) outside the records' time range", out.getvalue())


if __name__ == "__main__":
    unittest.main()
