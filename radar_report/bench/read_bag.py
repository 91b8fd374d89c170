#!/usr/bin/env python3
"""The read loop of a user's own rospy script, for bench_drive_report: every
message of the bag read and deserialised with rosbag's Python API.

    read_bag.py BAG
"""
import sys

import rosbag


def main(path):
    targets = 0
    with rosbag.Bag(path) as bag:
        for _topic, msg, _stamp in bag.read_messages():
            targets += getattr(msg, "target_count", 0)
    if targets == 0:
        print("no targets read", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
