// The demo command end to end with six radars: tools/demo.sh starts a master
// of its own, the simulator, six gates, the tally and drive_summary; it must
// end with status 0 and no "has died" banner, and the summary table must
// count exactly the verdict lines that the gates printed.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_test_tools/node_process.h"

namespace
{
// What the printed lines of one radar add up to.
struct Lines
{
  int frames = 0, passed = 0, failed = 0, seq_gaps = 0;
  long last_seq = -1;
  std::vector<std::string> verdicts;  // in order
};

std::vector<std::string> fields(const std::string& line, char separator)
{
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, separator);)
    if (!f.empty())
      out.push_back(f);
  return out;
}
}  // namespace

TEST(Demo, SixRadarsEndWithASummaryOfThePrintedLines)
{
  // Twice as fast as real time: 6 s of wall time for the 12 s drive.
  radar_test_tools::NodeProcess demo("/bin/bash", {DEMO_SCRIPT, "--no-setup", "radars:=all", "rate_factor:=2"});
  ASSERT_EQ(0, demo.wait(120.0)) << demo.out() << demo.err();
  const std::string out = demo.out();
  EXPECT_EQ(std::string::npos, (out + demo.err()).find("has died")) << out << demo.err();

  std::map<std::string, Lines> printed;
  int tally_lines = 0;
  std::vector<std::string> table;
  bool in_table = false;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
  {
    if (line == "Drive summary")
      in_table = true;
    else if (in_table)
      table.push_back(line);
    else if (line.rfind("Radar_point_", 0) == 0)
    {
      const std::vector<std::string> f = fields(line, ',');
      ASSERT_EQ(7u, f.size()) << line;
      Lines& p = printed[f[0]];
      const long seq = std::stol(f[1]);
      ++p.frames;
      p.passed += f[6] == "pass";
      p.failed += f[6] == "fail";
      p.seq_gaps += p.last_seq >= 0 && seq > p.last_seq + 1;
      p.last_seq = seq;
      p.verdicts.push_back(f[6]);
    }
    else if (line.rfind(">>> Check:\tRD_0,", 0) == 0)
      ++tally_lines;
  }
  ASSERT_EQ(6u, printed.size()) << out;
  ASSERT_EQ(7u, table.size()) << "the table is the last thing printed:\n" << out;
  EXPECT_EQ("radar", fields(table[0], ' ').at(0));
  EXPECT_GE(tally_lines, 200) << out;

  for (size_t i = 1; i < table.size(); ++i)
  {
    const std::vector<std::string> row = fields(table[i], ' ');
    ASSERT_EQ(11u, row.size()) << table[i];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(1u, printed.count(row[0]));
    const Lines& p = printed[row[0]];
    EXPECT_GE(p.frames, 200);  // the drive has 241 frames a radar
    EXPECT_EQ(std::to_string(p.frames), row[1]);
    EXPECT_EQ(std::to_string(p.passed), row[2]);
    EXPECT_EQ(std::to_string(p.failed), row[3]);
    EXPECT_EQ(std::to_string(p.seq_gaps), row[8]);
    EXPECT_NE("-", row[10]) << "no ground truth";
  }

  // Radar 0 passes while the object is ahead and only fails once it is
  // passed.
  const std::vector<std::string>& front = printed["Radar_point_0"].verdicts;
  const auto first_pass = std::find(front.begin(), front.end(), std::string("pass"));
  ASSERT_NE(front.end(), first_pass);
  const auto last_pass = std::find(front.rbegin(), front.rend(), std::string("pass")).base();
  EXPECT_GE(std::count(first_pass, last_pass, std::string("pass")), 100);
  EXPECT_GE(front.end() - last_pass, 50);
  EXPECT_EQ(front.end() - last_pass, std::count(last_pass, front.end(), std::string("fail")));
}
