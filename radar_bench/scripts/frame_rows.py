#!/usr/bin/env python3
"""Turns frame_bench's JSON output (Google Benchmark) into benchmark table rows:
the frame handler's cost per target for each frame size and area kind, its
growth from 100 to 10,000 targets, the window's cost per frame, and each
stage of the live path per 1,000-target frame with its heap allocations."""
import json
import sys

# The stages of the live path, in its order, and their rows' names.
STAGES = {
    "deserialiseFrame": "deserialising the frame (roscpp's callback thread, before the gate)",
    "deserialiseChassis": "deserialising a chassis sample (roscpp's callback thread, before the gate)",
    "pairing": "the gate's pairing, per frame and sample",
    "coreProcessing": "the core's processing (mounting, area, kept targets, window)",
    "cloudMessage": "the cloud message, filled and serialised (while someone subscribes)",
    "areaMarkers": "the three area markers, filled and serialised (while someone subscribes)",
    "printedLine": "the verdict line",
    "verdictMessage": "the Verdict message, filled and serialised",
}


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
        if kind in STAGES:
            steps[kind] = (run["cpu_time"] * unit / 1e3, run["allocations"])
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
    for kind, label in STAGES.items():
        if kind in steps:
            print("| live path per 1000-target frame: %s | %.2f us | in-process, Google Benchmark; "
                  "%.3g heap allocations a frame |" % ((label,) + steps[kind]))
    for length in sorted(window):
        print("| window of %d frames | %.1f ns/frame | in-process, Google Benchmark |" % (length, window[length]))


if __name__ == "__main__":
    main()
