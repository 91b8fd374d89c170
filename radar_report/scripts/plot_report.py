#!/usr/bin/env python3
"""Draws drive_report's report.png: one panel per radar with the targets kept
per frame and the pass/fail band of the verdicts against the distance of the
check area ahead of the vehicle (m).

    plot_report.py --title TITLE --out report.png --panel LABEL verdicts_0.csv [--panel ...]
"""
import argparse
import csv
import sys
import textwrap

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)
from matplotlib.patches import Patch  # noqa: E402
from matplotlib.ticker import MaxNLocator  # noqa: E402

PASS_COLOUR = "#3a9d4a"
FAIL_COLOUR = "#d9534f"


def read_verdicts(path):
    """Rows of a verdicts_<n>.csv as (area_x, kept, passed)."""
    with open(path, newline="") as f:
        return [(float(r["area_x"]), int(r["kept"]), r["pass"] == "1") for r in csv.DictReader(f)]


def band_edges(xs):
    """Edges halfway between neighbouring distances, so each frame owns a strip."""
    if len(xs) == 1:
        return [xs[0] - 0.5, xs[0] + 0.5]
    mids = [(a + b) / 2 for a, b in zip(xs, xs[1:])]
    return [2 * xs[0] - mids[0]] + mids + [2 * xs[-1] - mids[-1]]


def draw_panel(ax, label, rows):
    ax.set_title(label, loc="left", fontsize=10)
    ax.set_ylabel("kept targets")
    ax.grid(True, alpha=0.3)
    ax.yaxis.set_major_locator(MaxNLocator(integer=True))
    if not rows:
        ax.text(0.5, 0.5, "no verdicts", transform=ax.transAxes, ha="center", va="center")
        return
    xs = [r[0] for r in rows]
    kept = [r[1] for r in rows]
    top = max(max(kept), 1) * 1.15
    edges = band_edges(xs)
    # One span per run of equal verdicts.
    start = 0
    for i in range(1, len(rows) + 1):
        if i < len(rows) and rows[i][2] == rows[start][2]:
            continue
        colour = PASS_COLOUR if rows[start][2] else FAIL_COLOUR
        ax.axvspan(edges[start], edges[i], color=colour, alpha=0.12, lw=0)
        ax.axvspan(edges[start], edges[i], ymin=0, ymax=0.06, color=colour, lw=0)
        start = i
    ax.plot(xs, kept, ".-", color="#1f4e8c", lw=0.8, ms=3)
    ax.set_ylim(-0.07 * top, top)
    # The drive reads left to right: the area comes closer, then falls behind.
    ax.set_xlim(max(edges), min(edges))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--title", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--panel", nargs=2, action="append", metavar=("LABEL", "CSV"), required=True)
    args = parser.parse_args(argv)

    panels = [(label, read_verdicts(path)) for label, path in args.panel]
    fig, axes = plt.subplots(len(panels), 1, figsize=(9, 1.2 + 2.1 * len(panels)), squeeze=False,
                             constrained_layout=True)
    for ax, (label, rows) in zip(axes[:, 0], panels):
        draw_panel(ax, label, rows)
    axes[-1, 0].set_xlabel("check area ahead of the vehicle (m)")
    axes[0, 0].legend(handles=[Patch(color=PASS_COLOUR, label="pass"), Patch(color=FAIL_COLOUR, label="fail")],
                      loc="lower right", bbox_to_anchor=(1, 1), ncol=2, fontsize=9, frameon=False)
    # The bag's name, then the changed parameters wrapped to the figure's width.
    name, _, changed = args.title.partition("\n")
    title = "\n".join([name] + textwrap.wrap(changed, 95))
    fig.suptitle(title, x=0.02, ha="left", fontsize=10)
    fig.savefig(args.out, dpi=100)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
