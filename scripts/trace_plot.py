#!/usr/bin/python3
"""Draws an orvane-trace.csv (the plug-in's developer trace) to a PNG: one panel per record kind,
values over time, markers and dropped-record gaps as vertical lines.

The column names come from the file's own header ("# ... Columns: t_ms,kind,a,b,f0..f7" and one
"# kind N title: a=... f0=..." line per kind), so a kind is drawn with the words the plug-in gave it.
A kind the header does not describe (aim records, kind 5) is drawn with the field names f0..f7.
A line cut short at the end of the file (the game ended during a write) is skipped and reported.
"""
import argparse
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


def draw(trace, out_path, units_per_count):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    kinds = sorted(trace.records)
    panels = max(1, len(kinds))
    fig, axes = plt.subplots(panels, 1, figsize=(11, 2.8 * panels), sharex=True, squeeze=False)
    axes = [a[0] for a in axes]
    for ax, kind in zip(axes, kinds):
        records = trace.records[kind]
        title = trace.kinds.get(kind, (f"kind {kind} (no header description)", {}))[0]
        ax.set_title(f"kind {kind}: {title} ({len(records)} records)", fontsize=10, loc="left")
        t = [r["t_ms"] / 1000.0 for r in records]
        if kind == 1:
            draw_axis_events(ax, trace, records)
        elif kind == 2:
            draw_yaw(ax, trace, records, t, units_per_count)
        elif kind == 3:
            draw_curve(ax, trace, records, t)
        elif kind == 5:
            draw_aim(ax, records)
        else:
            drawn = False
            for name in [c for c in trace.columns if c.startswith("f")]:
                values = [r[name] for r in records]
                if any(values):
                    ax.plot(t, values, ".", ms=2, label=label_of(trace, kind, name))
                    drawn = True
            if not drawn:
                ax.text(0.5, 0.5, "every value is 0", transform=ax.transAxes, ha="center", color="gray")
        ax.grid(alpha=0.3)
        if ax.get_legend_handles_labels()[0]:
            ax.legend(fontsize=7, loc="upper right")
    for ax in axes:
        for t_ms, code in trace.markers:
            ax.axvline(t_ms / 1000.0, color="purple", lw=0.8)
            ax.annotate(f"marker {code}", (t_ms / 1000.0, 1.0), xycoords=("data", "axes fraction"),
                        fontsize=7, color="purple", va="top")
        for t_ms, count in trace.drops:
            ax.axvline(t_ms / 1000.0, color="red", lw=0.8, ls="--")
            ax.annotate(f"{count} dropped", (t_ms / 1000.0, 0.0), xycoords=("data", "axes fraction"),
                        fontsize=7, color="red", va="bottom")
    if not kinds:
        axes[0].set_title("no records in the trace", loc="left")
    axes[-1].set_xlabel("time since the trace started (s)")
    fig.tight_layout()
    fig.savefig(out_path, dpi=90)
    plt.close(fig)


def draw_axis_events(ax, trace, records):
    counts = field_of(trace, 1, ["counts"], "f3")
    delta = field_of(trace, 1, ["delta"], "f0")
    for offset, axis in ((0x11C, "aTurn"), (0x128, "aLookUp")):
        taken = [r for r in records if int(r["a"]) == offset and int(r["b"]) & 0x100]
        native = [r for r in records if int(r["a"]) == offset and not int(r["b"]) & 0x100]
        if taken:
            ax.plot([r["t_ms"] / 1000.0 for r in taken], [r[counts] for r in taken], ".", ms=2,
                    label=f"{axis}: counts taken by the fix")
        if native:
            ax.plot([r["t_ms"] / 1000.0 for r in native], [r[delta] for r in native], "x", ms=3,
                    label=f"{axis}: left native (axis delta)")


def draw_yaw(ax, trace, records, t, units_per_count):
    added = field_of(trace, 2, ["yaw units added"], "f5")
    counts = field_of(trace, 2, ["x counts"], "f6")
    ax.plot(t, [r[added] for r in records], ".", ms=2, label="yaw units added")
    ax.plot(t, [r[counts] for r in records], ".", ms=2, label="mouse X counts")
    # What the counts asked for minus what was added: the fraction carried to the next frame.
    asked = done = 0.0
    remainder = []
    for r in records:
        asked += r[counts] * units_per_count
        done += r[added]
        remainder.append(asked - done)
    twin = ax.twinx()
    twin.plot(t, remainder, "-", lw=0.5, alpha=0.5, color="black", label=f"remainder (counts x {units_per_count:.4g} - added)")
    twin.set_ylabel("remainder (units)", fontsize=8)
    twin.legend(fontsize=7, loc="lower right")


def draw_curve(ax, trace, records, t):
    pos_in = field_of(trace, 3, ["posin"], "f1")
    pos_out = field_of(trace, 3, ["posout"], "f3")
    added = field_of(trace, 3, ["mouse curve added"], "f5")
    counts = field_of(trace, 3, ["y counts"], "f6")
    ax.plot(t, [r[pos_in] + r[added] for r in records], "-", lw=1.5, color="lightgray",
            label="position asked: posIn + mouse curve added")
    ax.plot(t, [r[pos_out] for r in records], ".", ms=2, label="position reached (posOut)")
    ax.set_ylabel("curve position", fontsize=8)
    twin = ax.twinx()
    twin.plot(t, [r[counts] for r in records], ".", ms=2, color="tab:green", label="mouse Y counts")
    twin.set_ylabel("counts", fontsize=8)
    twin.legend(fontsize=7, loc="lower right")


def draw_aim(ax, records):
    runs = [r for r in records if int(r["a"]) & 0x1]
    left = [r for r in records if int(r["a"]) & 0x4]
    if runs:
        t = [r["t_ms"] / 1000.0 for r in runs]
        ax.plot(t, [r["f1"] for r in runs], ".", ms=2, label="dX counts")
        ax.plot(t, [r["f2"] for r in runs], ".", ms=2, label="dY counts")
        ax.plot(t, [r["f5"] - r["f4"] for r in runs], ".", ms=2, label="yaw input change")
        ax.plot(t, [r["f7"] - r["f6"] for r in runs], ".", ms=2, label="pitch change")
    if left:
        ax.plot([r["t_ms"] / 1000.0 for r in left], [0.0] * len(left), "|", ms=8, label="left alone (takedown)")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Draw an orvane-trace.csv to a PNG.")
    parser.add_argument("trace", help="orvane-trace.csv")
    parser.add_argument("-o", "--out", help="PNG to write (default: next to the trace, .png)")
    parser.add_argument("--units-per-count", type=float, default=UNITS_PER_COUNT,
                        help="rotation units per X count, Global x X x slider x 30.7655 (for the remainder)")
    args = parser.parse_args(argv)
    try:
        trace = read_trace(args.trace)
    except OSError as error:
        print(f"trace plot: {error}", file=sys.stderr)
        return 2
    out = args.out or os.path.splitext(args.trace)[0] + ".png"
    draw(trace, out, args.units_per_count)
    total = sum(len(r) for r in trace.records.values())
    kinds = ", ".join(f"kind {k}: {len(v)}" for k, v in sorted(trace.records.items()))
    print(f"trace: {total} records ({kinds}), {len(trace.markers)} markers, "
          f"{sum(c for _, c in trace.drops)} dropped")
    for line_number, text in trace.bad_lines:
        why = " (cut short: the file ends inside it)" if trace.cut_tail and line_number == trace.line_count else ""
        print(f"trace: skipped line {line_number}{why}: {text[:60]!r}")
    print(f"plot: {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
