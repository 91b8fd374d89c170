// The printed verdict line made from a verdict message: field order, the
// verdict word and the float format of the three distances.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area_gate/verdict_line.h"

namespace
{
// Compares the text made from hand-built verdict messages with exact expected lines, through
// verdictLine, which returns the line, and writeVerdictLine, which fills a string of the caller's.
// The helper takes the seven printed fields as arguments and gives the rest fixed non-zero values,
// so that one of them slipping into the line would break the comparison.
radar_check_msgs::Verdict verdict(const std::string& topic, uint32_t seq, uint32_t kept, float area_x, float max_x,
                                  float min_x, bool passed)
{
  radar_check_msgs::Verdict v;
  v.radar_topic = topic;
  v.seq = seq;
  v.kept = kept;
  v.area_x = area_x;
  v.max_x = max_x;
  v.min_x = min_x;
  v.passed = passed;
  // Fields the line does not show.
  v.header.stamp = ros::Time(1700000000, 5);
  v.header.frame_id = "radar_1";
  v.chassis_stamp = ros::Time(1700000000, 7);
  v.window_kept = 4;
  v.window_length = 5;
  v.window_needed = 3;
  return v;
}
}  // namespace

TEST(VerdictLine, Fields)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case
  {
    const char* name;
    radar_check_msgs::Verdict verdict;
    std::string line;
  };
  // Distances carry six significant digits: 123.456789 becomes 123.457. From 1e6 upwards an
  // exponent appears, so 999999 stays plain and 1234567 turns into 1.23457e+06; below 1e-4
  // likewise, so 0.0001 stays plain and 0.00001 is 1e-05. The value 4294967295 is the largest
  // uint32_t and would show as -1 if printed as signed.
  const std::vector<Case> cases = {
      {"nothing kept", verdict("Radar_point_1", 0, 0, 30, -999, 999, false), "Radar_point_1,0,0,30,-999,999,fail"},
      {"pass", verdict("Radar_point_3", 17, 2, 31.25f, 30.5f, 29, true), "Radar_point_3,17,2,31.25,30.5,29,pass"},
      {"radar number kept as text", verdict("Radar_point_04", 1, 0, 0, -999, 999, false),
       "Radar_point_04,1,0,0,-999,999,fail"},
      {"largest seq and count", verdict("Radar_point_0", 4294967295u, 4294967295u, 1, 1, 1, true),
       "Radar_point_0,4294967295,4294967295,1,1,1,pass"},
      {"six significant digits", verdict("Radar_point_5", 0, 1, 29.333334f, 123.456789f, -0.1f, true),
       "Radar_point_5,0,1,29.3333,123.457,-0.1,pass"},
      {"exponent at 1e6 and beyond", verdict("Radar_point_1", 0, 1, -5.49e6f, 999999, 1234567, false),
       "Radar_point_1,0,1,-5.49e+06,999999,1.23457e+06,fail"},
      {"exponent below 1e-4", verdict("Radar_point_1", 0, 1, 0.0001f, 0.00001f, -0.000012345f, false),
       "Radar_point_1,0,1,0.0001,1e-05,-1.2345e-05,fail"},
      {"zeros", verdict("Radar_point_1", 0, 1, 0, -0.0f, 0.5f, false), "Radar_point_1,0,1,0,-0,0.5,fail"},
      {"non-finite", verdict("Radar_point_1", 0, 1, nan, inf, -inf, false), "Radar_point_1,0,1,nan,inf,-inf,fail"},
  };
  // Shared by all rows on purpose: each call must replace the content, not append to it, whether
  // the previous line was longer or shorter.
  std::string reused = "a longer line written before, which must not show through";
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.line, verdictLine(c.verdict));
    writeVerdictLine(c.verdict, reused);
    EXPECT_EQ(c.line, reused);
  }
}
