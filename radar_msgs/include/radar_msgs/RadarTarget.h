// radar_msgs/RadarTarget: one radar frame, laid out by column (element k of
// every array belongs to target k). Written by hand: the MD5 sum is the fixed
// identifier that the radar driver's publishers use, not one computed from the
// field list.
#ifndef RADAR_MSGS_RADAR_TARGET_H
#define RADAR_MSGS_RADAR_TARGET_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <ros/builtin_message_traits.h>
#include <ros/message_operations.h>
#include <ros/message_traits.h>
#include <ros/serialization.h>
#include <ros/types.h>
#include <std_msgs/Header.h>

#include "radar_msgs/array_reader.h"
#include "radar_msgs/message_traits.h"

namespace radar_msgs
{
// Five scalars and 29 parallel arrays. Adding a target means appending to each array, and sorting
// or erasing has to treat them alike, otherwise index k no longer means the same target
// throughout. As in ChassisMsg, a new field must also go into the Definition text, allInOne and
// the Printer, and an array into the constructor's list too.
template <class ContainerAllocator>
struct RadarTarget_
{
  typedef RadarTarget_<ContainerAllocator> Type;
  // Rebinds the message's allocator to the element type, since a vector needs an allocator for
  // exactly its own type. With the default std::allocator<void>, Array<float> is an ordinary
  // std::vector<float>.
  template <class T>
  using Array = std::vector<T, typename std::allocator_traits<ContainerAllocator>::template rebind_alloc<T>>;

  // Delegates, so that the list of arrays exists once and both ways of construction give the same
  // empty message.
  RadarTarget_() : RadarTarget_(ContainerAllocator()) {}

  // Each array starts empty and takes its allocator from alloc, converted to the element type. An
  // array missing from this list would still compile, but would use a default-constructed
  // allocator instead of the one passed in. The order follows the declarations, which is the order
  // in which C++ initialises members.
  explicit RadarTarget_(const ContainerAllocator& alloc)
    : header(alloc),
      x(alloc),
      y(alloc),
      z(alloc),
      radial_velocity(alloc),
      f32_array_5(alloc),
      f32_array_6(alloc),
      intensity(alloc),
      f32_array_8(alloc),
      target_class(alloc),
      u16_array_2(alloc),
      target_flag(alloc),
      u16_array_4(alloc),
      u16_array_5(alloc),
      i16_array_1(alloc),
      u16_array_6(alloc),
      u16_array_7(alloc),
      u16_array_8(alloc),
      u16_array_9(alloc),
      u16_array_10(alloc),
      i16_array_2(alloc),
      i16_array_3(alloc),
      i16_array_4(alloc),
      i16_array_5(alloc),
      i16_array_6(alloc),
      f32_array_9(alloc),
      f32_array_10(alloc),
      f32_array_11(alloc),
      f32_array_12(alloc),
      f32_array_13(alloc)
  {
  }

  typedef ::std_msgs::Header_<ContainerAllocator> _header_type;
  _header_type header;

  uint32_t u32_value_1 = 0;
  uint32_t u32_value_2 = 0;
  uint32_t u32_value_3 = 0;
  // A separate number on the wire: nothing in this header derives it from the array lengths or
  // compares the two. Code that indexes the arrays up to target_count has to check their size()
  // first.
  uint32_t target_count = 0;
  uint32_t u32_value_5 = 0;

  // The numbers in the array names count by element type and position. Among the floats, x, y, z
  // and radial_velocity take places 1 to 4 and intensity takes 7.
  Array<float> x;
  Array<float> y;
  Array<float> z;
  Array<float> radial_velocity;
  Array<float> f32_array_5;
  Array<float> f32_array_6;
  Array<float> intensity;
  Array<float> f32_array_8;
  // target_class and target_flag take places 1 and 3 among the uint16 arrays, which explains the
  // gaps in that numbering.
  Array<uint16_t> target_class;
  Array<uint16_t> u16_array_2;
  Array<uint16_t> target_flag;
  Array<uint16_t> u16_array_4;
  Array<uint16_t> u16_array_5;
  Array<int16_t> i16_array_1;
  Array<uint16_t> u16_array_6;
  Array<uint16_t> u16_array_7;
  Array<uint16_t> u16_array_8;
  Array<uint16_t> u16_array_9;
  Array<uint16_t> u16_array_10;
  Array<int16_t> i16_array_2;
  Array<int16_t> i16_array_3;
  Array<int16_t> i16_array_4;
  Array<int16_t> i16_array_5;
  Array<int16_t> i16_array_6;
  Array<float> f32_array_9;
  Array<float> f32_array_10;
  Array<float> f32_array_11;
  Array<float> f32_array_12;
  Array<float> f32_array_13;

  typedef boost::shared_ptr<RadarTarget_<ContainerAllocator>> Ptr;
  // Shared and const: a frame with many targets reaches several callbacks without a copy, and none
  // of them may change it.
  typedef boost::shared_ptr<RadarTarget_<ContainerAllocator> const> ConstPtr;
};

typedef RadarTarget_<std::allocator<void>> RadarTarget;
typedef boost::shared_ptr<RadarTarget> RadarTargetPtr;
typedef boost::shared_ptr<RadarTarget const> RadarTargetConstPtr;

// Needs the Printer specialisation below at the point where it is instantiated, not here.
template <typename ContainerAllocator>
std::ostream& operator<<(std::ostream& s, const RadarTarget_<ContainerAllocator>& v)
{
  ros::message_operations::Printer<RadarTarget_<ContainerAllocator>>::stream(s, "", v);
  return s;
}
}  // namespace radar_msgs

namespace ros
{
namespace message_traits
{
// Must equal the sum of the publishers, or roscpp refuses the connection. It stays the same when
// fields are edited, so the connection check does not notice a changed layout.
RADAR_MSGS_MESSAGE_TRAITS(::radar_msgs::RadarTarget_, "radar_msgs/RadarTarget", "39cd070d450863c20128f17e660772a8")

template <class A>
struct Definition<::radar_msgs::RadarTarget_<A>>
{
  // Sent with each connection and stored in bags, where tools decode the message from it.
  // "float32[]" stands for a 4-byte element count followed by the elements, so names may be
  // changed here without harm to the bytes, but types and order may not.
  static const char* value()
  {
    return "# One radar frame; element k of every array belongs to target k.\n"
           "std_msgs/Header header\n"
           "uint32 u32_value_1\n"
           "uint32 u32_value_2\n"
           "uint32 u32_value_3\n"
           "uint32 target_count\n"
           "uint32 u32_value_5\n"
           "float32[] x\n"
           "float32[] y\n"
           "float32[] z\n"
           "float32[] radial_velocity\n"
           "float32[] f32_array_5\n"
           "float32[] f32_array_6\n"
           "float32[] intensity\n"
           "float32[] f32_array_8\n"
           "uint16[] target_class\n"
           "uint16[] u16_array_2\n"
           "uint16[] target_flag\n"
           "uint16[] u16_array_4\n"
           "uint16[] u16_array_5\n"
           "int16[] i16_array_1\n"
           "uint16[] u16_array_6\n"
           "uint16[] u16_array_7\n"
           "uint16[] u16_array_8\n"
           "uint16[] u16_array_9\n"
           "uint16[] u16_array_10\n"
           "int16[] i16_array_2\n"
           "int16[] i16_array_3\n"
           "int16[] i16_array_4\n"
           "int16[] i16_array_5\n"
           "int16[] i16_array_6\n"
           "float32[] f32_array_9\n"
           "float32[] f32_array_10\n"
           "float32[] f32_array_11\n"
           "float32[] f32_array_12\n"
           "float32[] f32_array_13\n"
           "\n"
           "================================================================================\n"
           "MSG: std_msgs/Header\n"
           "uint32 seq\n"
           "time stamp\n"
           "string frame_id\n";
  }
  static const char* value(const ::radar_msgs::RadarTarget_<A>&) { return value(); }
};
}  // namespace message_traits

namespace serialization
{
template <class A>
struct Serializer<::radar_msgs::RadarTarget_<A>>
{
  // Arrays go through nextArray: a count that needs more bytes than the
  // message has left is refused before anything is allocated.
  template <typename Stream, typename T>
  inline static void allInOne(Stream& stream, T m)
  {
    stream.next(m.header);
    stream.next(m.u32_value_1);
    stream.next(m.u32_value_2);
    stream.next(m.u32_value_3);
    // On reading this is filled before the arrays, but it does not size them: each array has its
    // own count in the stream.
    stream.next(m.target_count);
    stream.next(m.u32_value_5);
    ::radar_msgs::nextArray(stream, m.x);
    ::radar_msgs::nextArray(stream, m.y);
    ::radar_msgs::nextArray(stream, m.z);
    ::radar_msgs::nextArray(stream, m.radial_velocity);
    ::radar_msgs::nextArray(stream, m.f32_array_5);
    ::radar_msgs::nextArray(stream, m.f32_array_6);
    ::radar_msgs::nextArray(stream, m.intensity);
    ::radar_msgs::nextArray(stream, m.f32_array_8);
    ::radar_msgs::nextArray(stream, m.target_class);
    ::radar_msgs::nextArray(stream, m.u16_array_2);
    ::radar_msgs::nextArray(stream, m.target_flag);
    ::radar_msgs::nextArray(stream, m.u16_array_4);
    ::radar_msgs::nextArray(stream, m.u16_array_5);
    ::radar_msgs::nextArray(stream, m.i16_array_1);
    ::radar_msgs::nextArray(stream, m.u16_array_6);
    ::radar_msgs::nextArray(stream, m.u16_array_7);
    ::radar_msgs::nextArray(stream, m.u16_array_8);
    ::radar_msgs::nextArray(stream, m.u16_array_9);
    ::radar_msgs::nextArray(stream, m.u16_array_10);
    ::radar_msgs::nextArray(stream, m.i16_array_2);
    ::radar_msgs::nextArray(stream, m.i16_array_3);
    ::radar_msgs::nextArray(stream, m.i16_array_4);
    ::radar_msgs::nextArray(stream, m.i16_array_5);
    ::radar_msgs::nextArray(stream, m.i16_array_6);
    ::radar_msgs::nextArray(stream, m.f32_array_9);
    ::radar_msgs::nextArray(stream, m.f32_array_10);
    ::radar_msgs::nextArray(stream, m.f32_array_11);
    ::radar_msgs::nextArray(stream, m.f32_array_12);
    ::radar_msgs::nextArray(stream, m.f32_array_13);
  }

  // Calls allInOne with a const reference for writing and measuring and with a plain reference for
  // reading, so the arrays are not copied despite the by-value look of its parameter.
  ROS_DECLARE_ALLINONE_SERIALIZER
};
}  // namespace serialization

namespace message_operations
{
template <class A>
struct Printer<::radar_msgs::RadarTarget_<A>>
{
  // Prints in wire order. The full content comes out: with 100 targets the arrays alone give 29 *
  // 101 = 2929 lines, a lot for a log that runs at frame rate.
  template <typename Stream>
  static void stream(Stream& s, const std::string& indent, const ::radar_msgs::RadarTarget_<A>& v)
  {
    s << indent << "header: " << std::endl;
    // The nested header is indented by two more spaces, the same step that printArray uses for
    // elements.
    Printer<::std_msgs::Header_<A>>::stream(s, indent + "  ", v.header);
    s << indent << "u32_value_1: " << v.u32_value_1 << std::endl;
    s << indent << "u32_value_2: " << v.u32_value_2 << std::endl;
    s << indent << "u32_value_3: " << v.u32_value_3 << std::endl;
    s << indent << "target_count: " << v.target_count << std::endl;
    s << indent << "u32_value_5: " << v.u32_value_5 << std::endl;
    // printArray is declared further down; inside a class, member function bodies may use later
    // members.
    printArray(s, indent, "x", v.x);
    printArray(s, indent, "y", v.y);
    printArray(s, indent, "z", v.z);
    printArray(s, indent, "radial_velocity", v.radial_velocity);
    printArray(s, indent, "f32_array_5", v.f32_array_5);
    printArray(s, indent, "f32_array_6", v.f32_array_6);
    printArray(s, indent, "intensity", v.intensity);
    printArray(s, indent, "f32_array_8", v.f32_array_8);
    printArray(s, indent, "target_class", v.target_class);
    printArray(s, indent, "u16_array_2", v.u16_array_2);
    printArray(s, indent, "target_flag", v.target_flag);
    printArray(s, indent, "u16_array_4", v.u16_array_4);
    printArray(s, indent, "u16_array_5", v.u16_array_5);
    printArray(s, indent, "i16_array_1", v.i16_array_1);
    printArray(s, indent, "u16_array_6", v.u16_array_6);
    printArray(s, indent, "u16_array_7", v.u16_array_7);
    printArray(s, indent, "u16_array_8", v.u16_array_8);
    printArray(s, indent, "u16_array_9", v.u16_array_9);
    printArray(s, indent, "u16_array_10", v.u16_array_10);
    printArray(s, indent, "i16_array_2", v.i16_array_2);
    printArray(s, indent, "i16_array_3", v.i16_array_3);
    printArray(s, indent, "i16_array_4", v.i16_array_4);
    printArray(s, indent, "i16_array_5", v.i16_array_5);
    printArray(s, indent, "i16_array_6", v.i16_array_6);
    printArray(s, indent, "f32_array_9", v.f32_array_9);
    printArray(s, indent, "f32_array_10", v.f32_array_10);
    printArray(s, indent, "f32_array_11", v.f32_array_11);
    printArray(s, indent, "f32_array_12", v.f32_array_12);
    printArray(s, indent, "f32_array_13", v.f32_array_13);
  }

  // Works for the float, uint16 and int16 arrays alike, as their elements print as numbers. An
  // array of 8-bit integers would come out as characters and need a cast, as in the ChassisMsg
  // printer.
  template <typename Stream, typename Vec>
  static void printArray(Stream& s, const std::string& indent, const char* name, const Vec& values)
  {
    s << indent << name << "[]" << std::endl;
    // Runs over the array's own size, not target_count, so arrays of different lengths print
    // correctly. An x of {1.5, 2} gives "x[]", "  x[0]: 1.5" and "  x[1]: 2"; an empty array gives
    // just the "x[]" line.
    for (size_t i = 0; i < values.size(); ++i)
      s << indent << "  " << name << "[" << i << "]: " << values[i] << std::endl;
  }
};
}  // namespace message_operations
}  // namespace ros

#endif  // RADAR_MSGS_RADAR_TARGET_H
