// The view's markers: vehicle, fields of view, check areas by state, legend.
#include "radar_board/view_markers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <radar_geometry/geodesy.h>

namespace radar_board
{
namespace
{
using radar_geometry::kPi;
const int kWedgeSteps = 24;
const double kAreaStep = 0.12;   // each further radar's outline is this share larger
const double kTextHeight = 2.2;  // m

std_msgs::ColorRGBA colour(const char* hex, double alpha = 1.0)
{
  const unsigned long rgb = std::strtoul(hex + 1, nullptr, 16);
  std_msgs::ColorRGBA c;
  c.r = ((rgb >> 16) & 0xff) / 255.0f;
  c.g = ((rgb >> 8) & 0xff) / 255.0f;
  c.b = (rgb & 0xff) / 255.0f;
  c.a = static_cast<float>(alpha);
  return c;
}

geometry_msgs::Point point(double x, double y, double z = 0)
{
  geometry_msgs::Point p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

visualization_msgs::Marker base(const std::string& frame, const std::string& ns, int id, int type)
{
  visualization_msgs::Marker m;
  m.header.frame_id = frame;
  m.ns = ns;
  m.id = id;
  m.type = type;
  m.action = visualization_msgs::Marker::ADD;
  m.pose.orientation.w = 1;
  m.scale.x = m.scale.y = m.scale.z = 1;
  return m;
}

visualization_msgs::Marker text(const std::string& frame, const std::string& ns, int id, double x, double y,
                                const std::string& words, const std_msgs::ColorRGBA& c)
{
  visualization_msgs::Marker m = base(frame, ns, id, visualization_msgs::Marker::TEXT_VIEW_FACING);
  m.pose.position = point(x, y, 1);
  m.scale.z = kTextHeight;
  m.color = c;
  m.text = words;
  return m;
}
}  // namespace

visualization_msgs::Marker vehicleOutline(const ViewSettings& view)
{
  visualization_msgs::Marker m = base(view.vehicle_frame, "vehicle", 0, visualization_msgs::Marker::LINE_STRIP);
  const double rear = view.vehicle_rear, front = rear + view.vehicle_length, half = view.vehicle_width / 2;
  // The outline with a point at the front, so that the heading shows.
  m.points = {point(rear, -half),       point(front - 0.8, -half), point(front, 0),
              point(front - 0.8, half), point(rear, half),         point(rear, -half)};
  m.scale.x = 0.25;
  m.color = colour("#ffffff");
  return m;
}

visualization_msgs::Marker fieldOfView(const ViewSettings& view, int radar)
{
  visualization_msgs::Marker m =
      base("radar_" + std::to_string(radar), "field of view", radar, visualization_msgs::Marker::TRIANGLE_LIST);
  const radar_geometry::RadarView& sensor = view.sensors.of(radar);
  const double half = sensor.field_of_view * kPi / 360.0, range = sensor.max_range;
  for (int i = 0; i < kWedgeSteps; ++i)
  {
    const double a = -half + 2 * half * i / kWedgeSteps, b = -half + 2 * half * (i + 1) / kWedgeSteps;
    m.points.push_back(point(0, 0, -0.05));
    m.points.push_back(point(range * std::cos(a), range * std::sin(a), -0.05));
    m.points.push_back(point(range * std::cos(b), range * std::sin(b), -0.05));
  }
  m.color = colour("#4da6ff", 0.07);
  return m;
}

std::vector<visualization_msgs::Marker> checkArea(const visualization_msgs::Marker& gate_area, const Row& row,
                                                  int index)
{
  if (gate_area.points.size() < 2)
    return {};
  double cx = 0, cy = 0, min_y = 1e9;
  outlineMiddle(gate_area, cx, cy);
  const double scale = 1 + kAreaStep * index;
  visualization_msgs::Marker area =
      base(gate_area.header.frame_id, "check area", row.radar, visualization_msgs::Marker::LINE_STRIP);
  for (const geometry_msgs::Point& p : gate_area.points)
  {
    area.points.push_back(point(cx + scale * (p.x - cx), cy + scale * (p.y - cy), 0.1));
    min_y = std::min(min_y, area.points.back().y);
  }
  area.points.push_back(area.points.front());  // closed
  area.scale.x = 0.3;
  area.color = colour(stateColour(row.state));
  // The words to the right of the areas (negative y; the view from above has
  // the vehicle's x up), one line per radar, the first shown on top.
  visualization_msgs::Marker word = text(
      gate_area.header.frame_id, "state", row.radar, cx + kTextHeight * (2.5 - 1.2 * index), min_y - 4 * kTextHeight,
      std::to_string(row.radar) + " " + stateWord(row.state), colour(stateColour(row.state)));
  return {area, word};
}

std::vector<visualization_msgs::Marker> legend(const ViewSettings& view, const std::vector<int>& radars)
{
  const std::pair<State, const char*> states[] = {{State::kPass, "PASS"},
                                                  {State::kFail, "FAIL"},
                                                  {State::kWait, "WAIT: fewer frames than needed"},
                                                  {State::kNoData, "NO DATA / STALE"},
                                                  {State::kOutOfView, "OUT OF VIEW"},
                                                  {State::kSetup, "SETUP: set-up error"}};
  std::vector<visualization_msgs::Marker> lines;
  // Ahead and to the left of the vehicle: the top left of the view from
  // above (x up), one line below the other, centred 22 m to the left so that
  // the longest line (some 31 m wide) stays inside the drive view's 83 m
  // (its 430 pixels beside the docked panels at 5.2 pixels a metre).
  const double x = 80, y = 22;
  int id = 0;
  const auto add = [&](const std::string& words, const std_msgs::ColorRGBA& c)
  {
    lines.push_back(text(view.vehicle_frame, "legend", id, x - id * kTextHeight * 1.3, y, words, c));
    ++id;
  };
  for (const auto& s : states)
    add(s.second, colour(stateColour(s.first)));
  // The radars by their field of view and range, in the order first shown.
  std::vector<std::pair<std::string, const radar_geometry::RadarView*>> wedges;
  for (int radar : radars)
  {
    const radar_geometry::RadarView& sensor = view.sensors.of(radar);
    auto same = std::find_if(
        wedges.begin(), wedges.end(),
        [&](const std::pair<std::string, const radar_geometry::RadarView*>& w)
        { return w.second->field_of_view == sensor.field_of_view && w.second->max_range == sensor.max_range; });
    if (same == wedges.end())
      wedges.emplace_back(std::to_string(radar), &sensor);
    else
      same->first += "," + std::to_string(radar);
  }
  for (const auto& w : wedges)
  {
    char fov[96];
    std::snprintf(fov, sizeof(fov), "wedge%s: view %.0f\u00b0, %.0f m",
                  wedges.size() == 1 ? "" : (" " + w.first).c_str(), w.second->field_of_view, w.second->max_range);
    add(fov, colour("#4da6ff"));
  }
  add("white: vehicle", colour("#ffffff"));
  return lines;
}
}  // namespace radar_board
