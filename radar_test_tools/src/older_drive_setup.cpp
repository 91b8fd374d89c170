// The older set-up message's definition, checksum and bytes (see
// older_drive_setup.h).
#include "radar_test_tools/older_drive_setup.h"

#include <openssl/evp.h>

#include <cstdio>

namespace radar_test_tools
{
// The two definitions differ in the last field: the older one ends before `vehicle`. ROS checksums
// are taken over the exact text, so a changed space or a newline added at the end would give
// another sum.
const char kOlderDriveSetupDefinition[] =
    "time stamp\nstring version\nstring recorded_by\nuint8[] radars\nstring[] gate_parameters\n"
    "string calib_file_path\nstring calib_file_text";
const char kDriveSetupDefinition[] =
    "time stamp\nstring version\nstring recorded_by\nuint8[] radars\nstring[] gate_parameters\n"
    "string calib_file_path\nstring calib_file_text\nstring vehicle";

std::string md5Hex(const std::string& text)
{
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < n; ++i)
  {
    char two[3];
    // Two digits per byte keep a leading zero, so 5 becomes "05"; the third char holds the
    // terminator.
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

OlderDriveSetup olderDriveSetup(const radar_check_msgs::DriveSetup& s)
{
  namespace ser = ros::serialization;
  // Must sum exactly the fields written below: a smaller buffer makes the stream throw, a larger
  // one leaves stray bytes at the end. The order of writing follows the older definition, and
  // `vehicle` is left out.
  const uint32_t length = ser::serializationLength(s.stamp) + ser::serializationLength(s.version) +
                          ser::serializationLength(s.recorded_by) + ser::serializationLength(s.radars) +
                          ser::serializationLength(s.gate_parameters) + ser::serializationLength(s.calib_file_path) +
                          ser::serializationLength(s.calib_file_text);
  OlderDriveSetup m;
  m.bytes.resize(length);
  ser::OStream out(m.bytes.data(), length);
  out << s.stamp << s.version << s.recorded_by << s.radars << s.gate_parameters << s.calib_file_path
      << s.calib_file_text;
  return m;
}
}  // namespace radar_test_tools
