// Reading a recorded set-up of any version of the message, field by field.
#include "radar_history/drive_setup_reader.h"

#include <vector>

#include <ros/serialization.h>
#include <rosbag/view.h>

namespace radar_history
{
bool readDriveSetup(const rosbag::MessageInstance& m, radar_check_msgs::DriveSetup& setup)
{
  if (m.getDataType() != ros::message_traits::datatype<radar_check_msgs::DriveSetup>())
    return false;
  std::vector<uint8_t> bytes(m.size());
  ros::serialization::OStream out(bytes.data(), static_cast<uint32_t>(bytes.size()));
  m.write(out);
  ros::serialization::IStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
  setup = radar_check_msgs::DriveSetup();
  try
  {
    // The fields in the message's order; those appended later only when
    // the bytes go on.
    in.next(setup.stamp);
    in.next(setup.version);
    in.next(setup.recorded_by);
    in.next(setup.radars);
    in.next(setup.gate_parameters);
    in.next(setup.calib_file_path);
    in.next(setup.calib_file_text);
    if (in.getLength() > 0)
      in.next(setup.vehicle);
  }
  catch (const ros::serialization::StreamOverrunException&)
  {
    return false;
  }
  return in.getLength() == 0;
}

bool recordedDriveSetup(const rosbag::Bag& bag, radar_check_msgs::DriveSetup& setup)
{
  try
  {
    for (const rosbag::MessageInstance& m :
         rosbag::View(bag, rosbag::TypeQuery(ros::message_traits::datatype<radar_check_msgs::DriveSetup>())))
      if (readDriveSetup(m, setup))
        return true;
  }
  catch (const rosbag::BagException&)
  {
  }
  catch (const ros::Exception&)
  {
  }
  return false;
}
}  // namespace radar_history
