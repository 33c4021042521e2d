#!/usr/bin/python3
"""Draws an orvane-trace.csv (the plug-in's developer trace) to a PNG: one panel per record kind,
values over time, markers and dropped-record gaps as vertical lines.

The column names come from the file's own header ("# ... Columns: t_ms,kind,a,b,f0..f7" and one
"# kind N title: a=... f0=..." line per kind), so a kind is drawn with the words the plug-in gave it.
The aim records (kind 5), which the header does not describe, are drawn as "aiming". Each panel holds
values of one unit (a second axis, when there is one, has its own); panels whose values are all 0 are
left out and named in one line. The time axis covers the records' own range.
A line cut short at the end of the file (the game ended during a write) is skipped and reported.
"""
import argparse
import bisect
import os
import re
import sys

UNITS_PER_COUNT = 30.765511111111113
FIELD = re.compile(r"(?:^|\s)(a|b|f[0-7])=(.*?)(?=\s+(?:a|b|f[0-7])=|$)")


class Trace:
    def __init__(self):
        self.columns = ["t_ms", "kind", "a", "b"] + [f"f{i}" for i in range(8)]
        self.kinds = {}        # kind -> (title, {field: description})
        self.records = {}      # kind -> list of dicts
        self.markers = []      # (t_ms, code)
        self.drops = []        # (t_ms of the next record, count)
        self.bad_lines = []    # (line number, text)


def expand_columns(text):
    out = []
    for part in text.split(","):
        m = re.fullmatch(r"([a-z]+)(\d+)\.\.([a-z]+)?(\d+)", part.strip())
        if m:
            out += [f"{m.group(1)}{i}" for i in range(int(m.group(2)), int(m.group(4)) + 1)]
        elif part.strip():
            out.append(part.strip())
    return out


def parse_header(trace, line):
    body = line.lstrip("#").strip()
    if "Columns:" in body:
        trace.columns = expand_columns(body.split("Columns:", 1)[1])
        return
    m = re.match(r"kind (\d+) ([^:]+):(.*)$", body)
    if m:
        fields = {name: desc.strip() for name, desc in FIELD.findall(m.group(3))}
        trace.kinds[int(m.group(1))] = (m.group(2).strip(), fields)


def number(text):
    text = text.strip()
    return int(text, 16) if text.lower().startswith("0x") else float(text)


def read_trace(path):
    trace = Trace()
    pending_drop = 0
    with open(path, newline="") as f:
        lines = f.read().split("\n")
    cut_tail = lines and lines[-1] != ""          # the file does not end with a line end
    for number_, raw in enumerate(lines, 1):
        line = raw.rstrip("\r")
        if not line:
            continue
        if line.startswith("#dropped"):
            m = re.match(r"#dropped (\d+) records", line)
            if m:
                pending_drop += int(m.group(1))
            else:
                trace.bad_lines.append((number_, line))
            continue
        if line.startswith("#"):
            parse_header(trace, line)
            continue
        cells = line.split(",")
        try:
            if len(cells) != len(trace.columns):
                raise ValueError("wrong number of fields")
            record = {name: number(cell) for name, cell in zip(trace.columns, cells)}
        except ValueError:
            trace.bad_lines.append((number_, line))
            continue
        if pending_drop:
            trace.drops.append((record["t_ms"], pending_drop))
            pending_drop = 0
        kind = int(record["kind"])
        if kind == 9:
            trace.markers.append((record["t_ms"], int(record["a"])))
        else:
            trace.records.setdefault(kind, []).append(record)
    if pending_drop:
        last = max((r["t_ms"] for rs in trace.records.values() for r in rs), default=0.0)
        trace.drops.append((last, pending_drop))
    trace.cut_tail = cut_tail
    trace.line_count = len(lines)
    return trace


def field_of(trace, kind, words, fallback):
    """The field of a kind whose header description holds all of the words, else the fallback."""
    _, fields = trace.kinds.get(kind, ("", {}))
    for name, desc in fields.items():
        if all(w in desc.lower() for w in words):
            return name
    return fallback


def label_of(trace, kind, name):
    _, fields = trace.kinds.get(kind, ("", {}))
    return fields.get(name, name)


AIM_KIND = 5
KIND_TITLES = {AIM_KIND: "aiming"}   # kinds the file's header does not describe


class Panel:
    """One plot panel: series that share one unit, and optionally a second axis with its own unit."""
    def __init__(self, title, unit, series, twin_unit=None, twin_series=()):
        self.title, self.unit, self.series = title, unit, series          # series: (t, values, style, label)
        self.twin_unit, self.twin_series = twin_unit, list(twin_series)

    def all_zero(self):
        return not any(v for _, values, _, _ in self.series + self.twin_series for v in values)


def kind_title(trace, kind):
    return trace.kinds.get(kind, (KIND_TITLES.get(kind, f"kind {kind}"), {}))[0]


X_AXES = {
    "time": "time since the trace started (s)",
    "updates": "camera updates so far (GetTweakYaw calls and aim computations in the trace)",
}


def x_axis(trace, axis):
    """Where a time in milliseconds lies on the chosen x axis: seconds, or the number of camera updates
    recorded up to that time, which runs with the game's frames whatever the pauses between them."""
    if axis == "time":
        return lambda t_ms: t_ms / 1000.0
    updates = sorted(r["t_ms"] for kind in (2, AIM_KIND) for r in trace.records.get(kind, [])
                     if kind == 2 or int(r["a"]) & 0x1)
    return lambda t_ms: float(bisect.bisect_right(updates, t_ms))


def panels_of(trace, units_per_count, axis="time"):
    """The panels of every record kind, in kind order: (panels to draw, one text per kind naming the
    values left out because every one of them is 0)."""
    to_x = x_axis(trace, axis)
    place = lambda records: [to_x(r["t_ms"]) for r in records]
    panels, left_out = [], []
    for kind in sorted(trace.records):
        records = trace.records[kind]
        head = f"kind {kind}: {kind_title(trace, kind)}"
        maker = {1: axis_event_panels, 2: yaw_panels, 3: curve_panels, AIM_KIND: aim_panels}.get(kind, plain_panels)
        zero = []
        for title, panel in maker(trace, kind, records, units_per_count, place):
            panel.title = f"{head} ({len(records)} records): {title}"
            if panel.all_zero():
                zero.append(title)
            else:
                panels.append(panel)
        if zero:
            left_out.append(f"{head}: {', '.join(zero)}")
    return panels, left_out


def axis_event_panels(trace, kind, records, units_per_count, place):
    counts = field_of(trace, 1, ["counts"], "f3")
    delta = field_of(trace, 1, ["delta"], "f0")
    taken, native = [], []
    for offset, axis in ((0x11C, "aTurn"), (0x128, "aLookUp")):
        mine = [r for r in records if int(r["a"]) == offset and int(r["b"]) & 0x100]
        left = [r for r in records if int(r["a"]) == offset and not int(r["b"]) & 0x100]
        taken.append((place(mine), [r[counts] for r in mine], ".", f"{axis}: counts taken by the fix"))
        native.append((place(left), [r[delta] for r in left], "x", f"{axis}: left to the game"))
    return [("mouse counts the fix took", Panel("", "counts", taken)),
            ("axis deltas left to the game", Panel("", "axis delta", native))]


def yaw_panels(trace, kind, records, units_per_count, place):
    added = field_of(trace, 2, ["yaw units added"], "f5")
    counts = field_of(trace, 2, ["x counts"], "f6")
    t = place(records)
    # What the counts asked for minus what was added: the fraction carried to the next frame.
    asked = done = 0.0
    remainder = []
    for r in records:
        asked += r[counts] * units_per_count
        done += r[added]
        remainder.append(asked - done)
    return [("yaw added for the mouse", Panel("", "rotation units", [(t, [r[added] for r in records], ".", "yaw units added")],
                                              "carried fraction (rotation units)",
                                              [(t, remainder, "-", f"carried: counts x {units_per_count:.4g} - added")])),
            ("mouse X counts", Panel("", "counts", [(t, [r[counts] for r in records], ".", "mouse X counts")]))]


def curve_panels(trace, kind, records, units_per_count, place):
    pos_in = field_of(trace, 3, ["posin"], "f1")
    pos_out = field_of(trace, 3, ["posout"], "f3")
    added = field_of(trace, 3, ["mouse curve added"], "f5")
    counts = field_of(trace, 3, ["y counts"], "f6")
    t = place(records)
    return [("curve position", Panel("", "curve position (0 to 1)", [
                (t, [r[pos_in] + r[added] for r in records], "-", "asked: posIn + mouse curve added"),
                (t, [r[pos_out] for r in records], ".", "reached: posOut")])),
            ("mouse Y counts", Panel("", "counts", [(t, [r[counts] for r in records], ".", "mouse Y counts")]))]


def aim_panels(trace, kind, records, units_per_count, place):
    runs = [r for r in records if int(r["a"]) & 0x1]
    left = [r for r in records if int(r["a"]) & 0x4]
    t = place(runs)
    counts = [(t, [r["f1"] for r in runs], ".", "X counts"), (t, [r["f2"] for r in runs], ".", "Y counts")]
    if left:
        counts.append((place(left), [0.0] * len(left), "|", "left alone (takedown)"))
    return [("mouse counts", Panel("", "counts", counts)),
            ("yaw input change", Panel("", "aimer yaw input", [(t, [r["f5"] - r["f4"] for r in runs], ".", "yaw input after - before")])),
            ("pitch change", Panel("", "aimer pitch value", [(t, [r["f7"] - r["f6"] for r in runs], ".", "pitch value after - before")]))]


def plain_panels(trace, kind, records, units_per_count, place):
    """A kind without a drawing of its own: one panel per field, whose unit the header does not give."""
    t = place(records)
    described = trace.kinds.get(kind, ("", {}))[1]
    names = [n for n in trace.columns if n.startswith("f") and (not described or n in described)]
    return [(label_of(trace, kind, name), Panel("", f"{label_of(trace, kind, name)} (as recorded)",
                                                [(t, [r[name] for r in records], ".", label_of(trace, kind, name))]))
            for name in names]


def record_range(trace, axis="time"):
    to_x = x_axis(trace, axis)
    places = [to_x(r["t_ms"]) for rs in trace.records.values() for r in rs]
    return (min(places), max(places)) if places else None


def draw(trace, out_path, units_per_count, axis="time"):
    """Writes the PNG; returns the titles of the panels left out because every value in them is 0."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    panels, left_out = panels_of(trace, units_per_count, axis)
    to_x = x_axis(trace, axis)
    fig, axes = plt.subplots(max(1, len(panels)), 1, figsize=(11, 2.4 * max(1, len(panels)) + 0.6), sharex=True,
                             squeeze=False)
    axes = [a[0] for a in axes]
    for ax, panel in zip(axes, panels):
        ax.set_title(panel.title, fontsize=9, loc="left")
        for t, values, style, label in panel.series:
            if values:
                ax.plot(t, values, style, ms=2 if style == "." else 4, label=label)
        ax.set_ylabel(panel.unit, fontsize=8)
        handles = ax.get_legend_handles_labels()
        if panel.twin_series:
            twin = ax.twinx()
            for t, values, style, label in panel.twin_series:
                twin.plot(t, values, style, lw=0.5, alpha=0.6, color="black", label=label)
            twin.set_ylabel(panel.twin_unit, fontsize=8)
            extra = twin.get_legend_handles_labels()
            handles = (handles[0] + extra[0], handles[1] + extra[1])
        ax.grid(alpha=0.3)
        # Beside the panel, never over its data.
        ax.legend(*handles, fontsize=7, loc="upper left", bbox_to_anchor=(1.06 if panel.twin_series else 1.01, 1.0),
                  frameon=False)
    span = record_range(trace, axis)
    for ax in axes:
        for t_ms, code in trace.markers:
            ax.axvline(to_x(t_ms), color="purple", lw=0.8)
            ax.annotate(f"marker {code}", (to_x(t_ms), 1.0), xycoords=("data", "axes fraction"),
                        fontsize=7, color="purple", va="top")
        for t_ms, count in trace.drops:
            ax.axvline(to_x(t_ms), color="red", lw=0.8, ls="--")
            ax.annotate(f"{count} dropped", (to_x(t_ms), 0.0), xycoords=("data", "axes fraction"),
                        fontsize=7, color="red", va="bottom")
        if span:
            margin = (span[1] - span[0]) * 0.01 or 0.01
            ax.set_xlim(span[0] - margin, span[1] + margin)
    if not panels:
        axes[0].set_title("no records with a value other than 0 in the trace", loc="left")
    axes[-1].set_xlabel(X_AXES[axis])
    if left_out:
        fig.text(0.01, 0.002, "left out, every value 0: " + "; ".join(left_out), fontsize=7, va="bottom", wrap=True)
    fig.tight_layout(rect=(0, 0.02 if left_out else 0, 1, 1))
    fig.savefig(out_path, dpi=90, bbox_inches="tight")
    plt.close(fig)
    return left_out


def main(argv=None):
    parser = argparse.ArgumentParser(description="Draw an orvane-trace.csv to a PNG.")
    parser.add_argument("trace", help="orvane-trace.csv")
    parser.add_argument("-o", "--out", help="PNG to write (default: next to the trace, .png)")
    parser.add_argument("--units-per-count", type=float, default=UNITS_PER_COUNT,
                        help="rotation units per X count, Global x X x slider x 30.7655 (for the remainder)")
    parser.add_argument("--x", choices=sorted(X_AXES), default="time",
                        help="x axis: time, or camera updates, which run with the game's frames (default time)")
    args = parser.parse_args(argv)
    try:
        trace = read_trace(args.trace)
    except OSError as error:
        print(f"trace plot: {error}", file=sys.stderr)
        return 2
    out = args.out or os.path.splitext(args.trace)[0] + ".png"
    left_out = draw(trace, out, args.units_per_count, args.x)
    total = sum(len(r) for r in trace.records.values())
    kinds = ", ".join(f"kind {k}: {len(v)}" for k, v in sorted(trace.records.items()))
    print(f"trace: {total} records ({kinds}), {len(trace.markers)} markers, "
          f"{sum(c for _, c in trace.drops)} dropped")
    if left_out:
        print(f"trace: left out, every value 0: {'; '.join(left_out)}")
    span = record_range(trace)
    outside = [code for t_ms, code in trace.markers if span and not span[0] <= t_ms / 1000.0 <= span[1]]
    if outside:
        print(f"trace: {len(outside)} marker(s) outside the records' time range, not drawn: {outside}")
    for line_number, text in trace.bad_lines:
        why = " (cut short: the file ends inside it)" if trace.cut_tail and line_number == trace.line_count else ""
        print(f"trace: skipped line {line_number}{why}: {text[:60]!r}")
    print(f"plot: {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
