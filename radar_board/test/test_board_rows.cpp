// The board's rows for feeds of verdicts, check areas, diagnostics and
// mountings, with and without the radars' view, message text made fit for a
// screen, and the board as terminal text: tables without a master.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_board/board_rows.h"

using namespace radar_board;

namespace
{
// Builds a verdict whose topic name agrees with its radar number. The defaults, 5 frames in a
// window that needs 3, make a failing verdict a FAIL; passing a length below the needed count
// turns it into a WAIT. The stamp stays 0 unless given, since the tests hand the board its time
// separately.
radar_check_msgs::Verdict verdict(int radar, float area_x, bool passed, int window_length = 5, int window_needed = 3,
                                  double stamp_s = 0)
{
  radar_check_msgs::Verdict v;
  v.header.stamp = ros::Time(stamp_s);
  v.radar_topic = "Radar_point_" + std::to_string(radar);
  v.area_x = area_x;
  v.passed = passed;
  v.window_length = window_length;
  v.window_needed = window_needed;
  v.window_kept = passed ? window_needed : 0;
  return v;
}

// Wraps a single status in an array. Name and hardware id are both given because a case can let
// the board find the radar by either one, for example with "gate" as the name and "Radar_point_0"
// as the id.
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

// The gate's check area: a rectangle 4 m long and 3 m wide whose middle is
// `y` (m, left positive) across the vehicle, closed as the gate draws it.
visualization_msgs::Marker area(double x, double y)
{
  visualization_msgs::Marker m;
  // The first corner is repeated as a fifth point to close the outline. Code that wants the middle
  // cannot simply average the points: the mean of these five lies 0.4 m back and 0.3 m to the
  // right of the centre.
  for (const std::pair<double, double>& corner :
       std::vector<std::pair<double, double>>{{-2, -1.5}, {2, -1.5}, {2, 1.5}, {-2, 1.5}, {-2, -1.5}})
  {
    geometry_msgs::Point p;
    p.x = x + corner.first;
    p.y = y + corner.second;
    m.points.push_back(p);
  }
  return m;
}

// A message of the feed at a wall time (s); verdicts and areas on the topic
// of radar `radar`.
struct Step
{
  // The time handed to the board with the message, which the ages are counted from. It is apart
  // from the verdict's own header stamp, which stays 0 unless a test sets it.
  double at_s;
  enum Kind
  {
    kVerdict,
    kDiagnostics,
    kMounting,
    kArea
  } kind;
  // Of the four message members just the one that matches `kind` is filled by the at() overloads;
  // the others stay default-constructed, and feedBoard() never reads them.
  radar_check_msgs::Verdict verdict;
  diagnostic_msgs::DiagnosticArray diagnostics;
  radar_check_msgs::Mounting mounting;
  visualization_msgs::Marker area;
  // Read for verdicts and check areas, whose board calls take the radar as an argument. For
  // diagnostics and mountings it is a filler 0, because those messages carry their radar
  // themselves.
  int radar;
};

// A verdict on the topic of the radar it names (as verdict() builds them),
// or on radar `on_topic`'s.
Step at(double s, const radar_check_msgs::Verdict& v, int on_topic = -1)
{
  // The number after the prefix is read as a decimal, so "Radar_point_05" gives 5 and
  // "Radar_point_00" gives 0. The name must begin with the full prefix and have a digit right
  // after it, or substr() or stoi() throws.
  const int named = std::stoi(v.radar_topic.substr(std::string("Radar_point_").size()));
  return Step{s, Step::kVerdict, v, {}, {}, {}, on_topic < 0 ? named : on_topic};
}
Step at(double s, const diagnostic_msgs::DiagnosticArray& d) { return Step{s, Step::kDiagnostics, {}, d, {}, {}, 0}; }
Step at(double s, const radar_check_msgs::Mounting& m) { return Step{s, Step::kMounting, {}, {}, m, {}, 0}; }
// The marker built by area() says nothing about its radar, so unlike the other overloads this one
// needs the radar spelled out.
Step at(double s, const visualization_msgs::Marker& a, int radar) { return Step{s, Step::kArea, {}, {}, {}, a, radar}; }

// Takes each estimated angle next to its calibrated one, because the board shows the difference,
// estimate minus calibration: yaw 1.25 against 1.0 reads +0.25. A NAN pitch stands for one that
// could not be observed.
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

// Plays the steps in the order listed, without sorting by time and without a real clock, so a feed
// must be written in the order in which its messages should arrive.
void feedBoard(Board& board, const std::vector<Step>& feed)
{
  for (const Step& s : feed)
    switch (s.kind)
    {
      case Step::kVerdict:
        board.addVerdict(s.radar, s.verdict, s.at_s);
        break;
      case Step::kArea:
        board.addCheckArea(s.radar, s.area, s.at_s);
        break;
      case Step::kDiagnostics:
        board.addDiagnostics(s.diagnostics, s.at_s);
        break;
      case Step::kMounting:
        board.addMounting(s.mounting, s.at_s);
        break;
    }
}

Row rowAfter(const std::vector<Step>& feed, double now_s, int radar = 0)
{
  // Radar 5 is on the board as well, so that a message meant for it has a row of its own to land
  // in and the tests can see that the asked radar's row stays untouched.
  Board board({radar, 5});
  feedBoard(board, feed);
  // Rows come in the order in which the radars were given to the constructor, so the first one
  // belongs to `radar`.
  return board.rows(now_s).front();
}

// The example vehicle's view, read as the board's programs read it: radar 0
// at the front looking ahead, radar 1 at the front left corner looking 45
// degrees left, radar 5 at the rear looking back; 120 degrees and 150 m each
// (the simulator's).
ViewModel exampleView()
{
  const std::string calib = ::testing::TempDir() + "/board_rows_radars.conf";
  // The stream is a temporary, so it is flushed and closed at the end of this statement. With a
  // named stream still open, loadViewModel() could read an incomplete file.
  std::ofstream(calib) << "Radar4D_0 = 3.6,0.0,0.5,0.0,0.0,0.0\n"
                          "Radar4D_1 = 3.4,0.8,0.5,45.0,0.0,0.0\n"
                          "Radar4D_5 = -1.1,0.0,0.5,180.0,0.0,0.0\n";
  ViewModel view;
  // The empty sensors path leaves the field of view and range at their defaults. The check is an
  // EXPECT because the fatal ASSERT macros need a function that returns void.
  EXPECT_EQ("", loadViewModel("", calib, {0, 1, 5}, view));
  // The view has been read by now, and the tests use it after the file is gone.
  std::remove(calib.c_str());
  return view;
}
}  // namespace

// Each case gets a fresh board without a view, so no state carries over. The cases pin the two
// limits: an age of exactly 2 s is still fresh (sent at 1, read at 3.0) while 3.01 is STALE, and a
// failing verdict is FAIL from 3 frames of 3 needed but WAIT at 2 of 3.
TEST(BoardRows, StateFromTheMessagesAndTime)
{
  // The value "none" is how a gate reports that it has no problems, so the same helper builds the
  // healthy status and, with any other text used here, the faulty one.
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
             // The name is changed before at() reads it, so the step goes to the topic of radar 5.
             // That radar is on the board too, and row 0 must stay NO DATA although the helper was
             // first called for radar 0.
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
             // Here at() reads "00" as 0, so the verdict reaches radar 0 and counts as its own
             // despite the different spelling.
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
    // Compares the words instead of the enumerators so that a failure prints "STALE" and not a
    // bare number.
    EXPECT_STREQ(stateWord(c.state), stateWord(row.state));
    // Checked in both directions: a SETUP row must name its problems, and a row that has gone
    // STALE must drop the text even though the last status still held some.
    EXPECT_EQ(c.state == State::kSetup, !row.setup.empty()) << "the problems are named while SETUP only";
  }
}

// Checks the text of each column from messages half a second old, so that no figure is hidden by
// its age. Verdicts far from the object, such as those at 120, 140 and -150 m, move the distance
// but count in neither the pass ratio nor the nearest pass: of 120, 90, 50, 10 and -5 m four count
// and two of them passed, hence 50%.
TEST(BoardRows, Figures)
{
  // The offset is sent in seconds with its unit in the text and shown in whole milliseconds with a
  // sign, so "-0.0123 s" becomes "-12 ms".
  const auto diag = [](const std::string& name, const std::string& hardware_id, bool with_lost)
  {
    std::vector<std::pair<std::string, std::string>> values = {
        {"frames per second", "19.5"}, {"pairing offset", "-0.0123 s"}, {"setup problems", "none"}};
    // A gate may leave this key out. The board must then show "-", as a 0 would claim that the
    // frames were counted and none were lost.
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
    // A case that expects nothing to change gives {} as its row. An empty distance can mark it,
    // because a row without a distance shows "-" and not an empty text.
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
  // Leaves out "setup problems", so these statuses cannot turn a row to SETUP and the state
  // follows from the verdicts alone.
  const auto diag = []
  {
    return status("g: Radar_point_0", "Radar_point_0",
                  {{"frames per second", "20"}, {"pairing offset", "0.004 s"}, {"frames lost", "3"}});
  };
  // The three kinds of message start at the same second. Each case then repeats one kind later,
  // which shows that a fresh message revives its own figures and not those of the other kinds.
  const Step verdict_at_1 = at(1, verdict(0, 30, true));
  const Step diag_at_1 = at(1, diag());
  const Step mounting_at_1 = at(1, mounting(0, 1.5, 1.0, 0.0, 0.0));
  // Where a 20 m verdict fails after a 30 m pass, the ratio falls to 1 of 2 while the nearest pass
  // stays at 30.0 m. A fresh mounting alone leaves the row STALE. A new status replaces the old
  // one whole, so a count of lost frames that it lacks is not carried over.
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
  // The numbers are deliberately out of order, so that sorting them, or putting the radar with
  // data first, would fail the test.
  Board board({4, 0, 2});
  board.addVerdict(2, verdict(2, 10, true), 1);
  const std::vector<Row> rows = board.rows(1);
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(4, rows[0].radar);
  EXPECT_EQ(0, rows[1].radar);
  EXPECT_EQ(2, rows[2].radar);
  EXPECT_EQ(State::kPass, rows[2].state);
}

TEST(BoardText, PlainAndAnsi)
{
  // The three rows cover three kinds: radar 0 sees the object, radar 3 has no message and no entry
  // in the view, and radar 5 looks away from the object. The failing verdict of radar 5 leaves its
  // pass ratio at "-", because a frame out of view is not held against it.
  Board board({0, 3, 5}, exampleView());
  board.addCheckArea(0, area(12.25, 0), 1);
  // 12.25 is exact in binary, so rounding it to one decimal is a tie, and the expected text has it
  // go to the even digit, 12.2. Another way of rounding would print 12.3 and break the comparison
  // below.
  board.addVerdict(0, verdict(0, 12.25f, true), 1);
  board.addCheckArea(5, area(12.25, 0), 1);
  board.addVerdict(5, verdict(5, 12.25f, false), 1);
  const std::vector<Row> rows = board.rows(1);
  const std::string plain = boardText(rows, "no ROS master at http://127.0.0.1:1", false);
  EXPECT_EQ(
      "no ROS master at http://127.0.0.1:1\n"
      "radar  state        distance   pass   nearest   fps  offset   lost  mounting\n"
      "0      PASS           12.2 m   100%    12.2 m     -       -      -  -\n"
      "3      NO DATA             -      -         -     -       -      -  -\n"
      "5      OUT OF VIEW    12.2 m      -         -     -       -      -  -\n",
      plain);
  EXPECT_EQ(std::string::npos, plain.find('\033'));

  const std::string ansi = boardText(rows, "", true);
  EXPECT_EQ(0u, ansi.find("radar  state"));  // no status line when the status is empty
  // The word is padded to 11 characters, the length of "OUT OF VIEW", so that the coloured cell
  // has the same width in each row and the columns after it line up.
  EXPECT_NE(std::string::npos, ansi.find("\033[1;97;48;5;28mPASS       \033[0m"));
  EXPECT_NE(std::string::npos, ansi.find("\033[1;97;48;5;244mNO DATA    \033[0m"));
  EXPECT_NE(std::string::npos, ansi.find("\033[1;97;48;5;248mOUT OF VIEW\033[0m"));
  size_t lines = 0, cleared = 0;
  // Steps from one line end to the next and counts those that directly follow the code that erases
  // the rest of the line. Without that code a shorter line drawn over a longer one would leave its
  // tail on the screen. The test for at least 3 keeps the unsigned subtraction from wrapping
  // round.
  for (size_t at = 0; (at = ansi.find('\n', at)) != std::string::npos; ++at, ++lines)
    cleared += at >= 3 && ansi.compare(at - 3, 3, "\033[K") == 0;
  // The header and three rows; an empty status adds no blank line.
  EXPECT_EQ(4u, lines);
  EXPECT_EQ(lines, cleared);
}

// With the view known, a radar that should not see the object is OUT OF
// VIEW whatever its verdict says; SETUP, NO DATA and STALE come first, PASS,
// WAIT and FAIL after. The object 3 m to the right of the path.
TEST(BoardRows, OutOfViewInTheOrderOfStates)
{
  // Takes the radar as an argument, because these cases watch different radars and a status must
  // name the one whose row is read.
  const auto setup = [](int radar)
  {
    const std::string name = "Radar_point_" + std::to_string(radar);
    return status("gate: " + name, name, {{"setup problems", "unknown key check_frame_cont"}});
  };
  // The areas are chosen against the sectors of exampleView(). The front left radar stands at
  // (3.4, 0.8) and covers 60 degrees to each side of 45, that is from -15 to 105. An object
  // centred at (10, -3) lies at about -30 degrees and is out of view; at (60, -3) it lies at about
  // -4 and is in view. From the front radar at 3.6 m, an area at 160 m is 156.4 m away, past the
  // 150 m range.
  struct Case
  {
    const char* name;
    std::vector<Step> feed;
    int radar;
    double now_s;
    State state;
  } cases[] = {
      {"front radar, object 30 m ahead, passing",
       {at(1, area(30, -3), 0), at(1, verdict(0, 30, true))},
       0,
       1.5,
       State::kPass},
      {"front radar, object 30 m ahead, failing",
       {at(1, area(30, -3), 0), at(1, verdict(0, 30, false))},
       0,
       1.5,
       State::kFail},
      {"front radar, the first frames",
       {at(1, area(80, -3), 0), at(1, verdict(0, 80, false, 1, 3))},
       0,
       1.5,
       State::kWait},
      {"front radar, object beside", {at(1, area(0, -3), 0), at(1, verdict(0, 0, false))}, 0, 1.5, State::kOutOfView},
      {"front radar, object 20 m behind, passing",
       {at(1, area(-20, -3), 0), at(1, verdict(0, -20, true))},
       0,
       1.5,
       State::kOutOfView},
      {"front left radar, object 10 m ahead on the right",
       {at(1, area(10, -3), 1), at(1, verdict(1, 10, false))},
       1,
       1.5,
       State::kOutOfView},
      {"front left radar, object 60 m ahead",
       {at(1, area(60, -3), 1), at(1, verdict(1, 60, true))},
       1,
       1.5,
       State::kPass},
      {"rear radar on the approach", {at(1, area(30, -3), 5), at(1, verdict(5, 30, false))}, 5, 1.5, State::kOutOfView},
      {"rear radar, object 20 m behind, failing",
       {at(1, area(-20, -3), 5), at(1, verdict(5, -20, false))},
       5,
       1.5,
       State::kFail},
      {"beyond the range", {at(1, area(160, 0), 0), at(1, verdict(0, 160, false))}, 0, 1.5, State::kOutOfView},
      {"set-up problems before out of view",
       {at(1, area(30, -3), 5), at(1, verdict(5, 30, false)), at(1, setup(5))},
       5,
       1.5,
       State::kSetup},
      {"stale before out of view", {at(1, area(30, -3), 5), at(1, verdict(5, 30, false))}, 5, 3.01, State::kStale},
      {"no check area: by the verdict", {at(1, verdict(5, 30, false))}, 5, 1.5, State::kFail},
      {"a check area over 2 s older than the verdict: by the verdict",
       {at(1, area(30, -3), 5), at(3.5, verdict(5, 30, false))},
       5,
       4,
       State::kFail},
      {"the latest area decides",
       {at(1, area(30, -3), 5), at(1, verdict(5, 30, false)), at(2, area(-20, -3), 5), at(2, verdict(5, -20, true))},
       5,
       2.5,
       State::kPass},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A board with just this one radar, so that its row is the front one whichever radar the case
    // asks for.
    Board board({c.radar}, exampleView());
    feedBoard(board, c.feed);
    EXPECT_STREQ(stateWord(c.state), stateWord(board.rows(c.now_s).front().state));
    // Without the view no row is OUT OF VIEW: the verdict decides.
    Board blind({c.radar});
    // The same feed again on a board without a view, so that a different state can come from
    // nothing but the view.
    feedBoard(blind, c.feed);
    EXPECT_NE(State::kOutOfView, blind.rows(c.now_s).front().state);
  }
}

TEST(BoardRows, StatesInTheirOrderWithWordAndColour)
{
  const std::vector<std::pair<State, const char*>> order = {
      {State::kSetup, "SETUP"}, {State::kNoData, "NO DATA"},
      {State::kStale, "STALE"}, {State::kOutOfView, "OUT OF VIEW"},
      {State::kPass, "PASS"},   {State::kWait, "WAIT"},
      {State::kFail, "FAIL"}};
  for (size_t i = 0; i < order.size(); ++i)
  {
    SCOPED_TRACE(order[i].second);
    // The enumerators' numeric values are part of what is checked, from 0 for SETUP to 6 for FAIL.
    // A state added or moved means changing this table too.
    EXPECT_EQ(static_cast<int>(i), static_cast<int>(order[i].first));
    EXPECT_STREQ(order[i].second, stateWord(order[i].first));
  }
  // Out of view is grey, as no finding: its red, green and blue alike, and
  // apart from NO DATA and STALE.
  const std::string grey = stateColour(State::kOutOfView);
  // The colour is one leading character followed by two characters each for red, green and blue,
  // so the pairs start at positions 1, 3 and 5.
  EXPECT_EQ(grey.substr(1, 2), grey.substr(3, 2));
  EXPECT_EQ(grey.substr(1, 2), grey.substr(5, 2));
  EXPECT_NE(grey, stateColour(State::kStale));
  EXPECT_NE(grey, stateColour(State::kFail));
}

// The pass figure with the view known is the pass ratio in view; the pass
// figures begin again with each pass of the object.
TEST(BoardRows, PassFiguresInViewAndPerPass)
{
  // Radar 0 (front): in view 60, 30 and 10 m ahead (two pass), out of view
  // beside and behind (failing).
  const std::vector<std::pair<float, bool>> drive = {{60, true}, {30, false}, {10, true}, {0, false}, {-20, false}};
  std::vector<Step> one_drive;
  // One clock runs through all three feeds: the first drive takes it from 1 to 1.5, the second
  // drive to 1.9, and the pause to 6.9. The verdicts carry it as their header stamp as well.
  double t = 1;
  for (const auto& f : drive)
  {
    one_drive.push_back(at(t, area(f.first, -3), 0));
    one_drive.push_back(at(t, verdict(0, f.first, f.second, 5, 3, t)));
    t += 0.1;
  }
  // The next drive of the recording starts 80 m before the object, at once.
  std::vector<Step> two_drives = one_drive;
  // The distance jumps from 20 m behind the object to 80 m ahead within a tenth of a second, so
  // the jump alone has to start the new pass. All four verdicts fail, which gives 0% and no
  // nearest pass; figures kept from the first drive would show through at once.
  for (const float x : {80.f, 76.f, 72.f, 68.f})
  {
    two_drives.push_back(at(t, area(x, -3), 0));
    two_drives.push_back(at(t, verdict(0, x, false, 5, 3, t)));
    t += 0.1;
  }
  // Or after a pause of 5 s, beside the object.
  std::vector<Step> after_a_gap = one_drive;
  // This feed continues the first drive, whose last message came at 1.4, so the silence before the
  // verdict at 6.9 lasts 5.5 s. The distance only goes from -20 to -5 m, a much smaller step than
  // in the second drive.
  t += 5;
  after_a_gap.push_back(at(t, area(-5, -3), 0));
  // The object is now behind the front radar. With the view no frame counts towards the ratio,
  // which shows "-", yet the nearest pass still takes the -5.0 m, as it is not limited to frames
  // in view. Without the view the same verdict is 1 of 1, or 100%.
  after_a_gap.push_back(at(t, verdict(0, -5, true, 5, 3, t)));
  struct Case
  {
    const char* name;
    // A reference to the feeds above, which therefore have to outlive the table.
    const std::vector<Step>& feed;
    bool view;
    const char* pass_ratio;
    const char* nearest_pass;
  } cases[] = {
      {"in view: 2 of the 3 frames in view", one_drive, true, "67%", "10.0 m"},
      {"without the view: 2 of 5", one_drive, false, "40%", "10.0 m"},
      {"the next drive: its own pass", two_drives, true, "0%", "-"},
      {"the next drive without the view", two_drives, false, "0%", "-"},
      {"after a gap: a pass with no frame in view", after_a_gap, true, "-", "-5.0 m"},
      {"after a gap without the view", after_a_gap, false, "100%", "-5.0 m"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A default-constructed ViewModel is an unknown view, so each verdict near the object counts.
    Board board({0}, c.view ? exampleView() : ViewModel());
    feedBoard(board, c.feed);
    // All cases are read at the final clock value of 6.9. For the feeds without the pause the
    // verdicts are then over 5 s old, and the pass figures must still be there, since they do not
    // expire with the distance.
    const Row row = board.rows(t).front();
    EXPECT_EQ(c.pass_ratio, row.pass_ratio);
    EXPECT_EQ(c.nearest_pass, row.nearest_pass);
  }
}

// The radar is the topic's: a verdict naming another radar counts for the
// topic's radar, and the mismatch is counted and shown, not believed.
TEST(BoardRows, TheTopicDecidesTheRadar)
{
  Board board({0, 5});
  radar_check_msgs::Verdict v = verdict(5, 30, true);
  board.addVerdict(0, v, 1);
  board.addVerdict(0, v, 1.1);
  // Renames the verdict with an escape sequence in it. The note shows the latest wrong name, with
  // the escape character turned into "?", while its count covers all three misnamed verdicts.
  v.radar_topic = "Radar_point_5\033[2J";
  board.addVerdict(0, v, 1.2);
  // A correctly named verdict sets the distance to 29.0 m but does not clear the note about the
  // earlier ones.
  board.addVerdict(0, verdict(0, 29, true), 1.3);
  const std::vector<Row> rows = board.rows(1.5);
  EXPECT_EQ(State::kPass, rows[0].state);
  EXPECT_EQ("29.0 m", rows[0].distance);
  EXPECT_EQ("3 verdicts name \"Radar_point_5?[2J\"", rows[0].misnamed);
  // Radar 5 was named three times but had nothing on its own topic, so its row stays empty.
  EXPECT_EQ(State::kNoData, rows[1].state);
  EXPECT_EQ("", rows[1].misnamed);
  const std::string text = boardText(rows, "", false);
  EXPECT_NE(std::string::npos, text.find("  on verdict_0: 3 verdicts name \"Radar_point_5?[2J\"\n")) << text;
  EXPECT_EQ(std::string::npos, text.find('\033'));
  // A verdict naming its own radar with leading zeros is no mismatch.
  Board zeros({1});
  radar_check_msgs::Verdict z = verdict(1, 30, true);
  // The name is compared by its number and not letter by letter, so "01" on the topic of radar 1
  // raises no note.
  z.radar_topic = "Radar_point_01";
  zeros.addVerdict(1, z, 1);
  EXPECT_EQ("", zeros.rows(1).front().misnamed);
}

// A well-formed control character becomes one "?" even when it takes two bytes, whereas broken or
// overlong UTF-8 gives one "?" for each byte. The limit counts characters and the "..." comes on
// top of it, so a cut text is up to three characters longer than the limit.
TEST(PlainText, ControlCharactersReplacedAndCut)
{
  // Some texts below are split into two literals because a hex escape in C++ takes in every hex
  // digit that follows: "\x9b2J" would read the 2 as part of the escape.
  struct Case
  {
    const char* name;
    std::string text;
    size_t max_chars;
    std::string expected;
  } cases[] = {
      {"plain", "no chassis", 160, "no chassis"},
      {"escape sequence", "a\033[31mred", 160, "a?[31mred"},
      {"line ends and tabs", "a\nb\r\tc", 160, "a?b??c"},
      {"DEL", "a\x7f", 160, "a?"},
      {"C1 control in UTF-8 (CSI)",
       "a\xc2\x9b"
       "2J",
       160, "a?2J"},
      {"a raw C1 byte",
       "a\x9b"
       "2J",
       160, "a?2J"},
      {"degree sign kept", "yaw 1\xc2\xb0", 160, "yaw 1\xc2\xb0"},
      {"a cut UTF-8 sequence", "a\xe2\x82", 160, "a??"},
      {"an overlong encoding of ESC", "\xc0\x9b", 160, "??"},
      {"cut to the width", "abcdef", 4, "abcd..."},
      {"as wide as allowed", "abcd", 4, "abcd"},
      {"cut counts characters, not bytes", "\xc2\xb0\xc2\xb0\xc2\xb0", 2, "\xc2\xb0\xc2\xb0..."},
      {"empty", "", 4, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, plainText(c.text, c.max_chars));
  }
}

// A start-up problem the gate reports on /diagnostics shows as SETUP with
// the problem, fit for a screen however it came.
TEST(BoardRows, SetupShowsTheGatesProblemAsPlainText)
{
  Board board({2});
  // Ten million characters, to show that the length of a message does not carry over into the row
  // or the screen text.
  const std::string huge(10 * 1000 * 1000, 'x');
  board.addDiagnostics(
      status("gate_2: Radar_point_2", "Radar_point_2",
             {{"setup problems", "site file: unknown key \"check_frame_cont\"\033]0;owned\007; " + huge},
              {"frames lost", "3\0334"}}),
      1);
  const Row row = board.rows(1.5).front();
  EXPECT_EQ(State::kSetup, row.state);
  EXPECT_EQ(0u, row.setup.find("site file: unknown key \"check_frame_cont\"?]0;owned?; xxx"));
  // The text is plain ASCII once replaced, so its size in bytes equals its characters: the full
  // limit plus the three dots.
  EXPECT_EQ(kMaxTextChars + 3, row.setup.size());
  EXPECT_EQ("...", row.setup.substr(row.setup.size() - 3));
  // An octal escape ends after three digits, so the value sent was "3", an escape character and
  // "4". Other figures copied from a status are made plain too, not just the problem text.
  EXPECT_EQ("3?4", row.lost);
  // Rendered with colours on, so escape characters are expected here. The check below therefore
  // looks for the escape and "]" pair that the message carried, which the board's own colour codes
  // do not contain.
  const std::string text = boardText({row}, "", true);
  EXPECT_LT(text.size(), 1000u);
  EXPECT_EQ(std::string::npos, text.find("\033]")) << "only the board's own colour codes";
}

TEST(ViewModelFiles, ReadOrRefusedWithTheParameter)
{
  ViewModel view;
  // With both paths empty, loading succeeds and leaves the view unknown, the state in which the
  // board judges by the verdicts alone.
  EXPECT_EQ("", loadViewModel("", "", {0}, view));
  EXPECT_FALSE(view.known());
  const std::string missing = "/nonexistent/radars.conf";
  // An empty return means success; any other text is the error and must begin with the parameter
  // at fault, so that the user knows which one to correct.
  EXPECT_EQ(0u, loadViewModel("", missing, {0}, view).find("~calib_file_path: "));
  EXPECT_EQ(0u, loadViewModel("/nonexistent/sensors.yaml", "", {0}, view).find("~sensors_file: "));

  // A calibration file of radar 0 only: the view of radar 0, none of radar 3.
  const std::string dir = ::testing::TempDir();
  const std::string calib = dir + "/board_view_radars.conf", sensors = dir + "/board_view_sensors.yaml";
  std::ofstream(calib) << "Radar4D_0 = 3.6,0.0,0.5,0.0,0.0,0.0\n";
  std::ofstream(sensors) << "field_of_view: 20\nmax_range: 40\n";
  // Fatal on failure, because the lines after it read the view that this call fills.
  ASSERT_EQ("", loadViewModel(sensors, calib, {0}, view));
  ASSERT_TRUE(view.known());
  // The file sets the field of view without naming a radar, and the value applies to radar 0.
  EXPECT_DOUBLE_EQ(20, view.sensors.of(0).field_of_view);
  // One radar without an entry is enough to refuse the load, although radar 0 is in the file, and
  // the error names the missing entry.
  const std::string error = loadViewModel("", calib, {0, 3}, view);
  EXPECT_EQ(0u, error.find("~calib_file_path: ")) << error;
  EXPECT_NE(std::string::npos, error.find("Radar4D_3")) << error;
  std::remove(calib.c_str());
  std::remove(sensors.c_str());
}
