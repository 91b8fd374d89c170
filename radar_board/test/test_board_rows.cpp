// The board's rows for feeds of verdicts, diagnostics and mountings, and the
// board as terminal text: tables without a master.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_board/board_rows.h"

using namespace radar_board;

namespace
{
radar_check_msgs::Verdict verdict(int radar, float area_x, bool passed, int window_length = 5, int window_needed = 3)
{
  radar_check_msgs::Verdict v;
  v.radar_topic = "Radar_point_" + std::to_string(radar);
  v.area_x = area_x;
  v.passed = passed;
  v.window_length = window_length;
  v.window_needed = window_needed;
  v.window_kept = passed ? window_needed : 0;
  return v;
}

diagnostic_msgs::DiagnosticArray status(const std::string& name, const std::string& hardware_id,
                                        const std::vector<std::pair<std::string, std::string>>& values)
{
  diagnostic_msgs::DiagnosticStatus s;
  s.name = name;
  s.hardware_id = hardware_id;
  for (const auto& kv : values)
  {
    diagnostic_msgs::KeyValue k;
    k.key = kv.first;
    k.value = kv.second;
    s.values.push_back(k);
  }
  diagnostic_msgs::DiagnosticArray a;
  a.status.push_back(s);
  return a;
}

// A message of the feed at a wall time (s).
struct Step
{
  double at_s;
  enum Kind
  {
    kVerdict,
    kDiagnostics,
    kMounting
  } kind;
  radar_check_msgs::Verdict verdict;
  diagnostic_msgs::DiagnosticArray diagnostics;
  radar_check_msgs::Mounting mounting;
};

Step at(double s, const radar_check_msgs::Verdict& v)
{
  Step step{s, Step::kVerdict, v, {}, {}};
  return step;
}
Step at(double s, const diagnostic_msgs::DiagnosticArray& d)
{
  Step step{s, Step::kDiagnostics, {}, d, {}};
  return step;
}
Step at(double s, const radar_check_msgs::Mounting& m)
{
  Step step{s, Step::kMounting, {}, {}, m};
  return step;
}

radar_check_msgs::Mounting mounting(int radar, double yaw, double calib_yaw, double pitch, double calib_pitch)
{
  radar_check_msgs::Mounting m;
  m.radar = radar;
  m.yaw_deg = yaw;
  m.calib_yaw_deg = calib_yaw;
  m.pitch_deg = pitch;
  m.calib_pitch_deg = calib_pitch;
  return m;
}

Row rowAfter(const std::vector<Step>& feed, double now_s, int radar = 0)
{
  Board board({radar, 5});
  for (const Step& s : feed)
    switch (s.kind)
    {
      case Step::kVerdict:
        board.addVerdict(s.verdict, s.at_s);
        break;
      case Step::kDiagnostics:
        board.addDiagnostics(s.diagnostics, s.at_s);
        break;
      case Step::kMounting:
        board.addMounting(s.mounting, s.at_s);
        break;
    }
  return board.rows(now_s).front();
}
}  // namespace

TEST(BoardRows, StateFromTheMessagesAndTime)
{
  const auto setup = [](const std::string& problems) {
    return status("show_RadarTargets: Radar_point_0", "Radar_point_0", {{"setup problems", problems}});
  };
  struct Case
  {
    const char* name;
    std::vector<Step> feed;
    double now_s;
    State state;
  } cases[] = {
      {"nothing yet", {}, 10, State::kNoData},
      {"only diagnostics", {at(1, setup("none"))}, 10, State::kNoData},
      {"passing", {at(1, verdict(0, 30, true))}, 1.5, State::kPass},
      {"failing, full window", {at(1, verdict(0, 30, false))}, 1.5, State::kFail},
      {"failing, enough frames to pass", {at(1, verdict(0, 30, false, 3, 3))}, 1.5, State::kFail},
      {"failing, fewer frames than needed", {at(1, verdict(0, 80, false, 2, 3))}, 1.5, State::kWait},
      {"the first frame", {at(1, verdict(0, 80, false, 1, 3))}, 1.5, State::kWait},
      {"2 s after the verdict", {at(1, verdict(0, 30, true))}, 3.0, State::kPass},
      {"just over 2 s after it", {at(1, verdict(0, 30, true))}, 3.01, State::kStale},
      {"stale waiting", {at(1, verdict(0, 30, false, 1, 3))}, 9, State::kStale},
      {"a later verdict refreshes", {at(1, verdict(0, 30, true)), at(5, verdict(0, 29, false))}, 6, State::kFail},
      {"set-up problems",
       {at(1, verdict(0, 30, true)), at(1, setup("calibration: no entry Radar4D_0"))},
       1.5,
       State::kSetup},
      {"set-up problems without verdicts", {at(1, setup("calibration: no entry Radar4D_0"))}, 1.5, State::kSetup},
      // A set-up error lasts while the gate talks; a gate gone silent is STALE.
      {"set-up problems, all of it 2 s old",
       {at(1, verdict(0, 30, true)), at(1, setup("calibration"))},
       3.0,
       State::kSetup},
      {"set-up problems, the gate gone",
       {at(1, verdict(0, 30, true)), at(1, setup("calibration"))},
       3.01,
       State::kStale},
      {"set-up problems without verdicts, the gate gone", {at(1, setup("calibration"))}, 3.01, State::kStale},
      {"set-up problems, the status stopped, the verdicts go on",
       {at(1, setup("calibration")), at(1, verdict(0, 30, true)), at(4, verdict(0, 20, true))},
       4.5,
       State::kSetup},
      {"set-up problems, the verdicts stopped, the status goes on",
       {at(1, verdict(0, 30, true)), at(1, setup("calibration")), at(4, setup("calibration"))},
       4.5,
       State::kSetup},
      {"set-up problems without verdicts, the status goes on",
       {at(1, setup("calibration")), at(4, setup("calibration"))},
       4.5,
       State::kSetup},
      {"set-up problems mended",
       {at(1, setup("a problem")), at(2, setup("none")), at(2, verdict(0, 3, true))},
       2.5,
       State::kPass},
      {"another radar's verdict", {at(1, verdict(1, 30, true))}, 1.5, State::kNoData},
      {"a verdict of radar 05 is radar 5's, not radar 0's",
       {at(1,
           []
           {
             auto v = verdict(0, 30, true);
             v.radar_topic = "Radar_point_05";
             return v;
           }())},
       1.5,
       State::kNoData},
      {"a verdict of radar 00 (a gate with radar_num 00, fed to the board)",
       {at(1,
           []
           {
             auto v = verdict(0, 30, true);
             v.radar_topic = "Radar_point_00";
             return v;
           }())},
       1.5,
       State::kPass},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Row row = rowAfter(c.feed, c.now_s);
    EXPECT_STREQ(stateWord(c.state), stateWord(row.state));
    EXPECT_EQ(c.state == State::kSetup, !row.setup.empty()) << "the problems are named while SETUP only";
  }
}

TEST(BoardRows, Figures)
{
  const auto diag = [](const std::string& name, const std::string& hardware_id, bool with_lost)
  {
    std::vector<std::pair<std::string, std::string>> values = {
        {"frames per second", "19.5"}, {"pairing offset", "-0.0123 s"}, {"setup problems", "none"}};
    if (with_lost)
      values.push_back({"frames lost", "7"});
    return status(name, hardware_id, values);
  };
  struct Case
  {
    const char* name;
    std::vector<Step> feed;
    Row expected;  // radar and state unused
  } cases[] = {
      {"nothing yet", {}, {0, State::kNoData, "-", "-", "-", "-", "-", "-", "-", ""}},
      {"diagnostics without frames lost",
       {at(1, diag("show_RadarTargets: Radar_point_0", "", false))},
       {0, State::kNoData, "-", "-", "-", "19.5", "-12 ms", "-", "-", ""}},
      {"diagnostics with frames lost, found by hardware id",
       {at(1, diag("gate", "Radar_point_0", true))},
       {0, State::kNoData, "-", "-", "-", "19.5", "-12 ms", "7", "-", ""}},
      {"diagnostics of a gate with radar_num 00",
       {at(1, diag("show_RadarTargets: Radar_point_00", "Radar_point_00", true))},
       {0, State::kNoData, "-", "-", "-", "19.5", "-12 ms", "7", "-", ""}},
      {"another gate's diagnostics", {at(1, diag("show_RadarTargets: Radar_point_1", "Radar_point_1", true))}, {}},
      {"a pass of the object: 2 of 4 passed, the nearest at 10 m",
       {at(1, verdict(0, 120, true)), at(1, verdict(0, 90, true)), at(1, verdict(0, 50, false)),
        at(1, verdict(0, 10, true)), at(1, verdict(0, -5, false))},
       {0, State::kNoData, "-5.0 m", "50%", "10.0 m", "-", "-", "-", "-", ""}},
      {"beyond the object the pass stays shown",
       {at(1, verdict(0, 90, true)), at(1, verdict(0, -150, false))},
       {0, State::kNoData, "-150.0 m", "100%", "90.0 m", "-", "-", "-", "-", ""}},
      {"the next pass starts afresh",
       {at(1, verdict(0, 90, true)), at(1, verdict(0, -150, false)), at(1, verdict(0, 99, false))},
       {0, State::kNoData, "99.0 m", "0%", "-", "-", "-", "-", "-", ""}},
      {"before any pass",
       {at(1, verdict(0, 140, true))},
       {0, State::kNoData, "140.0 m", "-", "-", "-", "-", "-", "-", ""}},
      {"mounting",
       {at(1, mounting(0, 1.25, 1.0, -0.5, 0.0))},
       {0, State::kNoData, "-", "-", "-", "-", "-", "-", "yaw +0.25\u00b0 pitch -0.50\u00b0", ""}},
      {"mounting, pitch not observable",
       {at(1, mounting(0, -2.0, 0.5, NAN, 0.0))},
       {0, State::kNoData, "-", "-", "-", "-", "-", "-", "yaw -2.50\u00b0 pitch -", ""}},
      {"another radar's mounting", {at(1, mounting(1, 1.0, 0.0, 0.0, 0.0))}, {}},
      {"set-up problems named",
       {at(1, status("g: Radar_point_0", "Radar_point_0", {{"setup problems", "no chassis; calibration"}}))},
       {0, State::kNoData, "-", "-", "-", "-", "-", "-", "-", "no chassis; calibration"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Row expected = c.expected;
    if (expected.distance.empty())  // the row of an untouched radar
      expected = {0, State::kNoData, "-", "-", "-", "-", "-", "-", "-", ""};
    const Row row = rowAfter(c.feed, 1.5);
    EXPECT_EQ(0, row.radar);
    EXPECT_EQ(expected.distance, row.distance);
    EXPECT_EQ(expected.pass_ratio, row.pass_ratio);
    EXPECT_EQ(expected.nearest_pass, row.nearest_pass);
    EXPECT_EQ(expected.fps, row.fps);
    EXPECT_EQ(expected.offset, row.offset);
    EXPECT_EQ(expected.lost, row.lost);
    EXPECT_EQ(expected.mounting, row.mounting);
    EXPECT_EQ(expected.setup, row.setup);
  }
}

// Every figure from a message older than the STALE rule (2 s) shows "-":
// the distance with the verdicts, fps, offset and lost with the gate's
// status, the mounting with its estimate, each by its own age. The pass
// ratio and the nearest pass are the record of the pass and stay.
TEST(BoardRows, FiguresOlderThanTwoSecondsShowNone)
{
  const auto diag = []
  {
    return status("g: Radar_point_0", "Radar_point_0",
                  {{"frames per second", "20"}, {"pairing offset", "0.004 s"}, {"frames lost", "3"}});
  };
  const Step verdict_at_1 = at(1, verdict(0, 30, true));
  const Step diag_at_1 = at(1, diag());
  const Step mounting_at_1 = at(1, mounting(0, 1.5, 1.0, 0.0, 0.0));
  struct Case
  {
    const char* name;
    std::vector<Step> feed;
    double now_s;
    State state;
    Row expected;  // radar, state and setup unused
  } cases[] = {
      {"all of it 2 s old",
       {verdict_at_1, diag_at_1, mounting_at_1},
       3.0,
       State::kPass,
       {0, State::kPass, "30.0 m", "100%", "30.0 m", "20.0", "+4 ms", "3", "yaw +0.50° pitch +0.00°", ""}},
      {"all of it just over 2 s old",
       {verdict_at_1, diag_at_1, mounting_at_1},
       3.01,
       State::kStale,
       {0, State::kStale, "-", "100%", "30.0 m", "-", "-", "-", "-", ""}},
      {"the gate's status stopped, its verdicts did not",
       {verdict_at_1, diag_at_1, mounting_at_1, at(4, verdict(0, 20, false))},
       4.5,
       State::kFail,
       {0, State::kFail, "20.0 m", "50%", "30.0 m", "-", "-", "-", "-", ""}},
      {"the verdicts stopped, the gate's status did not (no chassis samples)",
       {verdict_at_1, diag_at_1, at(4, diag())},
       4.5,
       State::kStale,
       {0, State::kStale, "-", "100%", "30.0 m", "20.0", "+4 ms", "3", "-", ""}},
      {"the mounting refreshed alone",
       {verdict_at_1, diag_at_1, mounting_at_1, at(9, mounting(0, 0.5, 1.0, 0, 0))},
       10,
       State::kStale,
       {0, State::kStale, "-", "100%", "30.0 m", "-", "-", "-", "yaw -0.50° pitch +0.00°", ""}},
      {"an old status replaced by a fresh one without the count",
       {diag_at_1, at(5, status("g: Radar_point_0", "Radar_point_0", {{"frames per second", "10"}}))},
       6,
       State::kNoData,
       {0, State::kNoData, "-", "-", "-", "10.0", "-", "-", "-", ""}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Row row = rowAfter(c.feed, c.now_s);
    EXPECT_STREQ(stateWord(c.state), stateWord(row.state));
    EXPECT_EQ(c.expected.distance, row.distance);
    EXPECT_EQ(c.expected.pass_ratio, row.pass_ratio);
    EXPECT_EQ(c.expected.nearest_pass, row.nearest_pass);
    EXPECT_EQ(c.expected.fps, row.fps);
    EXPECT_EQ(c.expected.offset, row.offset);
    EXPECT_EQ(c.expected.lost, row.lost);
    EXPECT_EQ(c.expected.mounting, row.mounting);
  }
}

TEST(BoardRows, RowsInTheOrderGiven)
{
  Board board({4, 0, 2});
  board.addVerdict(verdict(2, 10, true), 1);
  const std::vector<Row> rows = board.rows(1);
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(4, rows[0].radar);
  EXPECT_EQ(0, rows[1].radar);
  EXPECT_EQ(2, rows[2].radar);
  EXPECT_EQ(State::kPass, rows[2].state);
}

TEST(BoardText, PlainAndAnsi)
{
  Board board({0, 3});
  board.addVerdict(verdict(0, 12.25f, true), 1);
  const std::vector<Row> rows = board.rows(1);
  const std::string plain = boardText(rows, "no ROS master at http://127.0.0.1:1", false);
  EXPECT_EQ(
      "no ROS master at http://127.0.0.1:1\n"
      "radar  state     distance   pass   nearest   fps  offset   lost  mounting\n"
      "0      PASS        12.2 m   100%    12.2 m     -       -      -  -\n"
      "3      NO DATA          -      -         -     -       -      -  -\n",
      plain);
  EXPECT_EQ(std::string::npos, plain.find('\033'));

  const std::string ansi = boardText(rows, "", true);
  EXPECT_EQ(0u, ansi.find("radar  state"));  // no status line when the status is empty
  EXPECT_NE(std::string::npos, ansi.find("\033[1;97;48;5;28mPASS    \033[0m"));
  EXPECT_NE(std::string::npos, ansi.find("\033[1;97;48;5;244mNO DATA \033[0m"));
  size_t lines = 0, cleared = 0;
  for (size_t at = 0; (at = ansi.find('\n', at)) != std::string::npos; ++at, ++lines)
    cleared += at >= 3 && ansi.compare(at - 3, 3, "\033[K") == 0;
  EXPECT_EQ(3u, lines);
  EXPECT_EQ(lines, cleared);
}
