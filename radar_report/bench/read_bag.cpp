// The read loop of a user's own C++ program, for bench_drive_report: every
// radar and chassis message of the bags read and instantiated with rosbag's
// C++ API (messages of other types read and passed over), one bag after the
// other (the bags of a split recording in turn), nothing else linked in.
//
//   read_bag BAG...
#include <cstdio>
#include <string>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>
#include <radar_names/topics.h>
#include <rosbag/bag.h>
#include <rosbag/view.h>

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: read_bag BAG...\n");
    return 2;
  }
  size_t targets = 0;
  for (int i = 1; i < argc; ++i)
  {
    rosbag::Bag bag(argv[i], rosbag::bagmode::Read);
    for (const rosbag::MessageInstance& m : rosbag::View(bag))
    {
      if (m.getTopic() == radar_names::kChassisTopic)
        targets += m.instantiate<radar_msgs::ChassisMsg>() ? 0 : 1;
      else if (const radar_msgs::RadarTarget::ConstPtr frame = m.instantiate<radar_msgs::RadarTarget>())
        targets += frame->target_count;
    }
  }
  if (targets == 0)
  {
    std::fprintf(stderr, "no targets read\n");
    return 1;
  }
  return 0;
}
