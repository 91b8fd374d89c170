#!/usr/bin/python3
# A rospy node for the live inspection test: receives radar frames and chassis
# samples through the Python classes of radar_msgs and publishes each again,
# unchanged, under /relay/.
import rospy

from radar_msgs.msg import ChassisMsg, RadarTarget


def relay(msg_class, topic):
    pub = rospy.Publisher("/relay" + topic, msg_class, queue_size=100)
    return rospy.Subscriber(topic, msg_class, pub.publish, queue_size=100)


if __name__ == "__main__":
    rospy.init_node("rospy_relay")
    subs = [relay(RadarTarget, "/Radar_point_0"), relay(ChassisMsg, "/Chassis_RTK")]
    rospy.spin()
