// The sensors file and the in-view decision: the values it gives per radar,
// the errors it names, and the field of view and range at their edges.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_sim/sensors.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_sim::SensorModel;

// loadSensors reports through its return value: an empty string means the model was filled,
// anything else is the error text. One model is passed to every call here, so the order of the
// loads matters.
TEST(Sensors, FileReadAndRefused)
{
  const std::string dir = radar_test_tools::makeTempDir("sensors_");
  // Returns the full path of the file it wrote, so a call can stand directly as the argument of
  // loadSensors.
  auto file = [&](const std::string& name, const std::string& text)
  {
    radar_test_tools::writeFile(dir + "/" + name, text);
    return dir + "/" + name;
  };

  SensorModel model;
  ASSERT_EQ("", radar_sim::loadSensors(file("ok.yaml",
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
  // The model still holds 100 and 90 from the load above, so this also checks that a load resets
  // what the file leaves out: radar 3 goes back to 120 and 150.
  ASSERT_EQ("", radar_sim::loadSensors(file("empty.yaml", ""), model));
  EXPECT_EQ(120, model.of(3).field_of_view);  // the simulator's defaults
  EXPECT_EQ(150, model.of(3).max_range);

  struct Case
  {
    const char* name;
    std::string text;
    std::string error;  // after "<path>: "
  };
  // Each text is well-formed YAML, so the refusal comes from checking keys and values rather than
  // from parsing; .inf, for one, is a valid YAML float.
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
    // The whole message is compared, so rewording an error or a key list means changing it here
    // too.
    EXPECT_EQ(path + ": " + c.error, radar_sim::loadSensors(path, model));
  }
  // A find result of 0 means the message starts with this prefix; the parser's own words after it
  // are left open.
  EXPECT_EQ(0u, radar_sim::loadSensors(file("broken.yaml", "a: [1\n"), model).find(dir + "/broken.yaml: not YAML: "));
  EXPECT_EQ(dir + "/none.yaml: cannot be read", radar_sim::loadSensors(dir + "/none.yaml", model));
  radar_test_tools::removeTree(dir);
}

TEST(Sensors, InViewAtTheEdges)
{
  SensorModel model;
  // The angle is the full width, 45 degrees to either side, which is why 44 degrees is in view and
  // 46 is not.
  model.fallback.field_of_view = 90;
  model.fallback.max_range = 50;
  model.object_height = 0;
  const radar_geometry::Mounting ahead;  // at the vehicle origin, looking ahead
  const radar_geometry::Mounting left(2, 0, 0, static_cast<float>(M_PI / 2), 0, 0);  // 2 m ahead, looking left
  struct Case
  {
    const char* name;
    // A reference, so the mountings must outlive the table; both are declared before it.
    const radar_geometry::Mounting& mounting;
    double x, y;
    bool in_view;
  };
  // Points are in vehicle coordinates, y positive to the left. For the left-looking radar at x =
  // 2, the point (2, 20) lies 20 m straight along its axis, while (30, 0) is 28 m away, within
  // range but 90 degrees off, so only the angle can exclude it.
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
