"""The stress harness's judge of a saturated-trace soak on small runs whose faults are known."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import trace_soak_check  # noqa: E402

HEADER = ["# OrvaneRawMouseFix dev trace. Columns: t_ms,kind,a,b,f0..f7"]


def log_line(ms, message):
    return "12:00:00.000 + %7.1f ms [t  936] %s" % (ms, message)


def record(t):
    return "%.3f,2,0,0x1000,0,0,0,0,0,0,0,0" % t


def soak_log(markers):
    return [log_line(1000.0 + i, "dev: marker") for i in range(markers)] + [
        log_line(5000.0, "diag: 5 s: frames"), log_line(10000.0, "diag: 5 s: frames")]


# Two marker presses and three frames of one report per axis: 3 * (2 + 3) + 2 = 17 records pushed.
GOOD_TRACE = HEADER + ["#dropped 10 records"] + [record(t) for t in range(7)]


class TraceSoakJudge(unittest.TestCase):
    def judge(self, trace, frames=3, markers_logged=2, size="long"):
        return trace_soak_check.judge(soak_log(markers_logged), trace, "exit: %d frames\n" % frames, 2, size, 1)

    def test_a_clean_saturated_run_has_no_problem(self):
        self.assertEqual(self.judge(GOOD_TRACE),
                         (0, "pushed 17, written 7, dropped 10, 2 diagnostics lines, 2 markers"))

    def test_faults_are_named(self):
        cases = [
            ("malformed line", dict(trace=GOOD_TRACE[:-1] + ["1.0,2,0"])),
            ("records out of order", dict(trace=GOOD_TRACE + [record(0)])),
            ("pushed 22 != written 7 + dropped 10", dict(trace=GOOD_TRACE, frames=4)),
            ("1 of 2 marker presses logged", dict(trace=GOOD_TRACE[:-1], markers_logged=1)),
        ]
        for expected, case in cases:
            with self.subTest(expected):
                count, summary = self.judge(**case)
                self.assertGreaterEqual(count, 1)
                self.assertIn(expected, summary)

    def test_short_form_forgives_a_missed_press(self):
        count, _ = self.judge(GOOD_TRACE[:-1], markers_logged=1, size="short")
        self.assertEqual(count, 0)

    def test_how_the_ring_filled_is_noted_in_every_form(self):
        # A batch of 4097 records between two drop lines: the ring was not full at that pass; and a run whose
        # monitor kept up, so that the ring never filled. Both depend on the machine, not on the plug-in.
        unfilled = HEADER + ["#dropped 10 records"] + [record(t) for t in range(4097)] + ["#dropped 5 records"]
        never = HEADER + [record(t) for t in range(17)]
        for size in ("short", "long"):
            with self.subTest(size):
                count, summary = trace_soak_check.judge(soak_log(2), unfilled, "exit: 822 frames\n", 2, size, 1)
                self.assertIn("1 batches written from a ring that was not full", summary)
                self.assertEqual(count, 0)
                count, summary = self.judge(never, size=size)
                self.assertIn("the ring never filled", summary)
                self.assertEqual(count, 0)

    def test_reads_the_run_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, lines in (("orvane-raw-mouse-fix.log", soak_log(2)), ("orvane-trace.csv", GOOD_TRACE),
                                ("out.txt", ["exit: 3 frames"])):
                with open(os.path.join(folder, name), "w", newline="") as f:
                    f.write("\r\n".join(lines) + "\r\n")
            self.assertEqual(trace_soak_check.judge_folder(folder, 2, "long", 1)[0], 0)


if __name__ == "__main__":
    unittest.main()
