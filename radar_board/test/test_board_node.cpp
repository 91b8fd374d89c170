// The terminal board program for the panel tests' feed: the same rows as
// plain lines on a pipe and redrawn in place on a terminal (through
// script(1)'s pseudo-terminal), a missing master shown, and a real gate's
// start-up problem shown as SETUP, against a master of the test's own.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "feed_publisher.h"
#include "radar_board/board_rows.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/wait_until.h"

using namespace radar_test_tools;
using namespace board_test;

namespace
{
const double kTimeout = 20.0;
const char kRadars[] = "_radars:=0,1,2,3,4,5";

// The first row of radar `n` in `text`, without the ANSI codes: the line
// starting with the radar's number.
std::string plainRow(const std::string& block, int n)
{
  std::string plain;
  for (size_t i = 0; i < block.size(); ++i)
  {
    if (block[i] == '\033')
    {
      while (i < block.size() && !std::isalpha(static_cast<unsigned char>(block[i])))
        ++i;
      continue;
    }
    if (block[i] != '\r')
      plain += block[i];
  }
  const std::string start = std::to_string(n) + "      ";
  const size_t at = plain.rfind("\n" + start);
  return at == std::string::npos ? "" : plain.substr(at + 1, plain.find('\n', at + 1) - at - 1);
}

// Whether the last complete board in `out` shows every radar's state.
bool showsEveryState(const std::string& out)
{
  const size_t last = out.rfind("radar  state");
  if (last == std::string::npos)
    return false;
  const std::string block = out.substr(last);
  for (int n = 0; n < 6; ++n)
  {
    const std::string row = plainRow(block, n);
    if (row.find(std::string(" ") + kExpectedStates[n] + " ") == std::string::npos)
      return false;
  }
  return true;
}
}  // namespace

TEST(BoardNode, PlainLinesOnAPipe)
{
  ros::NodeHandle nh;
  FeedPublisher feed(nh);
  NodeProcess board(develProgram("radar_board", "board"), {kRadars, "_period:=0.2"});
  EXPECT_TRUE(waitUntil([&] { return showsEveryState(board.out()); }, kTimeout)) << board.out() << board.err();
  EXPECT_EQ(0, board.interrupt(kTimeout)) << board.err();
  const std::string out = board.out();
  EXPECT_EQ(std::string::npos, out.find('\033'));
  const std::string row0 = plainRow(out, 0);
  EXPECT_NE(std::string::npos,
            row0.find("40.0 m   100%    40.0 m  10.0   +4 ms      7  yaw +0.50\u00b0 pitch +0.25\u00b0"))
      << row0;
  EXPECT_NE(std::string::npos, out.find("set-up: " + std::string(kSetupProblems)));
}

TEST(BoardNode, RedrawnInPlaceOnATerminal)
{
  ros::NodeHandle nh;
  FeedPublisher feed(nh);
  const std::string command = develProgram("radar_board", "board") + " " + kRadars + " _period:=0.2";
  NodeProcess terminal("/usr/bin/script", {"-qfec", command, "/dev/null"});
  EXPECT_TRUE(waitUntil([&] { return showsEveryState(terminal.out()); }, kTimeout)) << terminal.out();
  EXPECT_EQ(0, terminal.interrupt(kTimeout)) << terminal.err();
  const std::string out = terminal.out();
  // Each board after the first moves up over the one before (the header,
  // the status line and six rows) and ends by clearing the rest.
  EXPECT_NE(std::string::npos, out.find("\033[8A")) << out;
  EXPECT_NE(std::string::npos, out.find("\033[1;97;48;5;28mPASS       \033[0m"));
  EXPECT_NE(std::string::npos, out.find("\033[K\r\n"));
}

TEST(BoardNode, NoMasterIsShownAndCtrlCEndsIt)
{
  const std::string uri = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
  const std::string saved = getenv("ROS_MASTER_URI");
  setenv("ROS_MASTER_URI", uri.c_str(), 1);
  NodeProcess board(develProgram("radar_board", "board"), {"_radars:=2", "_period:=0.2"});
  setenv("ROS_MASTER_URI", saved.c_str(), 1);
  EXPECT_TRUE(board.waitForOut("no ROS master at " + uri + "\n", kTimeout)) << board.out() << board.err();
  EXPECT_TRUE(board.waitForOut("\n2      NO DATA ", kTimeout)) << board.out();
  EXPECT_EQ(0, board.interrupt(2.0)) << board.err();
}

TEST(BoardNode, BadParameters)
{
  for (const char* arg : {"_radars:=0,9", "_period:=0", "_period:=soon", "_rate:=4",
                          "_calib_file_path:=/nonexistent/radars.conf", "_sensors_file:=/nonexistent/sensors.yaml"})
  {
    SCOPED_TRACE(arg);
    NodeProcess board(develProgram("radar_board", "board"), {arg});
    EXPECT_EQ(2, board.wait(kTimeout));
    EXPECT_NE(std::string::npos, board.err().find("board: ")) << board.err();
  }
}

// A real gate started with a misspelt key: the problem it puts on
// /diagnostics shows on its row as SETUP with the problem, cut to a screen's
// width.
TEST(BoardNode, AGatesStartUpProblemShowsAsSetup)
{
  const std::string dir = makeTempDir("radar_board_setup_");
  writeFile(dir + "/default.conf", "Radar4D_2 = 0,0,0,0,0,0\n");
  ros::param::del("/show_RadarTargets");  // what another test's command line left
  NodeProcess gate(develProgram("area_gate", "area_gate"), {"_radar_num:=2", "_tolerantv:=0.3"}, dir);
  NodeProcess board(develProgram("radar_board", "board"), {"_radars:=2", "_period:=0.2"});
  EXPECT_TRUE(board.waitForOut("set-up: ", kTimeout)) << board.out() << board.err() << gate.err();
  EXPECT_EQ(0, board.interrupt(kTimeout)) << board.err();
  EXPECT_EQ(0, gate.interrupt(kTimeout)) << gate.err();
  const std::string row = plainRow(board.out(), 2);
  EXPECT_EQ(0u, row.find("2      SETUP ")) << row;
  const size_t at = row.find("set-up: ");
  ASSERT_NE(std::string::npos, at) << row;
  const std::string problems = row.substr(at + 8);
  EXPECT_NE(std::string::npos, problems.find("tolerantv: not a parameter of this node; did you mean tolerantV?"))
      << problems;
  EXPECT_LE(problems.size(), radar_board::kMaxTextChars + 3) << problems;
  removeTree(dir);
}
