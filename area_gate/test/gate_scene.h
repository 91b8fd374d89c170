// A scene for computing frames without a master: the vehicle stands at
// longitude 0, latitude 0, heads east (compass 90) at ground speed 5, so the
// vehicle frame's x points east and y north, and a point x metres ahead and
// y metres to the left lies at longitude x / 111319.5, latitude y / 111319.5.
#ifndef AREA_GATE_TEST_GATE_SCENE_H
#define AREA_GATE_TEST_GATE_SCENE_H

#include <vector>

#include <ros/time.h>

#include "area_gate/gate_core.h"
#include "area_gate/gate_messages.h"
#include "radar_test_tools/frames.h"

namespace gate_scene
{
using radar_test_tools::Target;

inline double degrees(double metres) { return metres / 111319.5; }

inline radar_msgs::ChassisMsg chassis() { return radar_test_tools::makeChassis(ros::Time(), 0, 0, 3, 4, 90); }

// Rectangle mode around the point (x, y) of the vehicle frame.
inline void rectangleAt(area_gate::GateParameters& gate, double x, double y)
{
  gate.polygon_method = 0;
  gate.target_longitude = degrees(x);
  gate.target_latitude = degrees(y);
}

// Polygon mode with the given (x, y) vertices of the vehicle frame.
inline void polygonOf(area_gate::GateParameters& gate, const std::vector<pointXY>& vertices)
{
  gate.polygon_method = 1;
  gate.vertex_list.clear();
  for (const pointXY& v : vertices)
  {
    gate.vertex_list.push_back(degrees(v.x));
    gate.vertex_list.push_back(degrees(v.y));
  }
}

// A target at (x, y, 0) of the radar frame with radial velocity v.
inline Target at(float x, float y, float v)
{
  Target t;
  t.x = x;
  t.y = y;
  t.radial_velocity = v;
  return t;
}
}  // namespace gate_scene

#endif  // AREA_GATE_TEST_GATE_SCENE_H
