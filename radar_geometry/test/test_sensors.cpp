// The sensors file and the in-view decision: the values it gives per radar,
// the errors it names, and the field of view and range at their edges.
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_geometry/sensors.h"

using radar_geometry::RadarView;
using radar_geometry::SensorModel;
using radar_geometry::Vec3;

namespace
{
std::string makeTempDir()
{
  char name[] = "/tmp/radar_geometry_sensors_XXXXXX";
  return mkdtemp(name);
}
}  // namespace

TEST(Sensors, FileReadAndRefused)
{
  const std::string dir = makeTempDir();
  auto file = [&](const std::string& name, const std::string& text)
  {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };

  SensorModel model;
  ASSERT_EQ("", radar_geometry::loadSensors(file("ok.yaml",
                                                 "field_of_view: 100\nmax_range: 90\nobject_height: 0.2\n"
                                                 "radars:\n  2: {field_of_view: 60}\n  5: {max_range: 40}\n"),
                                            model));
  EXPECT_EQ(100, model.of(0).field_of_view);
  EXPECT_EQ(90, model.of(0).max_range);
  EXPECT_EQ(60, model.of(2).field_of_view);
  EXPECT_EQ(90, model.of(2).max_range);  // the radar's own key only; the rest from the top
  EXPECT_EQ(100, model.of(5).field_of_view);
  EXPECT_EQ(40, model.of(5).max_range);
  EXPECT_EQ(0.2, model.object_height);
  ASSERT_EQ("", radar_geometry::loadSensors(file("empty.yaml", ""), model));
  EXPECT_EQ(120, model.of(3).field_of_view);  // the simulator's defaults
  EXPECT_EQ(150, model.of(3).max_range);

  struct Case
  {
    const char* name;
    std::string text;
    std::string error;  // after "<path>: "
  };
  const std::vector<Case> cases = {
      {"unknown key", "fov: 90\n", "fov: unknown key (field_of_view, max_range, object_height, radars)"},
      {"negative field of view", "field_of_view: -1\n", "field_of_view: expected a number from 0 to 360"},
      {"not a number", "max_range: far\n", "max_range: expected a number from 0 to 1000000"},
      {"not finite", "max_range: .inf\n", "max_range: expected a number from 0 to 1000000"},
      {"radar out of range", "radars:\n  7: {max_range: 3}\n", "radars: \"7\" is not a radar number from 0 to 5"},
      {"unknown key of a radar", "radars:\n  1: {height: 3}\n",
       "radars: 1: height: unknown key (field_of_view, max_range)"},
      {"radars not a mapping", "radars: [1, 2]\n",
       "radars: expected a mapping from radar number to field_of_view and max_range"},
      {"not a mapping", "- 1\n", "expected a mapping of field_of_view, max_range, object_height and radars"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = file("bad.yaml", c.text);
    EXPECT_EQ(path + ": " + c.error, radar_geometry::loadSensors(path, model));
  }
  EXPECT_EQ(0u,
            radar_geometry::loadSensors(file("broken.yaml", "a: [1\n"), model).find(dir + "/broken.yaml: not YAML: "));
  EXPECT_EQ(dir + "/none.yaml: cannot be read", radar_geometry::loadSensors(dir + "/none.yaml", model));
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Sensors, InViewAtTheEdges)
{
  SensorModel model;
  model.fallback.field_of_view = 90;
  model.fallback.max_range = 50;
  model.object_height = 0;
  const radar_geometry::Mounting ahead;  // at the vehicle origin, looking ahead
  const radar_geometry::Mounting left(2, 0, 0, static_cast<float>(M_PI / 2), 0, 0);  // 2 m ahead, looking left
  struct Case
  {
    const char* name;
    const radar_geometry::Mounting& mounting;
    double x, y;
    bool in_view;
  };
  const std::vector<Case> cases = {
      {"straight ahead", ahead, 30, 0, true},
      {"44 degrees to the left", ahead, 10, 10 * std::tan(44 * M_PI / 180), true},
      {"46 degrees to the right", ahead, 10, -10 * std::tan(46 * M_PI / 180), false},
      {"just inside the range", ahead, 49.9, 0, true},
      {"just beyond the range", ahead, 50.1, 0, false},
      {"behind", ahead, -10, 0, false},
      {"left of a left-looking radar", left, 2, 20, true},
      {"ahead of a left-looking radar", left, 30, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.in_view, model.inView(0, c.mounting, c.x, c.y));
  }
}

TEST(Sensors, InViewOfOneRadar)
{
  const auto at = [](double range, double azimuth_deg, double z) {
    return Vec3{range * std::cos(azimuth_deg * M_PI / 180), range * std::sin(azimuth_deg * M_PI / 180), z};
  };
  RadarView wedge;  // 60 degrees, 100 m
  wedge.field_of_view = 60;
  wedge.max_range = 100;
  RadarView all_round;
  all_round.field_of_view = 360;
  all_round.max_range = 100;
  RadarView needle;
  needle.field_of_view = 0;
  needle.max_range = 100;
  struct Case
  {
    const char* name;
    const RadarView& view;
    Vec3 point;
    bool in_view;
  };
  const std::vector<Case> cases = {
      {"on the axis at the range", wedge, {100, 0, 0}, true},
      {"on the axis beyond the range", wedge, {100.001, 0, 0}, false},
      {"29.9 degrees to the left", wedge, at(50, 29.9, 0), true},
      {"30.1 degrees to the left", wedge, at(50, 30.1, 0), false},
      {"30.1 degrees to the right", wedge, at(50, -30.1, 0), false},
      {"the height counts for the range: 100.6 m", wedge, {80, 0, 61}, false},
      {"the height counts for the range: 99.4 m", wedge, {80, 0, 59}, true},
      {"the height does not count for the angle", wedge, {10, 5, 50}, true},
      {"behind", wedge, {-10, 0, 0}, false},
      {"behind, all round", all_round, {-10, 0, 0}, true},
      {"on the axis of a zero field of view", needle, {10, 0, 0}, true},
      {"beside the axis of a zero field of view", needle, {10, 0.001, 0}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.in_view, radar_geometry::inView(c.view, c.point));
  }
}
