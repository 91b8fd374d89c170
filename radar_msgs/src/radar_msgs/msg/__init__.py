# The radar message types for rospy, rostopic and rosbag, written by hand like
# their C++ headers: the fixed data types and MD5 sums of the radar driver and
# the chassis/RTK node, the same wire layout.
from ._ChassisMsg import ChassisMsg
from ._RadarTarget import RadarTarget

__all__ = ["ChassisMsg", "RadarTarget"]
