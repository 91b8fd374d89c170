# Python side of the radar message types: see radar_msgs.msg.
