"""The stress harness's judge of a hotkey storm on small runs whose lost presses are known."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import storm_check  # noqa: E402


def press(key, down_ms, polls):
    return ["[%7d ms] key: 0x%02X down (foreground window 00010020, ours: yes)" % (down_ms, key),
            "[%7d ms] key: 0x%02X up (foreground window 00010020, ours: yes, plug-in polls while down: %d)" %
            (down_ms + 120, key, polls)]


def action(ms, message):
    return "12:00:00.000 + %7.1f ms [t  936] %s" % (ms, message)


KEYS = [0x77, 0x75, 0x78, 0x79]
MESSAGES = ["hotkey: raw camera OFF (stock stick emulation)", "hotkey: ini reloaded", "hotkey: Global = 1.364 (until the game closes)",
            "hotkey: Global = 1.500 (until the game closes)"]


def storm(polls, acted):
    """Stand-in output and log of four presses with the given polls; only the presses in acted got their action."""
    out = [line for i, key in enumerate(KEYS) for line in press(key, 10000 + i * 300, polls[i])]
    log = [action(5000.0 + i * 300, MESSAGES[i]) for i in range(4) if i in acted]
    return out, log


class StormJudge(unittest.TestCase):
    def test_every_press_acted_on(self):
        out, log = storm([2, 1, 3, 1], {0, 1, 2, 3})
        self.assertEqual(storm_check.judge(out, log, 4, "full"), (0, "4 presses sent, 4 actions"))

    def test_a_lost_press_is_named_with_who_lost_it(self):
        cases = [
            ("seen by polls", [2, 1, 3, 1], "lost press 2 (0x75, down at 10300 ms, up at 10420 ms; actions before "
             "+5000.0 ms, after +5600.0 ms): the plug-in: polls saw it down 1 times"),
            ("never polled", [2, 0, 3, 1], "lost press 2 (0x75, down at 10300 ms, up at 10420 ms; actions before "
             "+5000.0 ms, after +5600.0 ms): the harness: no poll of the plug-in's monitor fell inside it"),
        ]
        for name, polls, expected in cases:
            with self.subTest(name):
                out, log = storm(polls, {0, 2, 3})
                count, summary = storm_check.judge(out, log, 4, "full")
                self.assertEqual(count, 1)
                self.assertIn(expected, summary)
                # The short form only notes it.
                self.assertEqual(storm_check.judge(out, log, 4, "short")[0], 0)

    def test_made_up_actions_and_missing_presses_count_in_every_form(self):
        out, log = storm([1, 1, 1, 1], {0, 1, 2, 3})
        log.append(action(9000.0, MESSAGES[0]))
        for size in ("short", "full"):
            with self.subTest(size):
                count, summary = storm_check.judge(out, log, 4, size)
                self.assertEqual(count, 1)
                self.assertIn("1 actions without a press", summary)
        count, summary = storm_check.judge(out[:-2], log[:-2], 4, "full")
        self.assertIn("3 of 4 presses sent", summary)
        self.assertEqual(count, 1)


if __name__ == "__main__":
    unittest.main()
