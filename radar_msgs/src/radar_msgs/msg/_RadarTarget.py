# radar_msgs/RadarTarget for rospy, rostopic and rosbag, written by hand like its
# C++ header radar_msgs/RadarTarget.h: the same data type, the fixed MD5 sum of the
# type's publishers (not one computed from the fields), the same definition
# text and wire layout.

from . import _wire


class RadarTarget(_wire.Message):
    """One radar frame, laid out by column: element k of every array belongs to
    target k."""

    _md5sum = "39cd070d450863c20128f17e660772a8"
    _type = "radar_msgs/RadarTarget"
    _has_header = True
    _full_text = """# One radar frame; element k of every array belongs to target k.
std_msgs/Header header
uint32 u32_value_1
uint32 u32_value_2
uint32 u32_value_3
uint32 target_count
uint32 u32_value_5
float32[] x
float32[] y
float32[] z
float32[] radial_velocity
float32[] f32_array_5
float32[] f32_array_6
float32[] intensity
float32[] f32_array_8
uint16[] target_class
uint16[] u16_array_2
uint16[] target_flag
uint16[] u16_array_4
uint16[] u16_array_5
int16[] i16_array_1
uint16[] u16_array_6
uint16[] u16_array_7
uint16[] u16_array_8
uint16[] u16_array_9
uint16[] u16_array_10
int16[] i16_array_2
int16[] i16_array_3
int16[] i16_array_4
int16[] i16_array_5
int16[] i16_array_6
float32[] f32_array_9
float32[] f32_array_10
float32[] f32_array_11
float32[] f32_array_12
float32[] f32_array_13

================================================================================
MSG: std_msgs/Header
uint32 seq
time stamp
string frame_id
"""
    __slots__ = [
        "header",
        "u32_value_1",
        "u32_value_2",
        "u32_value_3",
        "target_count",
        "u32_value_5",
        "x",
        "y",
        "z",
        "radial_velocity",
        "f32_array_5",
        "f32_array_6",
        "intensity",
        "f32_array_8",
        "target_class",
        "u16_array_2",
        "target_flag",
        "u16_array_4",
        "u16_array_5",
        "i16_array_1",
        "u16_array_6",
        "u16_array_7",
        "u16_array_8",
        "u16_array_9",
        "u16_array_10",
        "i16_array_2",
        "i16_array_3",
        "i16_array_4",
        "i16_array_5",
        "i16_array_6",
        "f32_array_9",
        "f32_array_10",
        "f32_array_11",
        "f32_array_12",
        "f32_array_13",
    ]
    _slot_types = [
        "std_msgs/Header",
        "uint32",
        "uint32",
        "uint32",
        "uint32",
        "uint32",
        "float32[]",
        "float32[]",
        "float32[]",
        "float32[]",
        "float32[]",
        "float32[]",
        "float32[]",
        "float32[]",
        "uint16[]",
        "uint16[]",
        "uint16[]",
        "uint16[]",
        "uint16[]",
        "int16[]",
        "uint16[]",
        "uint16[]",
        "uint16[]",
        "uint16[]",
        "uint16[]",
        "int16[]",
        "int16[]",
        "int16[]",
        "int16[]",
        "int16[]",
        "float32[]",
        "float32[]",
        "float32[]",
        "float32[]",
        "float32[]",
    ]


RadarTarget._layout = _wire.layout(RadarTarget.__slots__, RadarTarget._slot_types)
