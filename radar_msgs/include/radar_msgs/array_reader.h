// Array fields of the radar message types on the wire. Reading one checks its
// element count against the bytes left in the message before anything is
// allocated: ROS's own vector reader multiplies count and element size in 32
// bits, so a count such as 2^30 floats wraps to 0 bytes and builds a
// zero-filled array of 4 GiB from a message of a few bytes.
#ifndef RADAR_MSGS_ARRAY_READER_H
#define RADAR_MSGS_ARRAY_READER_H

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <ros/serialization.h>

namespace radar_msgs
{
// Writing an array, or counting its bytes: ROS's own serialiser.
template <typename Stream, typename Vec>
inline void nextArray(Stream& stream, Vec& v)
{
  stream.next(v);
}

// Reading an array of fixed-size elements: the count, then one block copy of
// its elements. Throws ros::serialization::StreamOverrunException (which
// roscpp catches and logs, dropping only that message) when the elements need
// more bytes than the message has left.
template <typename T, typename A>
inline void nextArray(ros::serialization::IStream& stream, std::vector<T, A>& v)
{
  static_assert(std::is_trivially_copyable<T>::value, "arrays of fixed-size elements only");
  uint32_t count = 0;
  stream.next(count);
  const uint64_t bytes = uint64_t{count} * sizeof(T);  // 64 bits: no wrap
  const uint32_t left = stream.getLength();
  if (bytes > left)
    throw ros::serialization::StreamOverrunException("array of " + std::to_string(count) + " elements needs " +
                                                     std::to_string(bytes) + " bytes, the message has " +
                                                     std::to_string(left) + " left");
  v.resize(count);
  if (count > 0)
    std::memcpy(static_cast<void*>(v.data()), stream.advance(static_cast<uint32_t>(bytes)), bytes);
}
}  // namespace radar_msgs

#endif  // RADAR_MSGS_ARRAY_READER_H
