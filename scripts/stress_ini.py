#!/usr/bin/env python3
"""Writes COUNT hostile INI files for the stress harness: every key of the plug-in with values a user,
an editor or a broken disk could leave (numbers out of range, NaN, huge exponents, keys as names and
numbers, UTF-8 with and without BOM, UTF-16, Latin-1, 10,000-character lines, binary junk, truncated
files), plus a folder where an INI would be. Deterministic for a given seed."""
import argparse
import os
import random

KEYS = {
    "Log": ["Enable"],
    "Probe": ["MonitorSeconds", "ModuleListAtSeconds"],
    "Fix": ["Enabled", "Hotkeys", "Diagnostics", "DirectCamera", "RawPitch", "WallStop", "RawAim"],
    "AutoCamera": ["FollowBehind", "TiltWhileMoving", "AvoidWalls", "CombatFraming", "ScriptedViews"],
    "Sensitivity": ["Global", "X", "Y", "AimX", "AimY", "AimZoomed", "UseGameSlider", "ZoomMatch"],
    "Hotkeys": ["ToggleFix", "ReloadIni", "GlobalDown", "GlobalUp"],
    "Dev": ["ObjectDump", "ObjectDumpAtSeconds", "Trace", "ObjectDumpKey", "MarkerKey"],
}
VALUES = ["", "0", "1", "-1", "2", "100", "100.5", "0.01", "0.0099", "1e308", "-1e308", "1e-320", "nan", "NaN",
          "inf", "-inf", "infinity", "0x10", "0x7FFFFFFF", "4294967295", "4294967296", "-2147483648",
          "99999999999999999999", "F1", "f12", "F24", "F25", "F0", "F", "none", "NONE", "0x00", "300", "255",
          "256", "0377", "0x", "abc", "1.5abc", "  7  ", "\"2\"", "'3'", "1,5", "1;comment", "=", "==1", "\t9",
          "\u00e9\u00e8", "\u2603", "\U0001F600", "x" * 10000, "9" * 500, "1e" + "9" * 50]


def ini_text(rng):
    lines = []
    for section in rng.sample(list(KEYS), rng.randint(1, len(KEYS))):
        header = rng.choice(["[%s]", "[ %s ]", "[%s", "%s]", "[%s]]"]) % rng.choice([section, section.upper()])
        lines.append(header)
        for key in rng.sample(KEYS[section], rng.randint(1, len(KEYS[section]))):
            lines.append(rng.choice(["%s=%s", "%s = %s", "%s=%s=%s", " %s=%s"]).replace("%s=%s=%s", "%s=%s=x")
                         % (rng.choice([key, key.lower()]), rng.choice(VALUES)))
    if rng.random() < 0.1:
        lines.insert(rng.randint(0, len(lines)), "k" * 10000 + "=1")
    return rng.choice(["\r\n", "\n", "\r"]).join(lines)


def encode(rng, text):
    kind = rng.randrange(7)
    if kind == 0:
        return text.encode("utf-8")
    if kind == 1:
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    if kind == 2:
        return b"\xff\xfe" + text.encode("utf-16-le")
    if kind == 3:
        return text.encode("latin-1", "replace")
    if kind == 4:
        data = text.encode("utf-8")
        return data[: rng.randint(0, len(data))]  # cut short by a crash or a full disk
    if kind == 5:
        return bytes(rng.randrange(256) for _ in range(rng.randint(1, 4000)))
    data = bytearray(text.encode("utf-8"))
    for _ in range(rng.randint(1, 20)):
        if data:
            data[rng.randrange(len(data))] = rng.randrange(256)
    return bytes(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=16)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.folder, exist_ok=True)
    for i in range(args.count - 1):
        with open(os.path.join(args.folder, "fuzz-%05d.ini" % i), "wb") as out:
            out.write(encode(rng, ini_text(rng)))
    os.makedirs(os.path.join(args.folder, "a-folder.ini"), exist_ok=True)


if __name__ == "__main__":
    main()
