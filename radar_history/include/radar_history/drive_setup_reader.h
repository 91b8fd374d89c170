// The set-up recorded in a bag (radar_check_msgs/DriveSetup), read from the
// message's bytes field by field: a set-up recorded before a field was
// appended to the message (the vehicle) carries the older type's checksum,
// which rosbag's instantiate() refuses; read so, it keeps reading, the
// missing fields empty.
#ifndef RADAR_HISTORY_DRIVE_SETUP_READER_H
#define RADAR_HISTORY_DRIVE_SETUP_READER_H

#include <radar_check_msgs/DriveSetup.h>
#include <rosbag/bag.h>
#include <rosbag/message_instance.h>

namespace radar_history
{
// The set-up the message holds; false when it is not a DriveSetup or its
// bytes are not one.
bool readDriveSetup(const rosbag::MessageInstance& m, radar_check_msgs::DriveSetup& setup);

// The first set-up recorded in the bag; false when it holds none (or its
// messages cannot be read: reading the frames then says why).
bool recordedDriveSetup(const rosbag::Bag& bag, radar_check_msgs::DriveSetup& setup);
}  // namespace radar_history

#endif  // RADAR_HISTORY_DRIVE_SETUP_READER_H
