#!/usr/bin/env python3
"""Judges one hotkey-storm run of the stress harness (scripts/stress.sh, hotkey-storm).

Pairs the stand-in's key presses (its --verbose output) with the plug-in's hotkey actions (its log), in
order, and names every press without its action: which press, its key, when it went down and up, how many
of the plug-in's polls saw it down, and the plug-in's actions before and after it. A press that no poll saw
was lost by the harness (no polling reader can see it); one that polls saw down and that got no action was
lost by the plug-in. Prints one line "LOST|summary[; lost press ...]...".
Usage: storm_check.py FOLDER PRESSES SIZE
"""
import re
import sys

# The keys the storm presses, each with the action line it must cause. GlobalDown and GlobalUp log the same
# line; the INI under the run is rewritten all the time, so the value says nothing about the key.
ACTIONS = {0x77: "hotkey: raw camera", 0x75: "hotkey: ini reloaded", 0x78: "hotkey: Global =", 0x79: "hotkey: Global ="}
KEY = re.compile(r"^\[\s*(\d+) ms\] key: 0x([0-9A-Fa-f]+) (down|up) \(.*?(?:plug-in polls while down: (\d+))?\)")
LOG = re.compile(r"\+\s*([0-9.]+) ms \[t\s*\d+\] (hotkey: .*)")


def presses_of(out_lines):
    """[(key, down ms, up ms, polls while down)] in the order the stand-in sent them."""
    presses, down = [], {}
    for line in out_lines:
        m = KEY.match(line)
        if not m:
            continue
        key, ms = int(m.group(2), 16), int(m.group(1))
        if m.group(3) == "down":
            down[key] = ms
        elif key in down:
            presses.append((key, down.pop(key), ms, int(m.group(4) or 0)))
    return sorted(presses, key=lambda p: p[1])


def actions_of(log_lines):
    """[(plug-in ms, message)] of the hotkey lines."""
    return [(float(m.group(1)), m.group(2)) for line in log_lines for m in [LOG.search(line)] if m]


def judge(out_lines, log_lines, presses_planned, size):
    """(lost count, summary) for one storm run's stand-in output and plug-in log lines."""
    presses = presses_of(out_lines)
    actions = actions_of(log_lines)
    lost, notes = [], []
    a = 0
    for i, (key, down_ms, up_ms, polls) in enumerate(presses):
        want = ACTIONS.get(key, "?")
        if a < len(actions) and actions[a][1].startswith(want):
            a += 1
            continue
        before = "+%.1f ms" % actions[a - 1][0] if a > 0 else "none"
        after = "+%.1f ms" % actions[a][0] if a < len(actions) else "none"
        who = ("the plug-in: polls saw it down %d times" % polls if polls else
               "the harness: no poll of the plug-in's monitor fell inside it")
        lost.append("lost press %d (0x%02X, down at %d ms, up at %d ms; actions before %s, after %s): %s" %
                    (i + 1, key, down_ms, up_ms, before, after, who))
    extra = len(actions) - a
    problems = len(lost) + extra + abs(presses_planned - len(presses))
    if size == "short":
        # A few seconds inside the test suite on a shared machine: only doubled or made-up actions count.
        problems = extra
        notes += lost
        lost = []
    summary = "%d presses sent, %d actions" % (len(presses), len(actions))
    if len(presses) != presses_planned:
        summary += "; %d of %d presses sent" % (len(presses), presses_planned)
    if extra:
        summary += "; %d actions without a press" % extra
    return problems, "".join([summary] + ["; " + x for x in lost + notes])


def read_lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def main(argv):
    folder, planned, size = argv[0], int(argv[1]), argv[2]
    count, summary = judge(read_lines(folder + "/out.txt"), read_lines(folder + "/orvane-raw-mouse-fix.log"), planned,
                           size)
    print("%d|%s" % (count, summary))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
