// The rows of the radar check board: one per radar, its state at a glance
// (PASS, FAIL, WAIT, NO DATA, STALE, SETUP) and the figures beside it, from
// the gate's verdicts, its /diagnostics status and the live mounting
// estimate. Pure logic: no Qt and no ROS communication; the caller feeds the
// messages with the wall time (s) they arrived at and asks for the rows at a
// wall time. The rviz panel, the terminal board and the view's markers share
// it.
#ifndef RADAR_BOARD_BOARD_ROWS_H
#define RADAR_BOARD_BOARD_ROWS_H

#include <map>
#include <string>
#include <vector>

#include <diagnostic_msgs/DiagnosticArray.h>
#include <radar_check_msgs/Mounting.h>
#include <radar_check_msgs/Verdict.h>

#include "radar_summary/drive_summary.h"

namespace radar_board
{
enum class State
{
  kNoData,  // no verdict yet
  kStale,   // no verdict for kStaleS, nor a status from a gate that reported set-up problems
  kSetup,   // the gate reported set-up problems and still talks (a verdict or a status within kStaleS)
  kWait,    // failing while the window holds fewer frames than are needed to pass (window_needed)
  kPass,
  kFail,
};

// "PASS", "FAIL", "WAIT", "NO DATA", "STALE", "SETUP".
const char* stateWord(State state);
// The state's colour as "#rrggbb": green PASS, red FAIL, amber WAIT, grey
// NO DATA and STALE, magenta SETUP.
const char* stateColour(State state);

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
};

class Board
{
public:
  // No verdict for this long (s) is STALE; a figure whose message is older
  // shows "-".
  static constexpr double kStaleS = 2.0;
  // A pass of the object: the verdicts while the check area is within this
  // distance (m) of the vehicle, ahead or behind; the next verdict within it
  // after one beyond it starts a new pass.
  static constexpr double kPassDistanceM = 100.0;

  // `radars`: the radar numbers shown, in this order; messages of other
  // radars are ignored.
  explicit Board(const std::vector<int>& radars);

  void addVerdict(const radar_check_msgs::Verdict& verdict, double now_s);
  // Reads every status whose hardware id, or whose name after the node's
  // "<node>: " prefix, is "Radar_point_<n>".
  void addDiagnostics(const diagnostic_msgs::DiagnosticArray& diagnostics, double now_s);
  void addMounting(const radar_check_msgs::Mounting& mounting, double now_s);

  std::vector<Row> rows(double now_s) const;
  const std::vector<int>& radars() const { return order_; }

private:
  struct Radar
  {
    bool has_verdict = false;
    radar_check_msgs::Verdict verdict;
    double verdict_s = 0;
    bool in_pass = false;
    radar_summary::DriveSummary pass;                // the current (or last) pass's verdicts
    std::map<std::string, std::string> diagnostics;  // key -> value of the latest status
    double diagnostics_s = 0;
    bool has_mounting = false;
    radar_check_msgs::Mounting mounting;
    double mounting_s = 0;
  };
  Radar* find(int radar);

  std::vector<int> order_;
  std::map<int, Radar> radars_;
};

// The board as text for a terminal: a header line, then one line per row.
// With `ansi`, the state words are coloured and every line is ended by
// "clear to end of line" so that a redraw in place leaves no rest of a longer
// line behind. `status` (the feed's state, e.g. "no ROS master at ...") is
// the first line when not empty.
std::string boardText(const std::vector<Row>& rows, const std::string& status, bool ansi);
}  // namespace radar_board

#endif  // RADAR_BOARD_BOARD_ROWS_H
