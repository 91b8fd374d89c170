// Per-frame work of the node: the core's verdict on each pair, the printed
// line, and the cloud, markers and verdict published.
#include <cstring>
#include <iostream>

#include <pcl_conversions/pcl_conversions.h>
#include <radar_names/topics.h>
#include <ros/console.h>

#include "area_gate/area_gate.h"
#include "area_gate/gate_messages.h"
#include "area_gate/verdict_line.h"

bool Area_Gate::callback(const radar_msgs::RadarTarget::ConstPtr& radar,
                         const radar_msgs::ChassisMsg::ConstPtr& chassis)
{
  // Must come before the core, which reads target_count elements of the arrays without checking
  // their size. With target_count 64 and an array of 60 the frame is dropped, and it takes no
  // place in the window of recent frames.
  const size_t shortest = area_gate::shortestTargetArray(*radar);
  if (shortest < radar->target_count)
  {
    ROS_WARN_STREAM_THROTTLE(1.0, "dropped radar frame " << radar->header.seq << ": target_count "
                                                         << radar->target_count << " but an array holds only "
                                                         << shortest << " elements");
    return false;
  }
  // Refers to the core's own result, which the next processFrame call overwrites; use it up within
  // this call.
  const area_gate::FrameResult& result = processFrame(*radar, *chassis);
  area_gate::fillVerdict(result, radar_names::radarTopic(core.params.radar_num), radar->header.frame_id, verdict_msg);
  // Written from the message that is published below, so the printed line and the topic agree.
  writeVerdictLine(verdict_msg, verdict_line);
  std::cout << verdict_line << '\n';  // flushed once the waiting callbacks are done

  // The cloud and the markers cost a message each; nobody listening, nobody
  // misses them.
  if (pub_cloud.getNumSubscribers() > 0)
  {
    fillCloudMessage(result, cloud_msg);
    cloud_msg.header.frame_id = core.params.pub_name;
    cloud_msg.header.stamp = ros::Time::now();
    pub_cloud.publish(cloud_msg);
  }
  // In the order of area_markers.markers, since the index below pairs publisher with marker.
  ros::Publisher* const marker_pubs[3] = {&pub_check_area, &pub_ori_area, &pub_enlarge_area};
  bool markers_heard = false;
  for (const ros::Publisher* pub : marker_pubs)
    markers_heard = markers_heard || pub->getNumSubscribers() > 0;
  if (markers_heard)
  {
    area_markers.fill(result.area);
    for (int i = 0; i < 3; ++i)
      if (marker_pubs[i]->getNumSubscribers() > 0)
        marker_pubs[i]->publish(area_markers.markers[i]);
  }
  pub_verdict.publish(verdict_msg);
  // Wall time, so it goes on even where ROS time is simulated and stands still.
  health.recordVerdict(verdict_msg, ros::WallTime::now().toSec());
  return true;
}

const area_gate::FrameResult& Area_Gate::processFrame(const radar_msgs::RadarTarget& radar,
                                                      const radar_msgs::ChassisMsg& chassis)
{
  const area_gate::FrameResult& result =
      core.processFrame(area_gate::frameView(radar), area_gate::chassisView(chassis));
  // An unusable area is logged, yet the frame still gets a verdict, with no target kept.
  if (result.area.kind == CheckArea::kUnusable)
    ROS_ERROR(">>>>> number of vertexes of polygon error!");
  return result;
}

// Gives copies of the area and verdict that outlast the next frame and publishes nothing, but
// still advances the core's window like the call it wraps.
radar_check_msgs::Verdict Area_Gate::processFrame(const radar_msgs::RadarTarget& radar,
                                                  const radar_msgs::ChassisMsg& chassis, CheckArea& area)
{
  const area_gate::FrameResult& result = processFrame(radar, chassis);
  area = result.area;
  radar_check_msgs::Verdict verdict;
  area_gate::fillVerdict(result, radar_names::radarTopic(core.params.radar_num), radar.header.frame_id, verdict);
  return verdict;
}

// Refills the message in place so its buffers are reused from frame to frame. The header is left
// to the caller.
void Area_Gate::fillCloudMessage(const area_gate::FrameResult& result, sensor_msgs::PointCloud2& msg)
{
  using Point = pcl::PointXYZINormal;
  // What pcl::toROSMsg writes for a cloud of these points but the points:
  // the fields, the point step and the byte order.
  static const sensor_msgs::PointCloud2 layout = []
  {
    sensor_msgs::PointCloud2 m;
    pcl::toROSMsg(pcl::PointCloud<Point>(), m);
    return m;
  }();
  // The field list is the same for each frame, so it is copied just when the message does not have
  // it yet.
  if (msg.fields.size() != layout.fields.size())
    msg.fields = layout.fields;
  const size_t n = result.kept.size();
  msg.height = 1;
  msg.width = static_cast<uint32_t>(n);
  msg.is_bigendian = layout.is_bigendian;
  msg.point_step = layout.point_step;
  msg.row_step = static_cast<uint32_t>(layout.point_step * n);
  msg.is_dense = layout.is_dense;
  // sizeof(Point) must equal the point_step above, as it does in what pcl::toROSMsg writes: at 48
  // bytes a point, 10 targets take 480 bytes.
  msg.data.resize(sizeof(Point) * n);
  for (size_t i = 0; i < n; ++i)
  {
    const area_gate::KeptTarget& t = result.kept[i];
    Point p;  // its padding as a point of a pcl cloud has it
    p.x = t.x;
    p.y = t.y;
    p.z = t.z;
    // The normal and curvature fields carry target data, not geometry. Subscribers read the values
    // by these field names, so changing the mapping changes what they get.
    p.normal_x = t.radial_velocity;
    p.normal_y = t.f32_array_8;
    p.normal_z = static_cast<float>(t.target_flag);
    p.intensity = t.intensity;
    p.curvature = static_cast<float>(t.target_class);
    std::memcpy(&msg.data[sizeof(Point) * i], &p, sizeof(Point));
  }
}
