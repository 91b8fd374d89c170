// The view's markers: each radar's wedge spans the field of view out to the
// range that the sensors file gives it (or the simulator's), the check
// areas take their radar's state colour and stay apart, the legend names
// every colour and the wedges' values.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_board/view_markers.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using namespace radar_board;

TEST(ViewMarkers, WedgesSpanEachRadarsFieldOfViewOutToItsRange)
{
  const std::string dir = radar_test_tools::makeTempDir("view_sensors_");
  const std::string file = dir + "/sensors.yaml";
  radar_test_tools::writeFile(file,
                              "field_of_view: 100\nmax_range: 90\n"
                              "radars:\n  2: {field_of_view: 60, max_range: 40}\n  5: {max_range: 30}\n");
  ViewSettings from_file;
  ASSERT_EQ("", radar_geometry::loadSensors(file, from_file.sensors));
  radar_test_tools::removeTree(dir);
  struct Case
  {
    const char* name;
    const ViewSettings& view;
    int radar;
    double field_of_view, max_range;  // degrees, m
  };
  const ViewSettings defaults;
  const std::vector<Case> cases = {
      {"no file: the simulator's", defaults, 3, 120, 150},
      {"the file's for every radar", from_file, 0, 100, 90},
      {"a radar of its own", from_file, 2, 60, 40},
      {"a radar with its own range", from_file, 5, 100, 30},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const visualization_msgs::Marker m = fieldOfView(c.view, c.radar);
    EXPECT_EQ("radar_" + std::to_string(c.radar), m.header.frame_id);
    ASSERT_EQ(0u, m.points.size() % 3);
    double min_a = 10, max_a = -10;
    for (const geometry_msgs::Point& p : m.points)
    {
      const double r = std::hypot(p.x, p.y);
      if (r < 1e-9)
        continue;
      EXPECT_NEAR(c.max_range, r, 1e-9);
      min_a = std::min(min_a, std::atan2(p.y, p.x));
      max_a = std::max(max_a, std::atan2(p.y, p.x));
    }
    EXPECT_NEAR(-c.field_of_view * M_PI / 360, min_a, 1e-9);
    EXPECT_NEAR(c.field_of_view * M_PI / 360, max_a, 1e-9);
    EXPECT_LT(m.color.a, 0.2);  // translucent
  }

  // The legend names the wedges' values: once when the shown radars share
  // them, else per set of radars.
  const auto wedgeLines = [](const ViewSettings& view, const std::vector<int>& radars)
  {
    std::vector<std::string> lines;
    for (const visualization_msgs::Marker& m : legend(view, radars))
      if (m.text.rfind("wedge", 0) == 0)
        lines.push_back(m.text);
    return lines;
  };
  EXPECT_EQ(std::vector<std::string>{"wedge: view 120\u00b0, 150 m"}, wedgeLines(defaults, {0, 1, 2}));
  EXPECT_EQ(std::vector<std::string>{"wedge: view 100\u00b0, 90 m"}, wedgeLines(from_file, {0, 1}));
  EXPECT_EQ((std::vector<std::string>{"wedge 0,1: view 100\u00b0, 90 m", "wedge 2: view 60\u00b0, 40 m",
                                      "wedge 5: view 100\u00b0, 30 m"}),
            wedgeLines(from_file, {0, 1, 2, 5}));
}

TEST(ViewMarkers, CheckAreasInTheStateColourApart)
{
  visualization_msgs::Marker gate;
  gate.header.frame_id = "check_area";
  for (const auto& xy : {std::make_pair(38.0, -1.0), {42.0, -1.0}, {42.0, -5.0}, {38.0, -5.0}})
  {
    geometry_msgs::Point p;
    p.x = xy.first;
    p.y = xy.second;
    gate.points.push_back(p);
  }
  Row pass, fail;
  pass.radar = 0;
  pass.state = State::kPass;
  fail.radar = 4;
  fail.state = State::kFail;
  const auto first = checkArea(gate, pass, 0);
  const auto second = checkArea(gate, fail, 1);
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(2u, second.size());
  EXPECT_EQ("check_area", first[0].header.frame_id);
  EXPECT_EQ(5u, first[0].points.size());         // closed
  EXPECT_DOUBLE_EQ(42.0, first[0].points[1].x);  // the first shown radar's area as the gate has it
  EXPECT_GT(second[0].points[1].x, 42.0);        // the next one's outside it
  EXPECT_EQ("0 PASS", first[1].text);
  EXPECT_EQ("4 FAIL", second[1].text);
  EXPECT_NE(first[1].pose.position.y, second[1].pose.position.y);
  EXPECT_GT(first[0].color.g, first[0].color.r);    // green
  EXPECT_GT(second[0].color.r, second[0].color.g);  // red
  EXPECT_NE(std::make_pair(first[0].ns, first[0].id), std::make_pair(second[0].ns, second[0].id));

  gate.points.resize(1);
  EXPECT_TRUE(checkArea(gate, pass, 0).empty());
}

TEST(ViewMarkers, LegendNamesEveryState)
{
  std::set<std::string> words, lines;
  for (const visualization_msgs::Marker& m : legend(ViewSettings(), {0}))
  {
    words.insert(m.text.substr(0, m.text.find(':')));
    lines.insert(m.text);
  }
  for (const char* w : {"PASS", "FAIL", "WAIT", "NO DATA / STALE", "SETUP"})
    EXPECT_EQ(1u, words.count(w)) << w;
  // WAIT's rule as the rows apply it (window_length < window_needed) and
  // board.md states it.
  EXPECT_EQ(1u, lines.count("WAIT: fewer frames than needed"));
}
