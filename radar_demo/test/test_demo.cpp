// The drive-by demo end to end: roslaunch starts the simulator, the gate and the
// tally on this test's master; the gate must pass while the object is ahead
// and fail once the vehicle has passed it, and the launch must end cleanly.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_test_tools/node_process.h"

TEST(Demo, DriveByPassesThenFails)
{
  // 2 m a frame from 80 m before the object: it is passed at about frame 40.
  radar_test_tools::NodeProcess launch("/usr/bin/roslaunch",
                                       {"radar_demo", "demo.launch", "duration:=3", "rate_factor:=2", "speed:=40"});
  ASSERT_EQ(0, launch.wait(120.0)) << launch.err();

  std::vector<std::string> verdicts;
  int tally_lines = 0;
  std::istringstream out(launch.out());
  for (std::string line; std::getline(out, line);)
  {
    if (line.rfind("Radar_point_0,", 0) == 0)
      verdicts.push_back(line.substr(line.rfind(',') + 1));
    else if (line.rfind(">>> Check:\tRD_0,", 0) == 0)
      ++tally_lines;
  }
  ASSERT_GE(verdicts.size(), 40u) << launch.out();
  EXPECT_GE(tally_lines, 40) << launch.out();

  // Some stretch of passes while approaching, then only fails at the end.
  const auto first_pass = std::find(verdicts.begin(), verdicts.end(), std::string("pass"));
  ASSERT_NE(verdicts.end(), first_pass) << launch.out();
  const auto last_pass = std::find(verdicts.rbegin(), verdicts.rend(), std::string("pass")).base();
  EXPECT_GE(std::count(first_pass, last_pass, std::string("pass")), 20);
  EXPECT_GE(verdicts.end() - last_pass, 10);
  EXPECT_EQ(verdicts.end() - last_pass, std::count(last_pass, verdicts.end(), std::string("fail")));
}
