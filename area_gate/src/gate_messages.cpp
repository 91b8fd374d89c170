// Views of the radar and chassis messages and the Verdict message of a result.
#include "area_gate/gate_messages.h"

#include <algorithm>
#include <stdexcept>

namespace area_gate
{
namespace
{
Stamp stampOf(const ros::Time& t) { return Stamp{t.sec, t.nsec}; }

// The stamp as it came, not normalised: ros::Time(sec, nsec) would throw on
// nanoseconds of 1e9 or more near the end of its range.
ros::Time timeOf(const Stamp& s)
{
  ros::Time t;
  t.sec = s.sec;
  t.nsec = s.nsec;
  return t;
}
}  // namespace

// Covers the eight arrays that frameView() exposes; an array added to the view must be added here
// too, or its length goes unchecked.
size_t shortestTargetArray(const radar_msgs::RadarTarget& radar)
{
  return std::min({radar.x.size(), radar.y.size(), radar.z.size(), radar.radial_velocity.size(),
                   radar.f32_array_8.size(), radar.intensity.size(), radar.target_class.size(),
                   radar.target_flag.size()});
}

FrameView frameView(const radar_msgs::RadarTarget& radar)
{
  // Checked before a pointer is taken, because the view carries one count for all arrays and no
  // lengths. Longer arrays pass; a count of 3 with one array of 2 throws. A count of 0 passes with
  // empty arrays.
  if (shortestTargetArray(radar) < radar.target_count)
    throw std::out_of_range("radar frame " + std::to_string(radar.header.seq) +
                            ": an array is shorter than target_count");
  FrameView v;
  v.seq = radar.header.seq;
  v.stamp = stampOf(radar.header.stamp);
  v.target_count = radar.target_count;
  // The view borrows the message's storage from here on, so the message must outlive it and its
  // arrays must not be resized meanwhile.
  v.x = radar.x.data();
  v.y = radar.y.data();
  v.z = radar.z.data();
  v.radial_velocity = radar.radial_velocity.data();
  v.f32_array_8 = radar.f32_array_8.data();
  v.intensity = radar.intensity.data();
  v.target_class = radar.target_class.data();
  v.target_flag = radar.target_flag.data();
  return v;
}

ChassisView chassisView(const radar_msgs::ChassisMsg& chassis)
{
  ChassisView v;
  v.stamp = stampOf(chassis.header.stamp);
  v.longitude = chassis.longitude;
  v.latitude = chassis.latitude;
  v.velocity_x = chassis.velocity_x;
  v.velocity_y = chassis.velocity_y;
  v.heading = chassis.heading;
  return v;
}

double groundSpeed(const radar_msgs::ChassisMsg& chassis)
{
  return groundSpeed(chassis.velocity_x, chassis.velocity_y);
}

void fillVerdict(const FrameResult& result, const std::string& radar_topic, const std::string& frame_id,
                 radar_check_msgs::Verdict& verdict)
{
  verdict.header.seq = 0;
  // The verdict carries the radar frame's stamp in its header and the chassis sample's stamp
  // apart; GateHealth::pairingOffset() subtracts the second from the first.
  verdict.header.stamp = timeOf(result.stamp);
  verdict.header.frame_id = frame_id;
  verdict.radar_topic = radar_topic;
  // The radar frame's sequence number travels here, while the verdict's own header.seq is set to
  // 0.
  verdict.seq = result.seq;
  verdict.chassis_stamp = timeOf(result.chassis_stamp);
  verdict.kept = static_cast<uint32_t>(result.keptCount());
  verdict.area_x = result.area.area_x;
  verdict.max_x = result.max_x;
  verdict.min_x = result.min_x;
  verdict.window_kept = result.window_kept;
  verdict.window_length = result.window_length;
  verdict.window_needed = result.window_needed;
  verdict.passed = result.passed;
}
}  // namespace area_gate
