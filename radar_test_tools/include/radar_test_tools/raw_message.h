// A message that presents the data type and MD5 sum of the message type M but
// goes on the wire as the bytes it is given: a peer that sends frames M's own
// serialiser never would (hostile length prefixes, for example).
#ifndef RADAR_TEST_TOOLS_RAW_MESSAGE_H
#define RADAR_TEST_TOOLS_RAW_MESSAGE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include <ros/message_traits.h>
#include <ros/serialization.h>

namespace radar_test_tools
{
template <typename M>
struct RawMessage
{
  std::vector<uint8_t> bytes;  // the message body, without the length prefix roscpp adds
};
}  // namespace radar_test_tools

namespace ros
{
namespace message_traits
{
template <typename M>
struct IsMessage<radar_test_tools::RawMessage<M>> : TrueType
{
};
template <typename M>
struct DataType<radar_test_tools::RawMessage<M>>
{
  static const char* value() { return DataType<M>::value(); }
  static const char* value(const radar_test_tools::RawMessage<M>&) { return value(); }
};
template <typename M>
struct MD5Sum<radar_test_tools::RawMessage<M>>
{
  static const char* value() { return MD5Sum<M>::value(); }
  static const char* value(const radar_test_tools::RawMessage<M>&) { return value(); }
};
template <typename M>
struct Definition<radar_test_tools::RawMessage<M>>
{
  static const char* value() { return Definition<M>::value(); }
  static const char* value(const radar_test_tools::RawMessage<M>&) { return value(); }
};
}  // namespace message_traits

namespace serialization
{
template <typename M>
struct Serializer<radar_test_tools::RawMessage<M>>
{
  template <typename Stream>
  static void write(Stream& stream, const radar_test_tools::RawMessage<M>& m)
  {
    if (!m.bytes.empty())
      std::memcpy(stream.advance(serializedLength(m)), m.bytes.data(), m.bytes.size());
  }
  static uint32_t serializedLength(const radar_test_tools::RawMessage<M>& m)
  {
    return static_cast<uint32_t>(m.bytes.size());
  }
};
}  // namespace serialization
}  // namespace ros

#endif  // RADAR_TEST_TOOLS_RAW_MESSAGE_H
