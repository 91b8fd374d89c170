// The demo command end to end with six radars: tools/demo.sh starts a master
// of its own, the simulator, six gates, the tally and drive_summary; it must
// end with status 0 and no "has died" banner, and the summary table must
// count exactly the verdict lines that the gates printed: on a pipe, where
// the demo prints them, and on a terminal, where it shows the radar board
// and writes them to a log.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/wait_until.h"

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

// The verdict lines, the tally's lines of radar 0 and the summary table's
// lines (after "Drive summary") of the demo's output, its lines per pass of
// the object ("  pass <k>") counted apart.
void readOutput(const std::string& out, std::map<std::string, Lines>& printed, int& tally_lines,
                std::vector<std::string>& table, int* pass_lines = nullptr)
{
  bool in_table = false;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
  {
    if (line == "Drive summary")
      in_table = true;
    else if (in_table && line.rfind("The verdict lines:", 0) == 0)
      in_table = false;  // the note after the table on a terminal
    else if (in_table && line.rfind("  pass ", 0) == 0)
    {
      if (pass_lines)
        ++*pass_lines;
    }
    else if (in_table && !line.empty())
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
}
// Whether a board row shows fps, pairing offset and frames lost as figures:
// "<n>.<d> <sign><n> ms <n>" among its words.
bool hasGateFigures(const std::string& row)
{
  const auto digits = [](const std::string& w, size_t from)
  { return w.size() > from && w.find_first_not_of("0123456789", from) == std::string::npos; };
  const std::vector<std::string> w = fields(row, ' ');
  for (size_t i = 0; i + 3 < w.size(); ++i)
  {
    const size_t dot = w[i].find('.');
    if (dot != std::string::npos && dot > 0 && digits(w[i].substr(0, dot), 0) && w[i].size() == dot + 2 &&
        digits(w[i], dot + 1) && (w[i + 1][0] == '+' || w[i + 1][0] == '-') && digits(w[i + 1], 1) &&
        w[i + 2] == "ms" && digits(w[i + 3], 0))
      return true;
  }
  return false;
}
}  // namespace

TEST(Demo, SixRadarsEndWithASummaryOfThePrintedLines)
{
  // Twice as fast as real time: 6 s of wall time for the 12 s drive.
  radar_test_tools::NodeProcess demo("/bin/bash", {DEMO_SCRIPT, "--no-setup", "radars:=all", "rate_factor:=2"});
  ASSERT_EQ(0, demo.wait(120.0)) << demo.out() << demo.err();
  const std::string out = demo.out();
  EXPECT_EQ(std::string::npos, (out + demo.err()).find("has died")) << out << demo.err();
  // Not on a terminal: the lines themselves, neither the board nor a log.
  EXPECT_EQ(std::string::npos, out.find("radar  state"));
  EXPECT_EQ(std::string::npos, out.find("The verdict lines:"));

  std::map<std::string, Lines> printed;
  int tally_lines = 0;
  std::vector<std::string> table;
  int pass_lines = 0;
  readOutput(out, printed, tally_lines, table, &pass_lines);
  ASSERT_EQ(6u, printed.size()) << out;
  ASSERT_EQ(7u, table.size()) << "the table is the last thing printed:\n" << out;
  EXPECT_EQ(6, pass_lines) << out;  // the drive passes the object once
  EXPECT_EQ("radar", fields(table[0], ' ').at(0));
  EXPECT_GE(tally_lines, 200) << out;

  for (size_t i = 1; i < table.size(); ++i)
  {
    const std::vector<std::string> row = fields(table[i], ' ');
    ASSERT_EQ(12u, row.size()) << table[i];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(1u, printed.count(row[0]));
    const Lines& p = printed[row[0]];
    EXPECT_GE(p.frames, 200);  // the drive has 241 frames a radar
    EXPECT_EQ(std::to_string(p.frames), row[1]);
    EXPECT_EQ(std::to_string(p.passed), row[2]);
    EXPECT_EQ(std::to_string(p.failed), row[3]);
    EXPECT_EQ(std::to_string(p.seq_gaps), row[8]);
    EXPECT_NE("-", row[10]) << "no ground truth";
    // Each of the simulator's radars passes all but a few of the frames
    // that its truth puts in view.
    ASSERT_NE("-", row[11]) << "no pass ratio in view from the ground truth";
    const double in_view = std::stod(row[10]), ratio = std::stod(row[11]);
    EXPECT_GT(ratio, 0.9);
    EXPECT_LE(ratio, 1.0);
    EXPECT_LE(std::lround(ratio * in_view), p.passed);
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

// On a terminal (a tmux pane of the test's own): the board of the six radars
// instead of the lines, the summary table, and the name of the log that
// holds the lines, which the table counts.
TEST(Demo, OnATerminalTheBoardAndALogOfTheLines)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_demo_tmux_");
  const std::string socket = dir + "/tmux.sock", done = dir + "/status";
  const std::string command =
      "bash " + std::string(DEMO_SCRIPT) + " --no-setup radars:=all rate_factor:=2; echo $? >" + done + "; sleep 600";
  radar_test_tools::NodeProcess tmux(
      "/usr/bin/tmux", {"-S", socket, "-f", "/dev/null", "new-session", "-d", "-x", "160", "-y", "50", command});
  ASSERT_EQ(0, tmux.wait(20.0)) << tmux.err();
  const bool ended = radar_test_tools::waitUntil([&] { return !radar_test_tools::readFile(done).empty(); }, 120.0, 0.2);
  radar_test_tools::NodeProcess capture("/usr/bin/tmux", {"-S", socket, "capture-pane", "-p", "-S", "-200"});
  capture.wait(20.0);
  radar_test_tools::NodeProcess("/usr/bin/tmux", {"-S", socket, "kill-server"}).wait(20.0);
  const std::string screen = capture.out();
  ASSERT_TRUE(ended) << screen;
  EXPECT_EQ("0\n", radar_test_tools::readFile(done)) << screen;

  // The board: its header and one row per radar with a state, no verdict
  // line; the gates' figures from /diagnostics (fps, pairing offset, frames
  // lost) read under the keys the gates publish them with. The board has the
  // gates' calibration: at the drive's end the object is behind the
  // vehicle, out of the front radars' view (0 to 2) and in the rear ones'.
  EXPECT_NE(std::string::npos, screen.find("radar  state        distance")) << screen;
  for (int n = 0; n < 6; ++n)
  {
    std::istringstream lines(screen);
    std::string row;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(std::to_string(n) + "      ", 0) == 0)
        row = line;
    if (n <= 2)
      EXPECT_NE(std::string::npos, row.find(" OUT OF VIEW ")) << "radar " << n << "\n" << screen;
    else
      EXPECT_TRUE(row.find(" PASS ") != std::string::npos || row.find(" FAIL ") != std::string::npos)
          << "radar " << n << "\n"
          << screen;
    EXPECT_TRUE(hasGateFigures(row)) << "radar " << n << ": " << row;
  }
  EXPECT_EQ(std::string::npos, screen.find("\nRadar_point_0,")) << screen;

  const std::string note = "The verdict lines: ";
  const size_t at = screen.find(note);
  ASSERT_NE(std::string::npos, at) << screen;
  const std::string log = screen.substr(at + note.size(), screen.find('\n', at) - at - note.size());
  std::map<std::string, Lines> printed;
  int tally_lines = 0;
  std::vector<std::string> table, none;
  readOutput(radar_test_tools::readFile(log), printed, tally_lines, none);
  EXPECT_TRUE(none.empty()) << "the table is on the terminal, not in the log";
  EXPECT_GE(tally_lines, 200);
  std::map<std::string, Lines> on_screen;
  int screen_tally = 0;
  readOutput(screen, on_screen, screen_tally, table);
  ASSERT_EQ(7u, table.size()) << screen;
  ASSERT_EQ(6u, printed.size()) << log;
  for (size_t i = 1; i < table.size(); ++i)
  {
    const std::vector<std::string> row = fields(table[i], ' ');
    ASSERT_GE(row.size(), 2u) << table[i];
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(std::to_string(printed[row[0]].frames), row[1]);
  }
  std::remove(log.c_str());
  radar_test_tools::removeTree(dir);
}

// What the demo refuses, or answers, before it sets up or starts anything.
TEST(Demo, HelpAndBadArgumentsAnswerAtOnce)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out, err;  // expected in standard output, standard error
    std::string display;   // DISPLAY; none when empty
  };
  const std::string radars = " names no distinct radars 0 to 5 (a list such as 0,2, or all)";
  const std::vector<Case> cases = {
      {"help", {"--help"}, 0, "./tools/demo.sh [--master] [--no-setup] [--help] [NAME:=VALUE ...]", ""},
      {"radar 7", {"radars:=7"}, 2, "", "demo.sh: radars:=7" + radars},
      {"a radar twice", {"radars:=0,2,0"}, 2, "", "demo.sh: radars:=0,2,0" + radars},
      {"a word", {"radars:=front"}, 2, "", "demo.sh: radars:=front" + radars},
      {"unknown option", {"--fast"}, 2, "", "demo.sh: unknown argument \"--fast\" (demo.sh --help lists them)"},
      {"rviz without a display",
       {"radars:=0", "rviz:=true"},
       2,
       "",
       "demo.sh: rviz:=true needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"rviz on a display that does not answer",
       {"rviz:=true"},
       2,
       "",
       "demo.sh: rviz:=true needs a display, and none answers at DISPLAY=:97",
       ":97"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Without a display, whatever the test's own environment holds; one
    // that names an X display where none answers.
    std::vector<std::string> args = {"-u", "WAYLAND_DISPLAY", c.display.empty() ? "-u" : "DISPLAY=" + c.display};
    if (c.display.empty())
      args.push_back("DISPLAY");
    args.insert(args.end(), {"/bin/bash", DEMO_SCRIPT});
    args.insert(args.end(), c.args.begin(), c.args.end());
    radar_test_tools::NodeProcess demo("/usr/bin/env", args);
    // It ends before the set-up: no build, no master.
    EXPECT_EQ(c.status, demo.wait(10.0)) << demo.out() << demo.err();
    EXPECT_NE(std::string::npos, demo.out().find(c.out)) << demo.out();
    EXPECT_NE(std::string::npos, demo.err().find(c.err)) << demo.err();
    EXPECT_EQ(std::string::npos, demo.out().find("Setting up")) << demo.out();
  }
}
