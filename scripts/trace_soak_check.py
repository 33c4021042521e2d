#!/usr/bin/env python3
"""Judges one saturated-trace soak run of the stress harness (scripts/stress.sh, trace-soak).

Reads the game folder's plug-in log, trace and stand-in output and prints one line
"PROBLEMS|pushed P, written W, dropped D, N diagnostics lines, M markers[; problem or note]...".
Usage: trace_soak_check.py FOLDER MARKERS SIZE REPORTS
"""
import re
import sys

RING_RECORDS = 65536   # the trace ring's size in records
BATCH_RECORDS = 4096   # records the monitor formats in one pass
DIAG_GAP_LIMIT_MS = 7500


def log_times(log, head):
    """The milliseconds since the plug-in's start of the log lines whose message starts with head.

    A line reads "HH:MM:SS.mmm +   123.4 ms [t  936] message"."""
    pattern = re.compile(r"\+\s*([0-9.]+) ms \[t\s*\d+\] " + head)
    return [float(m.group(1)) for line in log for m in [pattern.search(line)] if m]


def read_trace(lines, problems):
    """Records kept, records dropped, the records between two drop lines (in file order), and the records
    after the last drop line."""
    kept = dropped = run = 0
    last = -1.0
    gaps = []
    for line in lines:
        if line.startswith("#dropped "):
            dropped += int(line.split()[1])
            gaps.append(run)
            run = 0
            continue
        if line.startswith("#"):
            continue
        cols = line.split(",")
        if len(cols) != 12:
            problems.append("malformed line: " + line[:60])
            break
        t = float(cols[0])
        if t < last:
            problems.append("records out of order")
            break
        last = t
        kept += 1
        run += 1
    return kept, dropped, gaps, run


def judge(log, trace_lines, out, markers, size, reports):
    """(problem count, summary line) for one soak run's log lines, trace lines and stand-in output.

    Problems are what the plug-in decides: whole lines in time order, every pushed record written or
    counted as dropped, every marker press logged, the diagnostics rhythm. The rest is noted."""
    problems = []
    notes = []
    marks = len(log_times(log, "dev: marker"))
    # Every press must be logged in the longer forms; the short form, a few seconds on a machine shared
    # with other work, only requires that no press is logged twice or made up.
    if marks > markers or (size != "short" and marks != markers):
        problems.append("%d of %d marker presses logged" % (marks, markers))
    diag = log_times(log, "diag: 5 s:")
    diag_gaps = [b - a for a, b in zip(diag, diag[1:])]
    if (not diag and markers >= 20) or (diag_gaps and max(diag_gaps) > DIAG_GAP_LIMIT_MS):
        problems.append("diagnostics out of rhythm (largest gap %.0f ms)" % max(diag_gaps or [0]))
    kept, dropped, gaps, run = read_trace(trace_lines, problems)
    # Every frame pushes one axis record per report and axis (each axis has at least as many counts as
    # reports), its yaw, input and curve-step records; each marker press adds one.
    frames = re.search(r"exit: (\d+) frames", out)
    pushed = int(frames.group(1)) * (2 * reports + 3) + marks if frames else -1
    if kept + dropped != pushed:
        problems.append("pushed %d != written %d + dropped %d" % (pushed, kept, dropped))
    # How the ring fills depends on how the game thread and the monitor share the cores, which the machine
    # decides, not the plug-in: every form notes it and counts none of it. The run is meant to keep the ring
    # full (a drop line ahead of every batch of at most 4096), up to the final flush at the process's end,
    # which writes one drop line for everything not yet written.
    if not gaps:
        notes.append("the ring never filled")
    else:
        if gaps[0] > RING_RECORDS + BATCH_RECORDS:
            notes.append("first drop after %d records" % gaps[0])
        unsaturated = [g for g in gaps[1:] if g > BATCH_RECORDS]
        if unsaturated:
            notes.append("%d batches written from a ring that was not full" % len(unsaturated))
        if run > RING_RECORDS:
            notes.append("%d records after the last drop line" % run)
    summary = "pushed %d, written %d, dropped %d, %d diagnostics lines, %d markers%s" % (
        pushed, kept, dropped, len(diag), marks, "".join("; " + p for p in problems + notes))
    return len(problems), summary


def read_lines(path, encoding):
    with open(path, encoding=encoding, errors="replace") as f:
        return f.read().splitlines()


def judge_folder(folder, markers, size, reports):
    """judge() on the run's files: the plug-in's log and trace, and the stand-in's output (out.txt)."""
    log = read_lines(folder + "/orvane-raw-mouse-fix.log", "utf-8")
    trace = read_lines(folder + "/orvane-trace.csv", "ascii")
    with open(folder + "/out.txt", encoding="utf-8", errors="replace") as f:
        out = f.read()
    return judge(log, trace, out, markers, size, reports)


def main(argv):
    count, summary = judge_folder(argv[0], int(argv[1]), argv[2], int(argv[3]))
    print("%d|%s" % (count, summary))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
