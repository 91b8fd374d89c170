#!/usr/bin/env python3
"""Every dependency that a package manifest (package.xml) of the workspace
names is installed by tools/setup.sh: its Debian package is on the set-up's
list, or one of the listed packages pulls it in (apt's dependencies, without
recommends). Keys are mapped to Debian package names with the rosdep data
when rosdep is installed, else with the table below; a key in neither fails
with its name, the manifest and what to do.

Usage: setup_installs_manifests.py WORKSPACE_SOURCE_DIR
"""
import glob
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

DEPEND_TAGS = ("depend", "build_depend", "build_export_depend", "buildtool_depend", "exec_depend",
               "test_depend", "doc_depend")

# rosdep key -> Debian 12 package, as the rosdep data for Debian bookworm (and
# Debian's own ROS packages) name them.
DEBIAN = {
    "boost": "libboost-program-options-dev",
    "catkin": "catkin",
    "class_loader": "libclass-loader-dev",
    "diagnostic_msgs": "libdiagnostic-msgs-dev",
    "diagnostic_updater": "libdiagnostic-updater-dev",
    "eigen": "libeigen3-dev",
    "genpy": "python3-genpy",
    "geometry_msgs": "libgeometry-msgs-dev",
    "libboost-program-options-dev": "libboost-program-options-dev",
    "libpcl-all-dev": "libpcl-dev",
    "libpq-dev": "libpq-dev",
    "libqt5-core": "libqt5core5a",
    "libqt5-gui": "libqt5gui5",
    "libqt5-widgets": "libqt5widgets5",
    "libssl-dev": "libssl-dev",
    "message_filters": "libmessage-filters-dev",
    "message_generation": "ros-message-generation",
    "message_runtime": "ros-message-runtime",
    "pcl_conversions": "libpcl-conversions-dev",
    "pcl_msgs": "libpcl-msgs-dev",
    "pluginlib": "pluginlib-dev",
    "postgresql": "postgresql",
    "python3-matplotlib": "python3-matplotlib",
    "qtbase5-dev": "qtbase5-dev",
    "rosbag": "python3-rosbag",
    "rosbash": "rosbash",
    "rosbag_storage": "librosbag-storage-dev",
    "rosconsole": "librosconsole-dev",
    "roscpp": "libroscpp-dev",
    "roscpp_serialization": "libroscpp-core-dev",
    "roscpp_traits": "libroscpp-core-dev",
    "rosdiagnostic": "rosdiagnostic",
    "rosgraph_msgs": "libros-rosgraph-msgs-dev",
    "roslaunch": "python3-roslaunch",
    "roslib": "libroslib-dev",
    "rosmaster": "python3-rosmaster",
    "rosparam": "python3-rosparam",
    "rospy": "python3-rospy",
    "rostime": "libroscpp-core-dev",
    "rostopic": "python3-rostopic",
    "rosunit": "python3-rosunit",
    "rviz": "librviz-dev",
    "sensor_msgs": "libsensor-msgs-dev",
    "sqlite3": "libsqlite3-dev",
    "std_msgs": "libstd-msgs-dev",
    "tf": "libtf-dev",
    "tf2": "libtf2-dev",
    "tf2_msgs": "libtf2-msgs-dev",
    "tf2_ros": "libtf2-ros-dev",
    "tinyxml2": "libtinyxml2-dev",
    "topic_tools": "libtopic-tools-dev",
    "visualization_msgs": "libvisualization-msgs-dev",
    "xmlrpcpp": "libxmlrpcpp-dev",
    "yaml-cpp": "libyaml-cpp-dev",
}


def manifests(root):
    """{package name: (manifest path, [dependency keys])} of the workspace."""
    found = {}
    for path in sorted(glob.glob(os.path.join(root, "*", "package.xml"))):
        tree = ET.parse(path).getroot()
        keys = [e.text.strip() for tag in DEPEND_TAGS for e in tree.findall(tag) if e.text and e.text.strip()]
        found[tree.findtext("name").strip()] = (path, keys)
    return found


def setup_list(root):
    """The Debian packages of tools/setup.sh's PACKAGES=(...) list."""
    with open(os.path.join(root, "tools", "setup.sh")) as f:
        text = f.read()
    match = re.search(r"^PACKAGES=\(([^)]*)\)", text, re.M)
    if not match:
        sys.exit("tools/setup.sh has no PACKAGES=(...) list")
    return set(match.group(1).split())


def rosdep_resolver():
    """A function key -> [Debian packages] from the rosdep data, or None."""
    try:
        from rosdep2.lookup import RosdepLookup
        from rosdep2.rospkg_loader import DEFAULT_VIEW_KEY
        from rosdep2.sources_list import SourcesListLoader
    except ImportError:
        return None
    lookup = RosdepLookup.create_from_rospkg(sources_loader=SourcesListLoader.create_default())
    view = lookup.get_rosdep_view(DEFAULT_VIEW_KEY)

    def resolve(key):
        try:
            _, rule = view.lookup(key).get_rule_for_platform("debian", "bookworm", ["apt"], "apt")
        except Exception:  # an unknown key or no rule for this platform
            return None
        if isinstance(rule, dict):
            rule = rule.get("packages", [])
        return rule.split() if isinstance(rule, str) else list(rule)

    return resolve


def pulled_in(packages):
    """The listed packages and everything apt installs with them."""
    out = subprocess.run(["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests", "--no-conflicts",
                          "--no-breaks", "--no-replaces", "--no-enhances", "--no-pre-depends"] + sorted(packages),
                         check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
    names = set(packages)
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("Depends:"):
            line = line[len("Depends:"):].strip()
        names.add(line.strip("<>").split(":")[0])
    return names


def main():
    root = sys.argv[1]
    workspace = manifests(root)
    listed = setup_list(root)
    resolve = rosdep_resolver()
    installed = pulled_in(listed)
    problems = []
    for name, (path, keys) in sorted(workspace.items()):
        for key in keys:
            if key in workspace:
                continue
            debs = resolve(key) if resolve else None
            if debs is None:
                debs = [DEBIAN[key]] if key in DEBIAN else None
            if debs is None:
                problems.append("%s: dependency \"%s\" is not a key this test knows: add it to DEBIAN in %s "
                                "with its Debian package" % (path, key, os.path.abspath(__file__)))
                continue
            for deb in debs:
                if deb not in installed:
                    problems.append("%s: dependency \"%s\" (Debian package %s) is not installed by tools/setup.sh: "
                                    "add %s to its PACKAGES list" % (path, key, deb, deb))
    for p in problems:
        print(p)
    keys = sum(len(k) for _, k in workspace.values())
    print("%d manifests, %d dependencies: %s" % (len(workspace), keys,
                                                 "%d problems" % len(problems) if problems else "all installed"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
