// The board's rows: each radar's state and figures from its messages.
#include "radar_board/board_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <radar_names/topics.h>

#include "area_gate/radar_calib_config.h"  // loadMountings: the calibration file as the gate reads it

namespace radar_board
{
// Keeps the latest messages of each radar, turns them into rows of display strings and lays those
// rows out as text. The add methods store a message with the receive time the caller passes, and
// rows() compares those times with its own now_s, so both must come from the same clock. A check
// area has to arrive before a verdict for that verdict to get a distance across and an in-view
// finding. Messages for a radar not given to the constructor are dropped.
constexpr double Board::kStaleS;

namespace
{
const char kNone[] = "-";

template <typename... Args>
std::string format(const char* pattern, Args... args)
{
  char text[4096];  // room for a few figures of kMaxTextChars each
  // snprintf cuts a longer text at 4095 bytes and still terminates it. The arguments go through C
  // varargs, so a std::string must be handed over as c_str().
  std::snprintf(text, sizeof(text), pattern, args...);
  return text;
}

// The bytes of the UTF-8 character starting at text[at] and its code
// point; 0 bytes for a byte that starts none.
size_t utf8Character(const std::string& text, size_t at, uint32_t& code)
{
  // Where char is signed, a byte from 0x80 up would be negative and pass the ASCII test below.
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80)
  {
    code = lead;
    return 1;
  }
  // The lead byte's high bits give the length, its low bits the start of the code; min is the
  // smallest code point that needs this length. The degree sign, bytes c2 b0, starts with code 2
  // and ends as (2 << 6) | 0x30 = 0xb0.
  if ((lead & 0xe0) == 0xc0)
    length = 2, code = lead & 0x1f, min = 0x80;
  else if ((lead & 0xf0) == 0xe0)
    length = 3, code = lead & 0x0f, min = 0x800;
  else if ((lead & 0xf8) == 0xf0)
    length = 4, code = lead & 0x07, min = 0x10000;
  else
    return 0;
  // A character cut off at the end of the text counts as none, which also keeps the loop below
  // inside the string.
  if (at + length > text.size())
    return 0;
  for (size_t i = 1; i < length; ++i)
  {
    const unsigned char c = static_cast<unsigned char>(text[at + i]);
    if ((c & 0xc0) != 0x80)
      return 0;
    code = (code << 6) | (c & 0x3f);
  }
  // Refuses overlong forms (c0 80 would decode to 0, below min 0x80), codes past the Unicode range
  // and UTF-16 surrogates.
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
    return 0;
  return length;
}

// A missing key, an empty value and the word "none" all come back as "-", so callers need a single
// comparison with kNone.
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
  // The sign is always printed: an estimate of 1.5 against a calibration of 1.0 gives "yaw
  // +0.50°".
  return format("%s %+.2f%s", name, estimate - calibration, unit);
}
}  // namespace

// The longest word, "OUT OF VIEW", fills the 11 characters of the state column in boardText; a
// longer one would push that row's other columns to the right.
const char* stateWord(State state)
{
  switch (state)
  {
    case State::kOutOfView:
      return "OUT OF VIEW";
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

// The form must stay "#rrggbb": the panel puts it into a style sheet, and the view's markers skip
// the first character and read the rest as one hexadecimal number.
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
    case State::kOutOfView:
      return "#a8a8a8";
    case State::kNoData:
    case State::kStale:
      return "#808080";
  }
  return "#808080";
}

// Returns an empty string on success, else the error with the parameter it belongs to. An empty
// path skips its file. The view is reset first, but after a calibration error it still holds the
// sensors already read, so callers should not use it then.
std::string loadViewModel(const std::string& sensors_file, const std::string& calib_file,
                          const std::vector<int>& radars, ViewModel& view)
{
  view = ViewModel();
  if (!sensors_file.empty())
  {
    const std::string error = radar_geometry::loadSensors(sensors_file, view.sensors);
    if (!error.empty())
      return "~sensors_file: " + error;
  }
  std::string error;
  if (!calib_file.empty() && !loadMountings(calib_file, radars, view.mountings, error))
    return "~calib_file_path: " + error;
  return "";
}

// Makes text from a message fit for one line: control characters, among them newline and escape,
// and bytes that are not UTF-8 become '?'. The limit counts characters, not bytes, and the dots
// come on top: with max_chars 3, "abc" stays and "abcd" becomes "abc...".
std::string plainText(const std::string& text, size_t max_chars)
{
  std::string out;
  size_t chars = 0;
  for (size_t at = 0; at < text.size(); ++chars)
  {
    if (chars == max_chars)
      return out + "...";
    uint32_t code = 0;
    const size_t length = utf8Character(text, at, code);
    if (length == 0 || code < 0x20 || (code >= 0x7f && code < 0xa0))
      out += '?';
    else
      out.append(text, at, length);
    // A bad byte is passed over singly, so the loop always advances and a good character right
    // after it is still found.
    at += length ? length : 1;
  }
  return out;
}

// The mean of the corner points, not the centroid of the surface. With no points it returns false
// and leaves x and y as they were.
bool outlineMiddle(const visualization_msgs::Marker& outline, double& x, double& y)
{
  std::vector<geometry_msgs::Point> points = outline.points;
  // A closed outline repeats its first point, which would weigh twice: a square from 0 to 2
  // starting at the origin would have its middle at x = 4/5 instead of 1.
  if (points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
    points.pop_back();
  if (points.empty())
    return false;
  x = y = 0;
  for (const geometry_msgs::Point& p : points)
  {
    x += p.x;
    y += p.y;
  }
  x /= points.size();
  y /= points.size();
  return true;
}

Board::Board(const std::vector<int>& radars, const ViewModel& view) : order_(radars), view_(view)
{
  // One summary per radar, built with that radar's topic alone; rows() relies on this when it
  // takes the summary's first entry.
  for (int n : radars)
    radars_[n].passes = radar_summary::DriveSummary({radar_names::radarTopic(n)});
}

// Null for a radar that is not shown; the add methods test for it and skip the message.
Board::Radar* Board::find(int radar)
{
  const auto found = radars_.find(radar);
  return found == radars_.end() ? nullptr : &found->second;
}

void Board::addVerdict(int radar, const radar_check_msgs::Verdict& verdict, double now_s)
{
  Radar* r = find(radar);
  if (!r)
    return;
  // The radar argument decides where a verdict counts, not the topic named inside it. A differing
  // name is only counted and its latest text kept for the row.
  if (radar_names::radarOfTopic(verdict.radar_topic) != radar)
  {
    ++r->misnamed;
    r->misnamed_as = plainText(verdict.radar_topic, kMaxTextChars);
  }
  r->has_verdict = true;
  r->verdict = verdict;
  // Put back to the topic the summary was built with, so that a misnamed verdict is still added
  // under this radar.
  r->verdict.radar_topic = radar_names::radarTopic(radar);
  r->verdict_s = now_s;
  // Where the object is: ahead by the verdict, across by the check area.
  radar_summary::FrameFacts facts;
  // -1 is unknown, 0 outside and 1 inside the view. Reset at each verdict, so that an old answer
  // does not outlive a check area gone stale.
  r->in_view = -1;
  if (fresh(r->has_area, r->area_s, now_s))
  {
    // The straight-line distance: 40 m ahead and 9 m across give 41 m.
    facts.distance_m = std::hypot(verdict.area_x, r->area_y);
    if (view_.known() && static_cast<size_t>(radar) < view_.mountings.size())
      r->in_view = view_.sensors.inView(radar, view_.mountings[radar], verdict.area_x, r->area_y) ? 1 : 0;
  }
  facts.in_view = r->in_view;
  r->passes.add(r->verdict, facts);
}

void Board::addCheckArea(int radar, const visualization_msgs::Marker& area, double now_s)
{
  Radar* r = find(radar);
  double x = 0;
  // Only the middle's y is kept, since the distance ahead comes from the verdict. An outline
  // without points leaves the earlier area and its time in force.
  if (!r || !outlineMiddle(area, x, r->area_y))
    return;
  r->has_area = true;
  r->area_s = now_s;
}

void Board::addDiagnostics(const diagnostic_msgs::DiagnosticArray& diagnostics, double now_s)
{
  for (const diagnostic_msgs::DiagnosticStatus& status : diagnostics.status)
  {
    // The hardware id is tried first; the status name serves when the id holds no radar topic.
    int radar = radar_names::radarOfTopic(status.hardware_id);
    if (radar < 0)
      radar = radar_names::radarOfTopic(status.name);
    Radar* r = find(radar);
    if (!r)
      continue;
    // Each status replaces the one before it whole, so a value the gate no longer sends
    // disappears. A status without values leaves the map empty, which rows() treats as no status.
    r->diagnostics.clear();
    r->diagnostics_s = now_s;
    // Kept fit for a screen: a status of megabytes costs a line.
    for (const diagnostic_msgs::KeyValue& kv : status.values)
      r->diagnostics[plainText(kv.key, kMaxTextChars)] = plainText(kv.value, kMaxTextChars);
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
    // at() finds each entry because order_ and radars_ are filled from the same list in the
    // constructor.
    const Radar& r = radars_.at(n);
    Row row;
    row.radar = n;
    // Read from the last status whatever its age, because the state below must tell a silent gate
    // with problems from one that never spoke.
    const std::string setup = value(r.diagnostics, "setup problems");
    const radar_check_msgs::Verdict& v = r.verdict;
    // The tests below run in order of precedence, so a set-up problem hides a pass, and a passed
    // verdict counts even with a short window. Unpassed, a window of 1 where 3 are needed is WAIT,
    // and one of 5 is FAIL.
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
    else if (r.in_view == 0)
      row.state = State::kOutOfView;  // what the radar says of an object it cannot see is no finding
    else if (v.passed)
      row.state = State::kPass;
    else if (v.window_length < v.window_needed)
      row.state = State::kWait;  // no window this short could pass
    else
      row.state = State::kFail;
    row.setup = row.state == State::kSetup ? setup : "";

    row.distance = verdict_fresh ? format("%.1f m", v.area_x) : kNone;
    // These two outlast a stale verdict: the last pass stays on the row while the distance goes
    // back to "-".
    row.pass_ratio = kNone;
    row.nearest_pass = kNone;
    const radar_summary::RadarRow& all = r.passes.radars.begin()->second;
    if (!all.passes.empty())
    {
      // The current (or last) pass; with the view known, its pass ratio in view.
      const radar_summary::PassRow& pass = all.passes.back();
      // With the view known but no frame of the pass in view, the ratio stays "-" rather than
      // dividing by zero.
      if (!view_.known())
        row.pass_ratio = format("%.0f%%", 100.0 * pass.passRatio());
      else if (pass.in_view > 0)
        row.pass_ratio = format("%.0f%%", 100.0 * pass.passRatioInView());
      if (pass.passed > 0)
        row.nearest_pass = format("%.1f m", pass.nearest_pass_x);
    }
    if (r.misnamed > 0)
      row.misnamed = std::to_string(r.misnamed) + (r.misnamed == 1 ? " verdict names \"" : " verdicts name \"") +
                     r.misnamed_as + "\"";
    // The gate's figures only from a status it sent within kStaleS.
    const std::map<std::string, std::string> no_values;
    // A reference to one of two maps, without a copy; no_values must therefore live as long as
    // figures.
    const std::map<std::string, std::string>& figures = diagnostics_fresh ? r.diagnostics : no_values;
    const std::string fps = value(figures, "frames per second");
    row.fps = fps == kNone ? fps : format("%.1f", std::atof(fps.c_str()));
    const std::string offset = value(figures, "pairing offset");  // "0.012 s"
    // atof stops at the unit, so "0.004 s" becomes "+4 ms"; text that starts with no number would
    // read as 0.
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
  // The escape clears the rest of the line, so that a shorter text leaves nothing of the longer
  // one it overwrites.
  const char* eol = ansi ? "\033[K\n" : "\n";
  std::ostringstream out;
  if (!status.empty())
    out << status << eol;
  // The widths here must match those of the row formats below.
  out << format("%-6s %-11s %9s %6s %9s %5s %7s %6s  %s", "radar", "state", "distance", "pass", "nearest", "fps",
                "offset", "lost", "mounting")
      << eol;
  for (const Row& row : rows)
  {
    // Padded before the colour goes on, since a printf width would count the escape bytes as
    // characters.
    const std::string word = format("%-11s", stateWord(row.state));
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
        case State::kOutOfView:
          background = "248";
          break;
        default:
          break;
      }
      state = std::string("\033[1;97;48;5;") + background + "m" + word + "\033[0m";
    }
    // The mounting is last and unpadded: widths count bytes, and its degree signs take two each in
    // UTF-8.
    out << format("%-6d ", row.radar) << state
        << format(" %9s %6s %9s %5s %7s %6s  ", row.distance.c_str(), row.pass_ratio.c_str(), row.nearest_pass.c_str(),
                  row.fps.c_str(), row.offset.c_str(), row.lost.c_str())
        << row.mounting;
    if (!row.setup.empty())
      out << "  set-up: " << row.setup;
    if (!row.misnamed.empty())
      out << "  on " << radar_names::verdictTopic(row.radar) << ": " << row.misnamed;
    out << eol;
  }
  return out.str();
}
}  // namespace radar_board
