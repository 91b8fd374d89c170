// radar_msgs/ChassisMsg: one sample of the vehicle state from the chassis/RTK
// node. Fixed-size body of 51 scalars (180 bytes) after the header. Written by
// hand: the MD5 sum is the fixed identifier of the chassis node's publisher.
#ifndef RADAR_MSGS_CHASSIS_MSG_H
#define RADAR_MSGS_CHASSIS_MSG_H

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>
#include <ros/builtin_message_traits.h>
#include <ros/message_operations.h>
#include <ros/message_traits.h>
#include <ros/serialization.h>
#include <ros/types.h>
#include <std_msgs/Header.h>

#include "radar_msgs/message_traits.h"

namespace radar_msgs
{
// Plain data holder; the ROS templates specialised further down give it its wire format, type
// identity and text output. A field that is added, moved or given another type has to change in
// four places alike: here, in the Definition text, in allInOne and in the Printer. The compiler
// does not compare them.
template <class ContainerAllocator>
struct ChassisMsg_
{
  typedef ChassisMsg_<ContainerAllocator> Type;

  // The member initialisers below set the scalars, so a default message holds zeros and an empty
  // header.
  ChassisMsg_() {}

  // The allocator goes to the header alone, because its frame_id string is the one member that
  // allocates memory.
  explicit ChassisMsg_(const ContainerAllocator& alloc) : header(alloc) {}

  typedef ::std_msgs::Header_<ContainerAllocator> _header_type;
  _header_type header;

  // The wire order comes from allInOne, not from this declaration order. In memory the compiler
  // may pad between members, while the stream does not: f32_value_1 starts 2 bytes into the body
  // on the wire, but usually 4 bytes after u8_value_1 here. The struct can therefore not be copied
  // to or from a buffer as one block.
  uint8_t u8_value_1 = 0;
  uint8_t u8_value_2 = 0;
  float f32_value_1 = 0;
  float f32_value_2 = 0;
  int32_t i32_value_1 = 0;
  int32_t i32_value_2 = 0;
  float f32_value_3 = 0;
  int32_t i32_value_3 = 0;
  float f32_value_4 = 0;
  int32_t i32_value_4 = 0;
  float f32_value_5 = 0;
  int32_t i32_value_5 = 0;
  int16_t i16_value_1 = 0;
  int64_t i64_value_1 = 0;
  // Double precision matters for coordinates: near 100 a float moves in steps of about 7.6e-6,
  // which in degrees is most of a metre on the ground.
  double latitude = 0;
  double longitude = 0;
  float f32_value_6 = 0;
  float f32_value_7 = 0;
  float f32_value_8 = 0;
  float f32_value_9 = 0;
  float f32_value_10 = 0;
  float f32_value_11 = 0;
  float f32_value_12 = 0;
  // The numbers in the f32 names count the floats by position. velocity_x and velocity_y take
  // places 13 and 14 and heading takes 16, so the gaps in the numbering are not lost fields.
  float velocity_x = 0;
  float velocity_y = 0;
  float f32_value_15 = 0;
  // Clockwise from north, as the Definition text says, so east is 90. A yaw counted
  // counter-clockwise from east is 90 - heading: a heading of 30 gives a yaw of 60.
  float heading = 0;
  float f32_value_17 = 0;
  float f32_value_18 = 0;
  int8_t i8_value_1 = 0;
  int64_t i64_value_2 = 0;
  float f32_value_19 = 0;
  float f32_value_20 = 0;
  float f32_value_21 = 0;
  float f32_value_22 = 0;
  float f32_value_23 = 0;
  float f32_value_24 = 0;
  float f32_value_25 = 0;
  uint8_t u8_value_3 = 0;
  uint8_t u8_value_4 = 0;
  uint8_t u8_value_5 = 0;
  uint8_t u8_value_6 = 0;
  uint8_t u8_value_7 = 0;
  uint8_t u8_value_8 = 0;
  float f32_value_26 = 0;
  float f32_value_27 = 0;
  int16_t i16_value_2 = 0;
  int16_t i16_value_3 = 0;
  int16_t i16_value_4 = 0;
  int16_t i16_value_5 = 0;
  uint8_t u8_value_9 = 0;

  typedef boost::shared_ptr<ChassisMsg_<ContainerAllocator>> Ptr;
  // The form that roscpp subscriber callbacks usually take. It points to const because several
  // callbacks may share one message object.
  typedef boost::shared_ptr<ChassisMsg_<ContainerAllocator> const> ConstPtr;
};

typedef ChassisMsg_<std::allocator<void>> ChassisMsg;
typedef boost::shared_ptr<ChassisMsg> ChassisMsgPtr;
typedef boost::shared_ptr<ChassisMsg const> ChassisMsgConstPtr;

// Hands over to the Printer specialisation at the end of the header. That works because the
// template is instantiated at its point of use; code that streams a ChassisMsg has to come after
// that specialisation.
template <typename ContainerAllocator>
std::ostream& operator<<(std::ostream& s, const ChassisMsg_<ContainerAllocator>& v)
{
  ros::message_operations::Printer<ChassisMsg_<ContainerAllocator>>::stream(s, "", v);
  return s;
}
}  // namespace radar_msgs

namespace ros
{
namespace message_traits
{
// roscpp compares this sum when a subscriber connects to a publisher and refuses the connection if
// the two differ. Being a literal, it does not follow the field list: a changed layout under the
// same sum still connects, and the bytes are then read into the wrong fields.
RADAR_MSGS_MESSAGE_TRAITS(::radar_msgs::ChassisMsg_, "radar_msgs/ChassisMsg", "178cdfa29e24c2bd952c01d011c7be7e")

template <class A>
struct Definition<::radar_msgs::ChassisMsg_<A>>
{
  // Publishers send this text when a connection is made, and rosbag stores it with the recording.
  // Tools that do not have this header decode the bytes from it, so types and order must match
  // allInOne. The line of equals signs separates the definition of the nested Header type, which
  // such tools need as well.
  static const char* value()
  {
    return "# One sample of the vehicle state; heading in degrees clockwise from north.\n"
           "std_msgs/Header header\n"
           "uint8 u8_value_1\n"
           "uint8 u8_value_2\n"
           "float32 f32_value_1\n"
           "float32 f32_value_2\n"
           "int32 i32_value_1\n"
           "int32 i32_value_2\n"
           "float32 f32_value_3\n"
           "int32 i32_value_3\n"
           "float32 f32_value_4\n"
           "int32 i32_value_4\n"
           "float32 f32_value_5\n"
           "int32 i32_value_5\n"
           "int16 i16_value_1\n"
           "int64 i64_value_1\n"
           "float64 latitude\n"
           "float64 longitude\n"
           "float32 f32_value_6\n"
           "float32 f32_value_7\n"
           "float32 f32_value_8\n"
           "float32 f32_value_9\n"
           "float32 f32_value_10\n"
           "float32 f32_value_11\n"
           "float32 f32_value_12\n"
           "float32 velocity_x\n"
           "float32 velocity_y\n"
           "float32 f32_value_15\n"
           "float32 heading\n"
           "float32 f32_value_17\n"
           "float32 f32_value_18\n"
           "int8 i8_value_1\n"
           "int64 i64_value_2\n"
           "float32 f32_value_19\n"
           "float32 f32_value_20\n"
           "float32 f32_value_21\n"
           "float32 f32_value_22\n"
           "float32 f32_value_23\n"
           "float32 f32_value_24\n"
           "float32 f32_value_25\n"
           "uint8 u8_value_3\n"
           "uint8 u8_value_4\n"
           "uint8 u8_value_5\n"
           "uint8 u8_value_6\n"
           "uint8 u8_value_7\n"
           "uint8 u8_value_8\n"
           "float32 f32_value_26\n"
           "float32 f32_value_27\n"
           "int16 i16_value_2\n"
           "int16 i16_value_3\n"
           "int16 i16_value_4\n"
           "int16 i16_value_5\n"
           "uint8 u8_value_9\n"
           "\n"
           "================================================================================\n"
           "MSG: std_msgs/Header\n"
           "uint32 seq\n"
           "time stamp\n"
           "string frame_id\n";
  }
  // roscpp asks for the definition by type or by message object; the object is ignored, as the
  // text is the same for each message.
  static const char* value(const ::radar_msgs::ChassisMsg_<A>&) { return value(); }
};
}  // namespace message_traits

namespace serialization
{
template <class A>
struct Serializer<::radar_msgs::ChassisMsg_<A>>
{
  // One field list serves writing, reading and measuring the length, depending on the stream type.
  // The macro below passes T explicitly as a reference, so m is not a copy. A direct call that
  // lets the compiler deduce T would read into a copy and lose the result.
  template <typename Stream, typename T>
  inline static void allInOne(Stream& stream, T m)
  {
    // The header has a variable length: 4 bytes seq, 8 bytes stamp, 4 bytes string length and the
    // characters of frame_id. With the frame_id "gps" it takes 19 bytes, and the whole message 19
    // + 180 = 199.
    stream.next(m.header);
    stream.next(m.u8_value_1);
    stream.next(m.u8_value_2);
    stream.next(m.f32_value_1);
    stream.next(m.f32_value_2);
    stream.next(m.i32_value_1);
    stream.next(m.i32_value_2);
    stream.next(m.f32_value_3);
    stream.next(m.i32_value_3);
    stream.next(m.f32_value_4);
    stream.next(m.i32_value_4);
    stream.next(m.f32_value_5);
    stream.next(m.i32_value_5);
    stream.next(m.i16_value_1);
    stream.next(m.i64_value_1);
    // Starts 52 bytes into the body, counted without padding.
    stream.next(m.latitude);
    stream.next(m.longitude);
    stream.next(m.f32_value_6);
    stream.next(m.f32_value_7);
    stream.next(m.f32_value_8);
    stream.next(m.f32_value_9);
    stream.next(m.f32_value_10);
    stream.next(m.f32_value_11);
    stream.next(m.f32_value_12);
    stream.next(m.velocity_x);
    stream.next(m.velocity_y);
    stream.next(m.f32_value_15);
    // Starts 108 bytes into the body: 68 up to the end of longitude, then ten floats.
    stream.next(m.heading);
    stream.next(m.f32_value_17);
    stream.next(m.f32_value_18);
    stream.next(m.i8_value_1);
    stream.next(m.i64_value_2);
    stream.next(m.f32_value_19);
    stream.next(m.f32_value_20);
    stream.next(m.f32_value_21);
    stream.next(m.f32_value_22);
    stream.next(m.f32_value_23);
    stream.next(m.f32_value_24);
    stream.next(m.f32_value_25);
    stream.next(m.u8_value_3);
    stream.next(m.u8_value_4);
    stream.next(m.u8_value_5);
    stream.next(m.u8_value_6);
    stream.next(m.u8_value_7);
    stream.next(m.u8_value_8);
    stream.next(m.f32_value_26);
    stream.next(m.f32_value_27);
    stream.next(m.i16_value_2);
    stream.next(m.i16_value_3);
    stream.next(m.i16_value_4);
    stream.next(m.i16_value_5);
    // The last byte, at offset 179 of the body. A buffer that ends earlier makes the ROS input
    // stream throw instead of reading past the end.
    stream.next(m.u8_value_9);
  }

  // Generates write, read and serializedLength, the three functions roscpp calls, each of them a
  // call of allInOne.
  ROS_DECLARE_ALLINONE_SERIALIZER
};
}  // namespace serialization

namespace message_operations
{
template <class A>
struct Printer<::radar_msgs::ChassisMsg_<A>>
{
  template <typename Stream>
  static void stream(Stream& s, const std::string& indent, const ::radar_msgs::ChassisMsg_<A>& v)
  {
    s << indent << "header: " << std::endl;
    Printer<::std_msgs::Header_<A>>::stream(s, indent + "  ", v.header);
    // uint8_t is a character type, so without the cast a value of 65 would print as "A". The
    // 16-bit and wider integers print as numbers by themselves.
    s << indent << "u8_value_1: " << static_cast<int>(v.u8_value_1) << std::endl;
    s << indent << "u8_value_2: " << static_cast<int>(v.u8_value_2) << std::endl;
    s << indent << "f32_value_1: " << v.f32_value_1 << std::endl;
    s << indent << "f32_value_2: " << v.f32_value_2 << std::endl;
    s << indent << "i32_value_1: " << v.i32_value_1 << std::endl;
    s << indent << "i32_value_2: " << v.i32_value_2 << std::endl;
    s << indent << "f32_value_3: " << v.f32_value_3 << std::endl;
    s << indent << "i32_value_3: " << v.i32_value_3 << std::endl;
    s << indent << "f32_value_4: " << v.f32_value_4 << std::endl;
    s << indent << "i32_value_4: " << v.i32_value_4 << std::endl;
    s << indent << "f32_value_5: " << v.f32_value_5 << std::endl;
    s << indent << "i32_value_5: " << v.i32_value_5 << std::endl;
    s << indent << "i16_value_1: " << v.i16_value_1 << std::endl;
    s << indent << "i64_value_1: " << v.i64_value_1 << std::endl;
    // Printed with the precision of the stream, six significant digits by default: 48.123456
    // appears as 48.1235 unless the caller sets a higher precision.
    s << indent << "latitude: " << v.latitude << std::endl;
    s << indent << "longitude: " << v.longitude << std::endl;
    s << indent << "f32_value_6: " << v.f32_value_6 << std::endl;
    s << indent << "f32_value_7: " << v.f32_value_7 << std::endl;
    s << indent << "f32_value_8: " << v.f32_value_8 << std::endl;
    s << indent << "f32_value_9: " << v.f32_value_9 << std::endl;
    s << indent << "f32_value_10: " << v.f32_value_10 << std::endl;
    s << indent << "f32_value_11: " << v.f32_value_11 << std::endl;
    s << indent << "f32_value_12: " << v.f32_value_12 << std::endl;
    s << indent << "velocity_x: " << v.velocity_x << std::endl;
    s << indent << "velocity_y: " << v.velocity_y << std::endl;
    s << indent << "f32_value_15: " << v.f32_value_15 << std::endl;
    s << indent << "heading: " << v.heading << std::endl;
    s << indent << "f32_value_17: " << v.f32_value_17 << std::endl;
    s << indent << "f32_value_18: " << v.f32_value_18 << std::endl;
    // int8_t is a character type as well; the cast to int keeps the sign, so -1 prints as -1.
    s << indent << "i8_value_1: " << static_cast<int>(v.i8_value_1) << std::endl;
    s << indent << "i64_value_2: " << v.i64_value_2 << std::endl;
    s << indent << "f32_value_19: " << v.f32_value_19 << std::endl;
    s << indent << "f32_value_20: " << v.f32_value_20 << std::endl;
    s << indent << "f32_value_21: " << v.f32_value_21 << std::endl;
    s << indent << "f32_value_22: " << v.f32_value_22 << std::endl;
    s << indent << "f32_value_23: " << v.f32_value_23 << std::endl;
    s << indent << "f32_value_24: " << v.f32_value_24 << std::endl;
    s << indent << "f32_value_25: " << v.f32_value_25 << std::endl;
    s << indent << "u8_value_3: " << static_cast<int>(v.u8_value_3) << std::endl;
    s << indent << "u8_value_4: " << static_cast<int>(v.u8_value_4) << std::endl;
    s << indent << "u8_value_5: " << static_cast<int>(v.u8_value_5) << std::endl;
    s << indent << "u8_value_6: " << static_cast<int>(v.u8_value_6) << std::endl;
    s << indent << "u8_value_7: " << static_cast<int>(v.u8_value_7) << std::endl;
    s << indent << "u8_value_8: " << static_cast<int>(v.u8_value_8) << std::endl;
    s << indent << "f32_value_26: " << v.f32_value_26 << std::endl;
    s << indent << "f32_value_27: " << v.f32_value_27 << std::endl;
    s << indent << "i16_value_2: " << v.i16_value_2 << std::endl;
    s << indent << "i16_value_3: " << v.i16_value_3 << std::endl;
    s << indent << "i16_value_4: " << v.i16_value_4 << std::endl;
    s << indent << "i16_value_5: " << v.i16_value_5 << std::endl;
    s << indent << "u8_value_9: " << static_cast<int>(v.u8_value_9) << std::endl;
  }
};
}  // namespace message_operations
}  // namespace ros

#endif  // RADAR_MSGS_CHASSIS_MSG_H
