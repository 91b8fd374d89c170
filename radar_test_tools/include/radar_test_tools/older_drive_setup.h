// The set-up message (radar_check_msgs/DriveSetup) as bags recorded before
// the vehicle's name was appended to it hold it: the older definition and
// checksum, the fields before the vehicle's name. Written to a bag with
// rosbag::Bag::write like any message, for the tests of the readers that
// must keep reading such bags.
#ifndef RADAR_TEST_TOOLS_OLDER_DRIVE_SETUP_H
#define RADAR_TEST_TOOLS_OLDER_DRIVE_SETUP_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <radar_check_msgs/DriveSetup.h>
#include <ros/message_traits.h>
#include <ros/serialization.h>

namespace radar_test_tools
{
// The definitions of the set-up message before the vehicle's name was
// appended, and now, as ROS hashes them (comments and spaces left out).
extern const char kOlderDriveSetupDefinition[];
extern const char kDriveSetupDefinition[];
// ROS's checksum of a message definition: the MD5 of its text.
std::string md5Hex(const std::string& text);

struct OlderDriveSetup
{
  std::vector<uint8_t> bytes;  // the message body
};

// `s` as a bag recorded before the vehicle's name holds it (its vehicle is
// left out).
OlderDriveSetup olderDriveSetup(const radar_check_msgs::DriveSetup& s);
}  // namespace radar_test_tools

namespace ros
{
namespace message_traits
{
template <>
struct IsMessage<radar_test_tools::OlderDriveSetup> : TrueType
{
};
template <>
struct DataType<radar_test_tools::OlderDriveSetup>
{
  static const char* value() { return "radar_check_msgs/DriveSetup"; }
  static const char* value(const radar_test_tools::OlderDriveSetup&) { return value(); }
};
template <>
struct MD5Sum<radar_test_tools::OlderDriveSetup>
{
  static const char* value()
  {
    static const std::string md5 = radar_test_tools::md5Hex(radar_test_tools::kOlderDriveSetupDefinition);
    return md5.c_str();
  }
  static const char* value(const radar_test_tools::OlderDriveSetup&) { return value(); }
};
template <>
struct Definition<radar_test_tools::OlderDriveSetup>
{
  static const char* value() { return radar_test_tools::kOlderDriveSetupDefinition; }
  static const char* value(const radar_test_tools::OlderDriveSetup&) { return value(); }
};
}  // namespace message_traits

namespace serialization
{
template <>
struct Serializer<radar_test_tools::OlderDriveSetup>
{
  template <typename Stream>
  static void write(Stream& stream, const radar_test_tools::OlderDriveSetup& m)
  {
    std::memcpy(stream.advance(serializedLength(m)), m.bytes.data(), m.bytes.size());
  }
  static uint32_t serializedLength(const radar_test_tools::OlderDriveSetup& m)
  {
    return static_cast<uint32_t>(m.bytes.size());
  }
};
}  // namespace serialization
}  // namespace ros

#endif  // RADAR_TEST_TOOLS_OLDER_DRIVE_SETUP_H
