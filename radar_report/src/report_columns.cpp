// The columns of the verdict, passes and roll-up tables.
#include "radar_report/report_columns.h"

#include <charconv>
#include <cstdlib>

#include "radar_report/number_text.h"

namespace radar_report
{
namespace
{
// Room for any 64-bit value, which takes at most 20 characters with its sign. to_chars writes no
// terminating zero, so the end it returns bounds the append, and it ignores the locale, so no
// digit grouping can put a comma into the CSV.
template <typename Integer>
void appendInteger(std::string& out, Integer v)
{
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A CSV field: quoted as CSV quotes it when it holds a comma, a quote or a
// line end.
void appendCsvField(std::string& out, const std::string& text)
{
  // Plain text goes out unchanged. Otherwise the field is wrapped in quotes and each quote inside
  // is doubled, so a"b,c is written as "a""b,c".
  if (text.find_first_of(",\"\r\n") == std::string::npos)
  {
    out += text;
    return;
  }
  out += '"';
  for (char c : text)
    out += c == '"' ? std::string("\"\"") : std::string(1, c);
  out += '"';
}

// Accepts digits only, because strtoull by itself would also take blanks and a sign and would turn
// -1 into a huge count. Nineteen digits are at most 9999999999999999999, which is below the 64-bit
// limit of about 1.8e19, so the conversion cannot overflow. On failure value is left as it was.
bool readCount(uint64_t& value, const std::string& text)
{
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// Empty, or a whole number as written.
bool isNumberOrEmpty(const std::string& text)
{
  if (text.empty())
    return true;
  // The text counts as a number only if strtod uses all of it: 0.25 passes, while 0.25m stops at
  // the m and fails. Fractions and exponents are accepted too.
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

bool readText(std::string& value, const std::string& text)
{
  value = text;
  return true;
}

// The text is kept instead of a converted number, so a difference read from a file is written back
// with the same digits. It is stored even when the check fails, so the caller has to heed the
// result.
bool readNumberText(std::string& value, const std::string& text)
{
  value = text;
  return isNumberOrEmpty(text);
}

// For display only: the file keeps the field empty, which the readers accept, whereas a dash would
// fail as a number.
std::string orDash(const std::string& text) { return text.empty() ? "-" : text; }
}  // namespace

// The order of the entries is the order of the columns. The list is built at the first call, and
// later calls return the same one, so references to it stay valid. No field needs CSV quoting,
// since all are numbers or stamps.
const std::vector<CsvColumn<radar_check_msgs::Verdict>>& verdictColumns()
{
  using V = radar_check_msgs::Verdict;
  // Stamps in s with nine decimals; distances in m as the verdict line
  // writes them (six significant digits).
  static const std::vector<CsvColumn<V>> columns = {
      {"stamp", [](std::string& o, const V& v) { appendStamp(o, v.header.stamp); }},
      {"seq", [](std::string& o, const V& v) { appendInteger(o, v.seq); }},
      {"kept", [](std::string& o, const V& v) { appendInteger(o, v.kept); }},
      {"area_x", [](std::string& o, const V& v) { appendNumber(o, v.area_x); }},
      {"max_x", [](std::string& o, const V& v) { appendNumber(o, v.max_x); }},
      {"min_x", [](std::string& o, const V& v) { appendNumber(o, v.min_x); }},
      {"window_kept", [](std::string& o, const V& v) { appendInteger(o, v.window_kept); }},
      {"pass", [](std::string& o, const V& v) { o += v.passed ? '1' : '0'; }},
      {"chassis_stamp", [](std::string& o, const V& v) { appendStamp(o, v.chassis_stamp); }},
  };
  return columns;
}

// Each row joins a pass with its radar. The topic is written without quoting, as a ROS topic name
// holds no comma or quote.
const std::vector<CsvColumn<PassesRow>>& passesColumns()
{
  using P = PassesRow;
  // Stamps of the pass's first and last frame (s, nine decimals), distances
  // in m with three decimals, the ratio with four; empty where there is no
  // frame in view or no passing frame.
  static const std::vector<CsvColumn<P>> columns = {
      {"radar", [](std::string& o, const P& p) { o += p.radar.radar_topic; }},
      {"pass", [](std::string& o, const P& p) { appendInteger(o, p.pass.number); }},
      {"start_stamp", [](std::string& o, const P& p) { appendStamp(o, p.pass.start_stamp); }},
      {"end_stamp", [](std::string& o, const P& p) { appendStamp(o, p.pass.end_stamp); }},
      {"closest_m", [](std::string& o, const P& p) { appendNumber(o, p.pass.closest_m, decimals(3)); }},
      {"frames", [](std::string& o, const P& p) { appendInteger(o, p.pass.frames); }},
      {"in_view", [](std::string& o, const P& p) { appendInteger(o, p.pass.in_view); }},
      {"passed_frames", [](std::string& o, const P& p) { appendInteger(o, p.pass.passed); }},
      {"pass_ratio_in_view",
       [](std::string& o, const P& p)
       {
         // With no frame in view there is nothing to divide by. The field stays empty, which sets
         // it apart from a ratio of 0, where frames were in view and none passed.
         if (p.pass.in_view)
           appendNumber(o, p.pass.passRatioInView(), decimals(4));
       }},
      {"nearest_pass_m",
       [](std::string& o, const P& p)
       {
         // The distance has a meaning only once a frame has passed; an empty field cannot be
         // mistaken for a pass at 0 m.
         if (p.pass.passed)
           appendNumber(o, p.pass.nearest_pass_x, decimals(3));
       }},
      {"farthest_pass_m",
       [](std::string& o, const P& p)
       {
         if (p.pass.passed)
           appendNumber(o, p.pass.farthest_pass_x, decimals(3));
       }},
  };
  return columns;
}

// One entry holds everything about a column: its name and writer for the file, the reader that
// puts a field back into a row, the table heading, the displayed text and the page heading. The
// entries are positional, so their parts must follow the order of RollupColumn's members. Writer
// and reader must be changed together, or a written roll-up no longer reads back. A reader returns
// false for a field it cannot accept.
const std::vector<RollupColumn>& rollupColumns()
{
  using R = RollupRow;
  // The ratio with four decimals in the file, three in the table and on the
  // page; the mounting differences as the report wrote them (degrees with
  // three decimals, m with four; empty where not observable, "-" in the
  // table and on the page).
  static const std::vector<RollupColumn> columns = {
      {{"bag", [](std::string& o, const R& r) { appendCsvField(o, r.bag); }},
       [](R& r, const std::string& t) { return readText(r.bag, t); },
       "bag",
       0,
       [](const R& r) { return r.bag; },
       "bag",
       RollupColumn::kLink},
      {{"radar", [](std::string& o, const R& r) { o += r.radar; }},
       [](R& r, const std::string& t) { return readText(r.radar, t); },
       "radar",
       15,
       [](const R& r) { return r.radar; },
       "radar",
       RollupColumn::kText},
      {{"passes", [](std::string& o, const R& r) { appendInteger(o, r.passes); }},
       [](R& r, const std::string& t) { return readCount(r.passes, t); },
       "passes",
       8,
       [](const R& r) { return std::to_string(r.passes); },
       "passes",
       RollupColumn::kText},
      {{"frames", [](std::string& o, const R& r) { appendInteger(o, r.frames); }},
       [](R& r, const std::string& t) { return readCount(r.frames, t); },
       "frames",
       8,
       [](const R& r) { return std::to_string(r.frames); },
       "frames",
       RollupColumn::kText},
      {{"in_view", [](std::string& o, const R& r) { appendInteger(o, r.in_view); }},
       [](R& r, const std::string& t) { return readCount(r.in_view, t); },
       "in_view",
       9,
       [](const R& r) { return std::to_string(r.in_view); },
       "in view",
       RollupColumn::kText},
      {{"pass_ratio_in_view",
        [](std::string& o, const R& r)
        {
          // Empty without frames in view, as in the passes table. The reader below accepts the
          // empty field for this reason.
          if (r.in_view)
            appendNumber(o, r.pass_ratio_in_view, decimals(4));
        }},
       [](R& r, const std::string& t)
       {
         // An empty field is read as 0, the same number as a true ratio of 0. The display
         // therefore goes by in_view: with 0 frames in view it shows "-", and with 40 in view and
         // none passed it shows 0.000. Bad text still stores what strtod could read, but the check
         // then returns false.
         r.pass_ratio_in_view = t.empty() ? 0 : std::strtod(t.c_str(), nullptr);
         return isNumberOrEmpty(t);
       },
       "pass_ratio_in_view",
       20,
       [](const R& r) { return r.in_view ? numberText(r.pass_ratio_in_view, decimals(3)) : std::string("-"); },
       "pass ratio in view",
       RollupColumn::kRatio},
      {{"yaw_difference_deg", [](std::string& o, const R& r) { o += r.yaw_difference; }},
       [](R& r, const std::string& t) { return readNumberText(r.yaw_difference, t); },
       "yaw_diff",
       10,
       [](const R& r) { return orDash(r.yaw_difference); },
       "yaw − calibration (°)",
       RollupColumn::kText},
      {{"pitch_difference_deg", [](std::string& o, const R& r) { o += r.pitch_difference; }},
       [](R& r, const std::string& t) { return readNumberText(r.pitch_difference, t); },
       "pitch_diff",
       12,
       [](const R& r) { return orDash(r.pitch_difference); },
       "pitch − calibration (°)",
       RollupColumn::kText},
      {{"x_difference_m", [](std::string& o, const R& r) { o += r.x_difference; }},
       [](R& r, const std::string& t) { return readNumberText(r.x_difference, t); },
       "x_diff",
       9,
       [](const R& r) { return orDash(r.x_difference); },
       "x − calibration (m)",
       RollupColumn::kText},
      {{"y_difference_m", [](std::string& o, const R& r) { o += r.y_difference; }},
       [](R& r, const std::string& t) { return readNumberText(r.y_difference, t); },
       "y_diff",
       9,
       [](const R& r) { return orDash(r.y_difference); },
       "y − calibration (m)",
       RollupColumn::kText},
      {{"setup_problems", [](std::string& o, const R& r) { appendCsvField(o, r.setup_problems); }},
       [](R& r, const std::string& t) { return readText(r.setup_problems, t); },
       "setup_problems",
       0,
       [](const R& r) { return orDash(r.setup_problems); },
       "set-up problems",
       RollupColumn::kText},
  };
  return columns;
}

// Taken from rollupColumns, so the file has the same columns in the same order as the table, and a
// new column needs adding only there.
const std::vector<CsvColumn<RollupRow>>& rollupCsvColumns()
{
  // The lambda is called on the spot, which lets the list be filled in a loop and still be const.
  // This happens once, at the first call, and rollupColumns builds its own list during it if that
  // does not exist yet.
  static const std::vector<CsvColumn<RollupRow>> columns = []
  {
    std::vector<CsvColumn<RollupRow>> c;
    for (const RollupColumn& r : rollupColumns())
      c.push_back(r.csv);
    return c;
  }();
  return columns;
}
}  // namespace radar_report
