// The board's rows: each radar's state and figures from its messages.
#include "radar_board/board_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <radar_names/topics.h>

namespace radar_board
{
constexpr double Board::kStaleS;
constexpr double Board::kPassDistanceM;

namespace
{
const char kNone[] = "-";

template <typename... Args>
std::string format(const char* pattern, Args... args)
{
  char text[96];
  std::snprintf(text, sizeof(text), pattern, args...);
  return text;
}

std::string value(const std::map<std::string, std::string>& values, const std::string& key)
{
  const auto found = values.find(key);
  return found == values.end() || found->second.empty() || found->second == "none" ? kNone : found->second;
}

// Whether a message received at `at_s` is at most kStaleS old at `now_s`.
bool fresh(bool received, double at_s, double now_s) { return received && now_s - at_s <= Board::kStaleS; }

// "yaw +0.42°" from an estimate and its calibration value; "yaw -" when the
// estimate is not observable (NaN).
std::string difference(const char* name, double estimate, double calibration, const char* unit)
{
  if (!std::isfinite(estimate) || !std::isfinite(calibration))
    return std::string(name) + " -";
  return format("%s %+.2f%s", name, estimate - calibration, unit);
}
}  // namespace

const char* stateWord(State state)
{
  switch (state)
  {
    case State::kNoData:
      return "NO DATA";
    case State::kStale:
      return "STALE";
    case State::kSetup:
      return "SETUP";
    case State::kWait:
      return "WAIT";
    case State::kPass:
      return "PASS";
    case State::kFail:
      return "FAIL";
  }
  return "?";
}

const char* stateColour(State state)
{
  switch (state)
  {
    case State::kPass:
      return "#1fa33a";
    case State::kFail:
      return "#d42020";
    case State::kWait:
      return "#e0a000";
    case State::kSetup:
      return "#b01fb0";
    case State::kNoData:
    case State::kStale:
      return "#808080";
  }
  return "#808080";
}

Board::Board(const std::vector<int>& radars) : order_(radars)
{
  for (int n : radars)
    radars_[n];
}

Board::Radar* Board::find(int radar)
{
  const auto found = radars_.find(radar);
  return found == radars_.end() ? nullptr : &found->second;
}

void Board::addVerdict(const radar_check_msgs::Verdict& verdict, double now_s)
{
  Radar* r = find(radar_names::radarOfTopic(verdict.radar_topic));
  if (!r)
    return;
  r->has_verdict = true;
  r->verdict = verdict;
  r->verdict_s = now_s;
  const bool near = std::fabs(verdict.area_x) <= kPassDistanceM;
  if (near && !r->in_pass)
    r->pass = radar_summary::DriveSummary();
  r->in_pass = near;
  if (near)
    r->pass.add(verdict);
}

void Board::addDiagnostics(const diagnostic_msgs::DiagnosticArray& diagnostics, double now_s)
{
  for (const diagnostic_msgs::DiagnosticStatus& status : diagnostics.status)
  {
    int radar = radar_names::radarOfTopic(status.hardware_id);
    if (radar < 0)
      radar = radar_names::radarOfTopic(status.name);
    Radar* r = find(radar);
    if (!r)
      continue;
    r->diagnostics.clear();
    r->diagnostics_s = now_s;
    for (const diagnostic_msgs::KeyValue& kv : status.values)
      r->diagnostics[kv.key] = kv.value;
  }
}

void Board::addMounting(const radar_check_msgs::Mounting& mounting, double now_s)
{
  Radar* r = find(mounting.radar);
  if (!r)
    return;
  r->has_mounting = true;
  r->mounting = mounting;
  r->mounting_s = now_s;
}

std::vector<Row> Board::rows(double now_s) const
{
  std::vector<Row> rows;
  for (int n : order_)
  {
    const Radar& r = radars_.at(n);
    Row row;
    row.radar = n;
    const std::string setup = value(r.diagnostics, "setup problems");
    const radar_check_msgs::Verdict& v = r.verdict;
    const bool verdict_fresh = fresh(r.has_verdict, r.verdict_s, now_s);
    const bool diagnostics_fresh = fresh(!r.diagnostics.empty(), r.diagnostics_s, now_s);
    // A gate's set-up problems hold for as long as it runs, so SETUP lasts
    // while the gate still talks (a verdict or a status within kStaleS); a
    // gate gone silent after reporting them is STALE, with or without a
    // verdict before.
    if (setup != kNone && (verdict_fresh || diagnostics_fresh))
      row.state = State::kSetup;
    else if (!r.has_verdict && setup == kNone)
      row.state = State::kNoData;
    else if (!verdict_fresh)
      row.state = State::kStale;
    else if (v.passed)
      row.state = State::kPass;
    else if (v.window_length < v.window_needed)
      row.state = State::kWait;  // no window this short could pass
    else
      row.state = State::kFail;
    row.setup = row.state == State::kSetup ? setup : "";

    row.distance = verdict_fresh ? format("%.1f m", v.area_x) : kNone;
    row.pass_ratio = kNone;
    row.nearest_pass = kNone;
    if (!r.pass.radars.empty())
    {
      const radar_summary::RadarRow& pass = r.pass.radars.begin()->second;
      row.pass_ratio = format("%.0f%%", 100.0 * pass.passRatio());
      if (pass.passed > 0)
        row.nearest_pass = format("%.1f m", pass.nearest_pass_x);
    }
    // The gate's figures only from a status it sent within kStaleS.
    const std::map<std::string, std::string> no_values;
    const std::map<std::string, std::string>& figures = diagnostics_fresh ? r.diagnostics : no_values;
    const std::string fps = value(figures, "frames per second");
    row.fps = fps == kNone ? fps : format("%.1f", std::atof(fps.c_str()));
    const std::string offset = value(figures, "pairing offset");  // "0.012 s"
    row.offset = offset == kNone ? offset : format("%+.0f ms", 1000.0 * std::atof(offset.c_str()));
    row.lost = value(figures, "frames lost");
    if (fresh(r.has_mounting, r.mounting_s, now_s))
    {
      const radar_check_msgs::Mounting& m = r.mounting;
      row.mounting = difference("yaw", m.yaw_deg, m.calib_yaw_deg, "\u00b0") + " " +
                     difference("pitch", m.pitch_deg, m.calib_pitch_deg, "\u00b0");
    }
    else
      row.mounting = kNone;
    rows.push_back(row);
  }
  return rows;
}

std::string boardText(const std::vector<Row>& rows, const std::string& status, bool ansi)
{
  const char* eol = ansi ? "\033[K\n" : "\n";
  std::ostringstream out;
  if (!status.empty())
    out << status << eol;
  out << format("%-6s %-8s %9s %6s %9s %5s %7s %6s  %s", "radar", "state", "distance", "pass", "nearest", "fps",
                "offset", "lost", "mounting")
      << eol;
  for (const Row& row : rows)
  {
    const std::string word = format("%-8s", stateWord(row.state));
    std::string state = word;
    if (ansi)
    {
      // Bold white on the state's colour (256-colour codes of the same hues).
      const char* background = "244";
      switch (row.state)
      {
        case State::kPass:
          background = "28";
          break;
        case State::kFail:
          background = "160";
          break;
        case State::kWait:
          background = "178";
          break;
        case State::kSetup:
          background = "127";
          break;
        default:
          break;
      }
      state = std::string("\033[1;97;48;5;") + background + "m" + word + "\033[0m";
    }
    out << format("%-6d ", row.radar) << state
        << format(" %9s %6s %9s %5s %7s %6s  ", row.distance.c_str(), row.pass_ratio.c_str(), row.nearest_pass.c_str(),
                  row.fps.c_str(), row.offset.c_str(), row.lost.c_str())
        << row.mounting;
    if (!row.setup.empty())
      out << "  set-up: " << row.setup;
    out << eol;
  }
  return out.str();
}
}  // namespace radar_board
