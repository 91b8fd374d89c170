// Per-frame work of the node: the check area, the radial speed gate, the
// area test, the window of recent frames and the verdict.
#include <algorithm>
#include <cmath>
#include <iostream>

#include <pcl_conversions/pcl_conversions.h>
#include <radar_names/topics.h>

#include "area_gate/area_gate.h"
#include "area_gate/verdict_line.h"

size_t Area_Gate::shortestTargetArray(const radar_msgs::RadarTarget& radar)
{
  return std::min({radar.x.size(), radar.y.size(), radar.z.size(), radar.radial_velocity.size(),
                   radar.f32_array_8.size(), radar.intensity.size(), radar.target_class.size(),
                   radar.target_flag.size()});
}

double Area_Gate::groundSpeed(const radar_msgs::ChassisMsg& chassis)
{
  return std::sqrt(
      static_cast<double>(chassis.velocity_x * chassis.velocity_x + chassis.velocity_y * chassis.velocity_y));
}

bool Area_Gate::callback(const radar_msgs::RadarTarget::ConstPtr& radar,
                         const radar_msgs::ChassisMsg::ConstPtr& chassis)
{
  const size_t shortest = shortestTargetArray(*radar);
  if (shortest < radar->target_count)
  {
    ROS_WARN_STREAM_THROTTLE(1.0, "dropped radar frame " << radar->header.seq << ": target_count "
                                                         << radar->target_count << " but an array holds only "
                                                         << shortest << " elements");
    return false;
  }
  CheckArea area;
  const radar_check_msgs::Verdict verdict = processFrame(*radar, *chassis, area);
  std::cout << verdictLine(verdict) << std::endl;

  pcl::toROSMsg(cloud, cloud_msg);
  cloud_msg.header.frame_id = pub_name;
  cloud_msg.header.stamp = ros::Time::now();
  pub_cloud.publish(cloud_msg);

  const std::array<visualization_msgs::Marker, 3> markers = areaMarkers(area);
  pub_check_area.publish(markers[0]);
  pub_ori_area.publish(markers[1]);
  pub_enlarge_area.publish(markers[2]);
  pub_verdict.publish(verdict);
  health.recordVerdict(verdict, ros::WallTime::now().toSec());
  return true;
}

radar_check_msgs::Verdict Area_Gate::processFrame(const radar_msgs::RadarTarget& radar,
                                                  const radar_msgs::ChassisMsg& chassis, CheckArea& area)
{
  cloud.clear();
  cloud.height = 1;
  kept_count = 0;
  min_x = 999;
  max_x = -999;
  center_x = 0;
  center_y = 0;

  const double speed = groundSpeed(chassis);
  const double heading = heading2enu(chassis.heading);
  area = checkArea(pointLONandLAT{chassis.longitude, chassis.latitude}, heading);
  const float area_x = area.area_x, area_y = area.area_y;

  // Squares and sum in single precision, the root and the division in double.
  expected_v = area_x * speed / std::sqrt(static_cast<double>(area_x * area_x + area_y * area_y));
  const double v_low = std::fabs((1 - tolerantV) * expected_v);
  const double v_high = std::fabs((1 + tolerantV) * expected_v);

  const radar_geometry::Mounting mounting(calib_x, calib_y, calib_z, calib_yaw, calib_pitch, calib_roll);
  // The frame handler drops frames with short arrays before they come here;
  // a direct caller gets what a checked read of a short array throws.
  if (shortestTargetArray(radar) < radar.target_count)
    throw std::out_of_range("radar frame " + std::to_string(radar.header.seq) +
                            ": an array is shorter than target_count");
  // The radial speed is the same in every frame: the speed gate comes first,
  // over all targets without a branch (the targets that pass it are random
  // to a branch predictor), then the position in the vehicle frame of those
  // it lets through, and the whole target only for those that are kept.
  in_band.resize(radar.target_count);
  size_t passed = 0;
  for (uint32_t k = 0; k < radar.target_count; ++k)
  {
    const double v = std::fabs(radar.radial_velocity[k]);
    in_band[passed] = k;
    passed += static_cast<size_t>((v_low < v) & (v < v_high));
  }
  for (size_t i = 0; i < passed; ++i)
  {
    const uint32_t k = in_band[i];
    const float radial_velocity = radar.radial_velocity[k];
    float x = radar.x[k], y = radar.y[k], z = radar.z[k];
    mounting.apply(x, y, z);
    if (!area.contains(x, y))
      continue;
    pcl::PointXYZINormal p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.normal_x = radial_velocity;
    p.normal_y = radar.f32_array_8[k];
    p.normal_z = static_cast<float>(radar.target_flag[k]);
    p.intensity = radar.intensity[k];
    p.curvature = static_cast<float>(radar.target_class[k]);
    cloud.push_back(p);
    ++kept_count;
    min_x = findsmaller(min_x, p.x);
    max_x = findbigger(max_x, p.x);
  }

  radar_check_msgs::Verdict verdict;
  verdict.header.stamp = radar.header.stamp;
  verdict.header.frame_id = radar.header.frame_id;
  verdict.radar_topic = radar_names::radarTopic(radar_num);
  verdict.seq = radar.header.seq;
  verdict.chassis_stamp = chassis.header.stamp;
  verdict.kept = kept_count;
  verdict.area_x = area_x;
  verdict.max_x = max_x;
  verdict.min_x = min_x;
  verdict.window_kept = recordFrame(kept_count != 0 ? 1 : 0);
  verdict.window_length = history_length;
  verdict.window_needed = check_frame_count;
  verdict.passed = verdict.window_kept >= check_frame_count;
  return verdict;
}

long long Area_Gate::recordFrame(int kept)
{
  history_sum += kept;
  ++history_length;
  if (check_frame_number < 0)
    return history_sum;
  const size_t length = static_cast<size_t>(check_frame_number);
  if (frame_history.size() < length)
  {
    frame_history.push_back(kept);
    return history_sum;
  }
  --history_length;
  if (length == 0)  // the frame leaves the window at once
  {
    history_sum -= kept;
    return history_sum;
  }
  // A full window: the new entry takes the oldest one's place.
  history_sum -= frame_history[history_oldest];
  frame_history[history_oldest] = kept;
  history_oldest = (history_oldest + 1) % length;
  return history_sum;
}
