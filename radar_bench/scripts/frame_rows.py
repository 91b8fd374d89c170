#!/usr/bin/env python3
"""Turns frame_bench's JSON output (Google Benchmark) into benchmark table rows:
the frame handler's cost per target for each frame size and area kind, its
growth from 100 to 10,000 targets, and the window's cost per frame."""
import json
import sys


def main():
    with open(sys.argv[1]) as f:
        runs = json.load(f)["benchmarks"]
    per_target = {}
    window = {}
    for run in runs:
        name = run["name"]
        kind, _, arg = name.partition("/")
        if kind in ("rectangleFrame", "polygonFrame"):
            per_target[(kind, int(arg))] = run["ns_per_target"] * 1e9
        elif kind == "window":
            unit = {"ns": 1.0, "us": 1e3, "ms": 1e6}[run["time_unit"]]
            window[int(arg)] = run["cpu_time"] * unit
    for kind, label in (("rectangleFrame", "rectangle"), ("polygonFrame", "polygon")):
        sizes = sorted(n for k, n in per_target if k == kind)
        for n in sizes:
            print("| frame handler + cloud, %s, %d targets | %.1f ns/target | in-process, Google Benchmark |"
                  % (label, n, per_target[(kind, n)]))
        if (kind, 100) in per_target and (kind, 10000) in per_target:
            growth = per_target[(kind, 10000)] / per_target[(kind, 100)]
            print("| per-target cost growth 100 -> 10,000 targets, %s | %.2fx | target <= 2x |" % (label, growth))
    for length in sorted(window):
        print("| window of %d frames | %.1f ns/frame | in-process, Google Benchmark |" % (length, window[length]))


if __name__ == "__main__":
    main()
