// Line-strip markers of the check area, drawn in the vehicle frame. Each
// lives kMarkerLifetimeS: a gate that stops judging (it ended, or its frames
// stopped) leaves no area in the view, while every verdict renews them.
#include <geometry_msgs/Point.h>

#include "area_gate/area_gate.h"

namespace
{
// How long a display keeps a marker that no later one replaces, s: some
// frames of a 20 Hz radar, so that a gap of a frame or two does not blink.
const double kMarkerLifetimeS = 1.0;

geometry_msgs::Point planarPoint(double x, double y)
{
  geometry_msgs::Point p;
  p.x = x;
  p.y = y;
  p.z = 0;
  return p;
}

void setClosedOutline(visualization_msgs::Marker& marker, const std::vector<pointXY>& outline)
{
  marker.points.clear();
  for (const pointXY& v : outline)
    marker.points.push_back(planarPoint(v.x, v.y));
  if (!outline.empty())
    marker.points.push_back(planarPoint(outline[0].x, outline[0].y));
}
}  // namespace

std::array<visualization_msgs::Marker, 3> Area_Gate::areaMarkers(const CheckArea& area)
{
  AreaMarkerSet markers;
  markers.fill(area);
  return markers.markers;
}

void AreaMarkerSet::fill(const CheckArea& area)
{
  struct Look
  {
    const char* frame_id;
    const char* ns;
    float r, g, b;
  };
  const Look looks[3] = {
      {"check_area", "strip", 0, 1, 0}, {"ori_area", "strip_ori", 1, 0, 0}, {"enlarge_area", "strip_enlarge", 0, 0, 1}};
  for (int i = 0; i < 3; ++i)
  {
    visualization_msgs::Marker& marker = markers[i];
    marker.header.frame_id = looks[i].frame_id;
    marker.header.stamp = ros::Time::now();
    marker.ns = looks[i].ns;
    marker.id = i;
    marker.type = visualization_msgs::Marker::LINE_STRIP;
    marker.action = visualization_msgs::Marker::ADD;
    marker.pose.orientation.w = 1;
    marker.scale.x = 0.5;
    marker.lifetime = ros::Duration(kMarkerLifetimeS);
    marker.color.r = looks[i].r;
    marker.color.g = looks[i].g;
    marker.color.b = looks[i].b;
    marker.color.a = 1;
  }

  area.outlines(outlines);
  for (int i = 0; i < 3; ++i)
    setClosedOutline(markers[i], outlines[i]);
}
