#!/usr/bin/env python3
"""Turns frame_bench's JSON output (Google Benchmark) into benchmark table rows:
the frame handler's cost per target for each frame size and area kind, its
growth from 100 to 10,000 targets, the window's cost per frame, and the other
steps of the live path per 1,000-target frame."""
import json
import sys


def main():
    with open(sys.argv[1]) as f:
        runs = json.load(f)["benchmarks"]
    per_target = {}
    window = {}
    steps = {}
    for run in runs:
        name = run["name"]
        kind, _, arg = name.partition("/")
        unit = {"ns": 1.0, "us": 1e3, "ms": 1e6}[run["time_unit"]]
        if kind in ("deserialiseFrame", "pairing", "verdictAndMarkers"):
            steps[kind] = run["cpu_time"] * unit / 1e3
        elif kind in ("rectangleFrame", "polygonFrame"):
            per_target[(kind, int(arg))] = run["ns_per_target"] * 1e9
        elif kind == "window":
            window[int(arg)] = run["cpu_time"] * unit
    for kind, label in (("rectangleFrame", "rectangle"), ("polygonFrame", "polygon")):
        sizes = sorted(n for k, n in per_target if k == kind)
        for n in sizes:
            print("| frame handler + cloud, %s, %d targets | %.1f ns/target | in-process, Google Benchmark |"
                  % (label, n, per_target[(kind, n)]))
        if (kind, 100) in per_target and (kind, 10000) in per_target:
            growth = per_target[(kind, 10000)] / per_target[(kind, 100)]
            print("| per-target cost growth 100 -> 10,000 targets, %s | %.2fx | target <= 2x |" % (label, growth))
    labels = (("deserialiseFrame", "deserialising the frame (roscpp's callback thread, before the gate)"),
              ("pairing", "the gate's pairing, per frame and sample"),
              ("verdictAndMarkers", "the verdict line and the three area markers"))
    for kind, label in labels:
        if kind in steps:
            print("| live path per 1000-target frame: %s | %.2f us | in-process, Google Benchmark |"
                  % (label, steps[kind]))
    for length in sorted(window):
        print("| window of %d frames | %.1f ns/frame | in-process, Google Benchmark |" % (length, window[length]))


if __name__ == "__main__":
    main()
