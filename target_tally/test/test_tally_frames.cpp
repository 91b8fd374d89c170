// Frames tallied without a master: the exact tally line of each frame, the
// frames that are dropped for short arrays, and how the radar number is read.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_test_tools/frames.h"
#include "target_tally/target_tally.h"

using radar_test_tools::makeFrame;
using radar_test_tools::Target;

namespace
{
// Builds a frame with one target per entry of classes. flags must be at least as long, because the
// loop runs to classes.size() and reads both vectors by the same index.
radar_msgs::RadarTarget frameOf(const std::vector<uint16_t>& classes, const std::vector<uint16_t>& flags,
                                uint32_t seq = 0)
{
  std::vector<Target> targets(classes.size());
  for (size_t i = 0; i < classes.size(); ++i)
  {
    targets[i].target_class = classes[i];
    targets[i].target_flag = flags[i];
  }
  return makeFrame(seq, ros::Time(1000, 0), targets);
}

// Text expected before the counts. It has no trailing newline, since these tests compare the tally
// string itself and not a process's output.
std::string line(const std::string& counts) { return ">>> Check:\tRD_" + counts; }
}  // namespace

TEST(TallyFrames, Lines)
{
  struct Case
  {
    const char* name;
    std::string radar_num;
    radar_msgs::RadarTarget frame;
    std::string line;
  };
  // Three targets of class 1 and flag 0, with the count then lowered to 2. Surplus array elements
  // are ignored, not treated as an error, so the tally shows 2 in each place where three would
  // show 3.
  radar_msgs::RadarTarget longer = frameOf({1, 1, 1}, {0, 0, 0});
  longer.target_count = 2;
  // The fields are the radar index, the number of targets, the counts of classes 1, 3, 4, 5 and 6,
  // then the counts of flags 0 and 1. In the first case, classes 1,1,4,6,2 give 2,0,1,0,1 and
  // flags 0,1,1,0,7 give 2,2; class 2 and flag 7 show up only in the total of 5. The index is the
  // last character minus '0': 'x' is 120 - 48 = 72, and 0xe9 read as a signed char is -23 - 48 =
  // -71.
  const std::vector<Case> cases = {
      {"classes and flags", "3", frameOf({1, 1, 4, 6, 2}, {0, 1, 1, 0, 7}), line("3,5,2,0,1,0,1,2,2,")},
      {"empty frame: the index and eight zeros", "3", frameOf({}, {}), line("3,0,0,0,0,0,0,0,0,")},
      {"radar 1, empty frame", "1", frameOf({}, {}), line("1,0,0,0,0,0,0,0,0,")},
      {"classes 0, 2, 7 and flags from 2 up count only as targets", "3", frameOf({0, 2, 7, 5, 3}, {2, 3, 9, 1, 0}),
       line("3,5,0,1,0,1,0,1,1,")},
      {"arrays longer than target_count: only the first two count", "3", longer, line("3,2,2,0,0,0,0,2,0,")},
      {"one target of class 6, flag 1", "3", frameOf({6}, {1}), line("3,1,0,0,0,0,1,0,1,")},
      {"class 4, flag 1", "5", frameOf({4}, {1}), line("5,1,0,0,1,0,0,0,1,")},
      {"radar 10: the last character gives the index", "10", frameOf({}, {}), line("0,0,0,0,0,0,0,0,0,")},
      {"radar x: 'x' - '0'", "x", frameOf({}, {}), line("72,0,0,0,0,0,0,0,0,")},
      {"empty radar number: index 0", "", frameOf({1}, {0}), line("0,1,1,0,0,0,0,1,0,")},
      {"a character above 127 counts as negative", "\xe9", frameOf({}, {}), line("-71,0,0,0,0,0,0,0,0,")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const FrameTally tally = Target_Tally::tallyFrame(c.radar_num, c.frame);
    EXPECT_EQ(c.line, tally.line);
    // A tallied frame leaves dropped empty, and a dropped one leaves line empty, so a caller can
    // tell the two outcomes apart.
    EXPECT_EQ("", tally.dropped);
  }
}

TEST(TallyFrames, ShortArraysDropTheFrame)
{
  struct Case
  {
    const char* name;
    // Damages a valid three-target frame in place, leaving target_count larger than at least one
    // array.
    std::function<void(radar_msgs::RadarTarget&)> spoil;
    std::string dropped;
  };
  // The number reported is the size of the shorter array: 2 against 3 in the first case, 0 against
  // 3 in the second.
  const std::vector<Case> cases = {
      {"target_class one short", [](radar_msgs::RadarTarget& f) { f.target_class.pop_back(); },
       "Radar_point_3: dropped frame seq 4: target_count is 3 but target_class/target_flag hold only 2 elements"},
      {"target_flag empty", [](radar_msgs::RadarTarget& f) { f.target_flag.clear(); },
       "Radar_point_3: dropped frame seq 4: target_count is 3 but target_class/target_flag hold only 0 elements"},
      {"largest count, every array empty",
       [](radar_msgs::RadarTarget& f)
       {
         f = radar_msgs::RadarTarget();
         // The assignment above also reset the header, so the sequence number expected in the
         // message is set again.
         f.header.seq = 4;
         f.target_count = 4294967295u;
       },
       "Radar_point_3: dropped frame seq 4: target_count is 4294967295 but target_class/target_flag hold only 0 "
       "elements"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Built anew for each case so that one case's damage does not carry over to the next.
    radar_msgs::RadarTarget frame = frameOf({1, 1, 1}, {0, 0, 0}, 4);
    c.spoil(frame);
    const FrameTally tally = Target_Tally::tallyFrame("3", frame);
    EXPECT_EQ(c.dropped, tally.dropped);
    EXPECT_EQ("", tally.line);
  }
}

TEST(TallyFrames, RadarNumFromParameterValue)
{
  struct Case
  {
    const char* name;
    XmlRpc::XmlRpcValue value;
    std::string radar_num;
  };
  // A default-constructed XmlRpcValue has no type and stands for an unset parameter. The double
  // falls back to "1"; it is neither truncated to "2" nor printed as "2.5".
  const std::vector<Case> cases = {
      {"a string as given", XmlRpc::XmlRpcValue("10"), "10"},
      {"an empty string stays empty", XmlRpc::XmlRpcValue(""), ""},
      {"an integer as its decimal text", XmlRpc::XmlRpcValue(3), "3"},
      {"a negative integer", XmlRpc::XmlRpcValue(-2), "-2"},
      {"absent: the default", XmlRpc::XmlRpcValue(), "1"},
      {"a double: the default", XmlRpc::XmlRpcValue(2.5), "1"},
      {"a boolean: the default", XmlRpc::XmlRpcValue(true), "1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.radar_num, Target_Tally::radarNumFrom(c.value));
  }
}
