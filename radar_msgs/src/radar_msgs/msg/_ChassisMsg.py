# radar_msgs/ChassisMsg for rospy, rostopic and rosbag, written by hand like its
# C++ header radar_msgs/ChassisMsg.h: the same data type, the fixed MD5 sum of the
# type's publishers (not one computed from the fields), the same definition
# text and wire layout.

from . import _wire


class ChassisMsg(_wire.Message):
    """One sample of the vehicle state: geodetic position (degrees), velocity and
    heading (degrees clockwise from north) among many other chassis values."""

    _md5sum = "178cdfa29e24c2bd952c01d011c7be7e"
    _type = "radar_msgs/ChassisMsg"
    _has_header = True
    _full_text = """# One sample of the vehicle state; heading in degrees clockwise from north.
std_msgs/Header header
uint8 u8_value_1
uint8 u8_value_2
float32 f32_value_1
float32 f32_value_2
int32 i32_value_1
int32 i32_value_2
float32 f32_value_3
int32 i32_value_3
float32 f32_value_4
int32 i32_value_4
float32 f32_value_5
int32 i32_value_5
int16 i16_value_1
int64 i64_value_1
float64 latitude
float64 longitude
float32 f32_value_6
float32 f32_value_7
float32 f32_value_8
float32 f32_value_9
float32 f32_value_10
float32 f32_value_11
float32 f32_value_12
float32 velocity_x
float32 velocity_y
float32 f32_value_15
float32 heading
float32 f32_value_17
float32 f32_value_18
int8 i8_value_1
int64 i64_value_2
float32 f32_value_19
float32 f32_value_20
float32 f32_value_21
float32 f32_value_22
float32 f32_value_23
float32 f32_value_24
float32 f32_value_25
uint8 u8_value_3
uint8 u8_value_4
uint8 u8_value_5
uint8 u8_value_6
uint8 u8_value_7
uint8 u8_value_8
float32 f32_value_26
float32 f32_value_27
int16 i16_value_2
int16 i16_value_3
int16 i16_value_4
int16 i16_value_5
uint8 u8_value_9

================================================================================
MSG: std_msgs/Header
uint32 seq
time stamp
string frame_id
"""
    __slots__ = [
        "header",
        "u8_value_1",
        "u8_value_2",
        "f32_value_1",
        "f32_value_2",
        "i32_value_1",
        "i32_value_2",
        "f32_value_3",
        "i32_value_3",
        "f32_value_4",
        "i32_value_4",
        "f32_value_5",
        "i32_value_5",
        "i16_value_1",
        "i64_value_1",
        "latitude",
        "longitude",
        "f32_value_6",
        "f32_value_7",
        "f32_value_8",
        "f32_value_9",
        "f32_value_10",
        "f32_value_11",
        "f32_value_12",
        "velocity_x",
        "velocity_y",
        "f32_value_15",
        "heading",
        "f32_value_17",
        "f32_value_18",
        "i8_value_1",
        "i64_value_2",
        "f32_value_19",
        "f32_value_20",
        "f32_value_21",
        "f32_value_22",
        "f32_value_23",
        "f32_value_24",
        "f32_value_25",
        "u8_value_3",
        "u8_value_4",
        "u8_value_5",
        "u8_value_6",
        "u8_value_7",
        "u8_value_8",
        "f32_value_26",
        "f32_value_27",
        "i16_value_2",
        "i16_value_3",
        "i16_value_4",
        "i16_value_5",
        "u8_value_9",
    ]
    _slot_types = [
        "std_msgs/Header",
        "uint8",
        "uint8",
        "float32",
        "float32",
        "int32",
        "int32",
        "float32",
        "int32",
        "float32",
        "int32",
        "float32",
        "int32",
        "int16",
        "int64",
        "float64",
        "float64",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "int8",
        "int64",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "float32",
        "uint8",
        "uint8",
        "uint8",
        "uint8",
        "uint8",
        "uint8",
        "float32",
        "float32",
        "int16",
        "int16",
        "int16",
        "int16",
        "uint8",
    ]


ChassisMsg._layout = _wire.layout(ChassisMsg.__slots__, ChassisMsg._slot_types)
