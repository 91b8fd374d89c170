#!/usr/bin/python3
"""Writes the rviz configurations of the drive view: config/drive.rviz and
config/drive_rectangle.rviz (the same with each radar's configured-polygon
and scaled-polygon markers off: in rectangle mode the gates publish them
empty, and rviz marks an empty line strip as an error).

Both files are kept in the repository; run this after changing it:
  radar_demo/scripts/make_rviz_configs.py
A test compares the kept files with what this writes.
"""
import os
import sys

import yaml

RADARS = range(6)
# The simulator's target classes run from 1 to 6: rainbow colours over them.
CLASS_RANGE = (0.0, 7.0)
# Pixels per metre of the view from above.
VIEW_SCALE = 5.2
GATE_FRAMES = ["pcl_%d" % n for n in RADARS] + ["check_area", "ori_area", "enlarge_area"]


def cloud(name, topic, size, enabled=True, **colour):
    display = {
        "Class": "rviz/PointCloud2",
        "Enabled": enabled,
        "Name": name,
        "Topic": topic,
        "Queue Size": 10,
        "Style": "Flat Squares",
        "Size (m)": size,
        "Alpha": 1,
        "Decay Time": 0,
        "Position Transformer": "XYZ",
        "Selectable": True,
        "Unreliable": False,
        "Use Fixed Frame": True,
        "Value": enabled,
    }
    display.update(colour)
    return display


def marker(name, topic, enabled):
    return {
        "Class": "rviz/Marker",
        "Enabled": enabled,
        "Marker Topic": topic,
        "Name": name,
        "Namespaces": {},
        "Queue Size": 100,
        "Value": enabled,
    }


def radar_group(n, rectangle):
    return {
        "Class": "rviz/Group",
        "Enabled": True,
        "Name": "Radar %d" % n,
        "Value": True,
        "Displays": [
            cloud("Raw targets %d (colour: class)" % n, "/radar_targets_%d" % n, 0.6,
                  **{"Color Transformer": "Intensity", "Channel Name": "target_class",
                     "Autocompute Intensity Bounds": False,
                     "Min Intensity": CLASS_RANGE[0], "Max Intensity": CLASS_RANGE[1],
                     "Use rainbow": True, "Invert Rainbow": False}),
            cloud("Kept targets %d" % n, "/pcl_%d" % n, 1.0,
                  **{"Color Transformer": "FlatColor", "Color": "255; 0; 255"}),
            marker("Check area %d" % n, "/check_area_%d" % n, True),
            marker("Configured polygon %d" % n, "/ori_area_%d" % n, not rectangle),
            marker("Scaled polygon %d" % n, "/enlarge_area_%d" % n, not rectangle),
        ],
    }


def config(rectangle):
    displays = [
        {"Class": "rviz/Grid", "Enabled": True, "Name": "Grid (5 m)", "Cell Size": 5,
         "Plane Cell Count": 24, "Color": "160; 160; 164", "Alpha": 0.5, "Line Style": {"Value": "Lines"},
         "Normal Cell Count": 0, "Offset": {"X": 40, "Y": 0, "Z": 0}, "Plane": "XY",
         "Reference Frame": "<Fixed Frame>", "Value": True},
        # The radars' frames; the gates' frames are base_link itself, not drawn.
        {"Class": "rviz/TF", "Enabled": True, "Name": "TF", "Frame Timeout": 15, "Marker Scale": 3,
         "Frames": dict([("All Enabled", True)] + [(f, {"Value": False}) for f in GATE_FRAMES]),
         "Show Arrows": False, "Show Axes": True, "Show Names": True, "Update Interval": 0, "Value": True},
    ]
    displays += [radar_group(n, rectangle) for n in RADARS]
    # radar_board's board_markers: vehicle outline, fields of view, the check
    # areas in the colour of each radar's state, the legend.
    displays.append({"Class": "rviz/MarkerArray", "Enabled": True, "Marker Topic": "/board_markers",
                     "Name": "Board (vehicle, fields of view, check areas by state, legend)",
                     "Namespaces": {}, "Queue Size": 100, "Value": True})
    return {
        "Panels": [
            {"Class": "rviz/Displays", "Help Height": 0, "Name": "Displays",
             "Property Tree Widget": {"Expanded": ["/Global Options1"], "Splitter Ratio": 0.6},
             "Tree Height": 300},
            {"Class": "radar_board/Radar Check", "Name": "Radar Check", "Radars": "0,1,2,3,4,5"},
            {"Class": "pinned_frames_plugin/PinnedFrames", "Name": "Pinned Frames"},
        ],
        "Visualization Manager": {
            "Class": "",
            "Displays": displays,
            "Enabled": True,
            "Global Options": {"Background Color": "48; 48; 48", "Default Light": True,
                               "Fixed Frame": "base_link", "Frame Rate": 30},
            "Name": "root",
            "Tools": [{"Class": "rviz/Interact", "Hide Inactive Objects": True}, {"Class": "rviz/MoveCamera"},
                      {"Class": "rviz/Select"}, {"Class": "rviz/FocusCamera"}, {"Class": "rviz/Measure"}],
            "Value": True,
            "Views": {
                # From above, following the vehicle (the fixed frame), ahead
                # up: from 45 m behind to 85 m ahead, so that the check area
                # is in view from the start of the approach (80 m out).
                "Current": {"Class": "rviz/TopDownOrtho", "Name": "Current View", "Angle": -1.5708,
                            "Scale": VIEW_SCALE, "X": 22, "Y": 0, "Near Clip Distance": 0.01,
                            "Target Frame": "<Fixed Frame>", "Value": "TopDownOrtho (rviz)"},
                "Saved": None,
            },
        },
        # Fits a 1280 x 800 screen.
        "Window Geometry": {"Displays": {"collapsed": False}, "Radar Check": {"collapsed": False},
                            "Pinned Frames": {"collapsed": False},
                            "Height": 760, "Width": 1270, "X": 0, "Y": 0,
                            "Hide Left Dock": False, "Hide Right Dock": True},
    }


def text(rectangle):
    mode = "rectangle mode: the two polygon markers are off" if rectangle else "polygon mode"
    head = ("# The rviz view of a drive (%s), written by radar_demo/scripts/make_rviz_configs.py:\n"
            "# edit that script, not this file.\n" % mode)
    return head + yaml.safe_dump(config(rectangle), sort_keys=False, default_flow_style=False)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "config")
    check = sys.argv[1:] == ["--check"]
    stale = []
    for name, rectangle in (("drive.rviz", False), ("drive_rectangle.rviz", True)):
        path = os.path.join(folder, name)
        if check:
            with open(path) as f:
                if f.read() != text(rectangle):
                    stale.append(name)
        else:
            with open(path, "w") as f:
                f.write(text(rectangle))
    if stale:
        print("out of date (run %s): %s" % (sys.argv[0], ", ".join(stale)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
