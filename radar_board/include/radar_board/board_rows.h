// The rows of the radar check board: one per radar, its state at a glance
// (SETUP, NO DATA, STALE, OUT OF VIEW, PASS, WAIT, FAIL) and the figures
// beside it, from the gate's verdicts and check area, its /diagnostics status
// and the live mounting estimate, with the radars' fields of view and
// mountings (the sensors and calibration files) for whether a radar should
// see the object. Pure logic: no Qt and no ROS communication; the caller
// feeds the messages with the wall time (s) they arrived at and asks for the
// rows at a wall time. The rviz panel, the terminal board and the view's
// markers share it.
#ifndef RADAR_BOARD_BOARD_ROWS_H
#define RADAR_BOARD_BOARD_ROWS_H

#include <map>
#include <string>
#include <vector>

#include <diagnostic_msgs/DiagnosticArray.h>
#include <radar_check_msgs/Mounting.h>
#include <radar_check_msgs/Verdict.h>
#include <visualization_msgs/Marker.h>

#include "radar_geometry/mounting.h"
#include "radar_geometry/sensors.h"
#include "radar_summary/drive_summary.h"

namespace radar_board
{
// In the board's order: a state holds when no state before it does.
enum class State
{
  kSetup,      // the gate reported set-up problems and still talks (a verdict or a status within kStaleS)
  kNoData,     // no verdict yet
  kStale,      // no verdict for kStaleS, nor a status from a gate that reported set-up problems
  kOutOfView,  // the radar should not see the object now: its verdict is no finding
  kPass,
  kWait,  // failing while the window holds fewer frames than are needed to pass (window_needed)
  kFail,
};

// "SETUP", "NO DATA", "STALE", "OUT OF VIEW", "PASS", "WAIT", "FAIL".
const char* stateWord(State state);
// The state's colour as "#rrggbb": green PASS, red FAIL, amber WAIT, grey
// NO DATA and STALE, a lighter grey OUT OF VIEW, magenta SETUP.
const char* stateColour(State state);

// What the board needs to tell whether a radar should see the object: each
// radar's field of view and range (the sensors file drive_report --sensors
// reads) and its mounting (the gates' calibration file). Without mountings
// the board tells nothing of the view: no row is OUT OF VIEW.
struct ViewModel
{
  radar_geometry::SensorModel sensors;
  std::vector<radar_geometry::Mounting> mountings;  // by radar number; empty: the view is not known
  bool known() const { return !mountings.empty(); }
};

// Reads the view: `sensors_file` (empty: the simulator's field of view and
// range) and `calib_file` (empty: the view is not known), which must hold
// every radar of `radars`. "" or the reason a file does not read, after the
// parameter that names it in the board's programs ("~sensors_file: ...",
// "~calib_file_path: ...").
std::string loadViewModel(const std::string& sensors_file, const std::string& calib_file,
                          const std::vector<int>& radars, ViewModel& view);

// Text from a message made fit for a screen: every control character (C0,
// DEL, C1) and every byte that is not UTF-8 replaced by "?", cut to
// `max_chars` characters with "..." at the end when longer.
std::string plainText(const std::string& text, size_t max_chars);
// The most characters of message text a row shows: a screen's width.
constexpr size_t kMaxTextChars = 160;

// The middle (vehicle frame, m) of a check area's outline (the gate's
// check_area_<n> line strip): the mean of its vertices, the closing point
// that repeats the first counted once. False for an outline without points.
bool outlineMiddle(const visualization_msgs::Marker& outline, double& x, double& y);

// One radar's row; every figure is display text, "-" when it is not known
// or its message is older than Board::kStaleS.
struct Row
{
  int radar = 0;
  State state = State::kNoData;
  std::string distance;      // the check area's centre ahead of the vehicle, "12.3 m", from the last verdict
  std::string pass_ratio;    // passing verdicts of the current pass, "61%"
  std::string nearest_pass;  // distance of the nearest passing verdict of the current pass, "5.5 m"
  std::string fps;           // radar frames per second, as the gate counts them
  std::string offset;        // pairing offset, radar frame stamp minus chassis stamp, "+12 ms"
  std::string lost;          // frames the gate lost since it started
  std::string mounting;      // live estimate minus calibration, "yaw +0.42° pitch -0.10°"
  std::string setup;         // the gate's set-up problems while the state is SETUP, else empty
  // Verdicts on verdict_<n> whose radar_topic names another radar: "3
  // verdicts name \"Radar_point_5\"" (the last name), else empty. The row is
  // the topic's radar all the same.
  std::string misnamed;
};

class Board
{
public:
  // No verdict for this long (s) is STALE; a figure whose message is older
  // shows "-".
  static constexpr double kStaleS = 2.0;

  // `radars`: the radar numbers shown, in this order; messages of other
  // radars are ignored. `view`: for OUT OF VIEW and the pass ratio in view.
  explicit Board(const std::vector<int>& radars, const ViewModel& view = ViewModel());

  // A verdict that came on radar `radar`'s topic verdict_<n>, whatever its
  // radar_topic says (a different one is counted in Row::misnamed).
  void addVerdict(int radar, const radar_check_msgs::Verdict& verdict, double now_s);
  // The gate's check area (check_area_<n>), for the object's place across
  // the vehicle; a verdict is judged with the area of at most kStaleS before.
  void addCheckArea(int radar, const visualization_msgs::Marker& area, double now_s);
  // Reads every status whose hardware id, or whose name after the node's
  // "<node>: " prefix, is "Radar_point_<n>".
  void addDiagnostics(const diagnostic_msgs::DiagnosticArray& diagnostics, double now_s);
  void addMounting(const radar_check_msgs::Mounting& mounting, double now_s);

  std::vector<Row> rows(double now_s) const;
  const std::vector<int>& radars() const { return order_; }
  // Replaces the view for the verdicts from now on.
  void setView(const ViewModel& view) { view_ = view; }

private:
  struct Radar
  {
    bool has_verdict = false;
    radar_check_msgs::Verdict verdict;
    double verdict_s = 0;
    int in_view = -1;                    // the last verdict's: 1, 0, or -1 when not known
    radar_summary::DriveSummary passes;  // the verdicts in one row, divided into passes of the object
    bool has_area = false;
    double area_y = 0;  // m, the check area's middle across the vehicle (left positive)
    double area_s = 0;
    uint64_t misnamed = 0;
    std::string misnamed_as;                         // the last other name, fit for a screen
    std::map<std::string, std::string> diagnostics;  // key -> value of the latest status
    double diagnostics_s = 0;
    bool has_mounting = false;
    radar_check_msgs::Mounting mounting;
    double mounting_s = 0;
  };
  Radar* find(int radar);

  std::vector<int> order_;
  std::map<int, Radar> radars_;
  ViewModel view_;
};

// The board as text for a terminal: a header line, then one line per row.
// With `ansi`, the state words are coloured and every line is ended by
// "clear to end of line" so that a redraw in place leaves no rest of a longer
// line behind. `status` (the feed's state, e.g. "no ROS master at ...") is
// the first line when not empty.
std::string boardText(const std::vector<Row>& rows, const std::string& status, bool ansi);
}  // namespace radar_board

#endif  // RADAR_BOARD_BOARD_ROWS_H
