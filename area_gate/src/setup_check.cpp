// The set-up problems of a gate and the check of a site file and a
// calibration file.
#include "area_gate/setup_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>

#include <radar_geometry/geodesy.h>
#include <radar_names/radar_list.h>

#include "area_gate/gate_parameters.h"
#include "area_gate/params_yaml.h"

namespace
{
using XmlRpc::XmlRpcValue;

// Checks a gate's site file and a vehicle's calibration file and returns the findings as lines of
// text. The raw YAML values are first tried against the gate's parameter table, then the
// parameters as the gate would read them run through a list of setting rules, and last the
// calibration report is turned into messages of the same "file:line: " form. checkSetup runs these
// steps in that order and goes on after a problem, so one run shows the findings of both files.
// Throughout, an empty string means that nothing is wrong. runCheckSetup prints the result and
// derives the exit status from the number of problems.
const float kDegToRad = radar_geometry::kDegToRadFloat;  // as the calibration reader converts

std::string lower(std::string text)
{
  // The lambda takes unsigned char because tolower is undefined for negative char values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Letters to change, add or drop to turn `a` into `b`.
size_t editDistance(const std::string& a, const std::string& b)
{
  // One row of the edit distance table is enough: after round i, row[j] is the cost of turning the
  // first i letters of `a` into the first j letters of `b`. The start row is for an empty `a`,
  // where j letters must be added.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
  {
    // Holds the previous round's row[j - 1], which the loop below has already overwritten by the
    // time it is needed.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
    {
      const size_t above = row[j];
      // The three choices are to drop a letter of `a`, to add a letter of `b`, or to keep or
      // change the current one. For "lon" and "lot" the first two letters cost 0 and the last is
      // changed, so the result is 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

template <typename T>
std::string text(const T& value)
{
  // A stream prints up to 6 significant digits by default and no trailing zeros: 0.5 stays "0.5",
  // but 121.1234567 becomes "121.123". Coordinates that need more digits go through degreesText.
  std::ostringstream out;
  out << value;
  return out.str();
}

// A value as YAML would write it, for a message; a list or mapping by its kind.
std::string valueText(const XmlRpcValue& v)
{
  switch (v.getType())
  {
    case XmlRpcValue::TypeString:
      return "\"" + static_cast<const std::string&>(v) + "\"";
    case XmlRpcValue::TypeBoolean:
      return static_cast<const bool&>(v) ? "true" : "false";
    case XmlRpcValue::TypeInt:
      return text(static_cast<const int&>(v));
    case XmlRpcValue::TypeDouble:
      return text(static_cast<const double&>(v));
    case XmlRpcValue::TypeArray:
      return "a list";
    case XmlRpcValue::TypeStruct:
      return "a mapping";
    default:
      return "a value";
  }
}

// What kind of value `v` is, with an article.
std::string kindOf(const XmlRpcValue& v)
{
  switch (v.getType())
  {
    case XmlRpcValue::TypeString:
      return "a string";
    case XmlRpcValue::TypeBoolean:
      return "a boolean";
    case XmlRpcValue::TypeInt:
      return "an integer";
    case XmlRpcValue::TypeDouble:
      return "a floating-point number";
    case XmlRpcValue::TypeArray:
      return "a list";
    case XmlRpcValue::TypeStruct:
      return "a mapping";
    default:
      return "of another type";
  }
}

// What the type rule of `p` takes, with an article.
const char* ruleOf(const GateParameter& p)
{
  switch (p.type)
  {
    case GateParameter::kText:
      return "a string";
    case GateParameter::kTextOrInteger:
      return "a string or an integer";
    case GateParameter::kDouble:
    case GateParameter::kFloat:
      return "a number";
    case GateParameter::kInt:
      return "an integer";
    case GateParameter::kDoubleList:
      return "a list of numbers";
  }
  return "";
}

// Why the type rule of `p` refused `v`.
std::string refusal(const GateParameter& p, const XmlRpcValue& v)
{
  // Here the value is at fault rather than its kind, so a refused 2.5 reads "2.5 does not fit an
  // integer".
  if (p.type == GateParameter::kInt && v.getType() == XmlRpcValue::TypeDouble)
    return valueText(v) + " does not fit an integer";
  // Names the first element that is not a number, counted from 1: for [1, "x"] the text is:
  // element 2 ("x") is a string, not a number. A list of numbers only falls through to the general
  // wording.
  if (p.type == GateParameter::kDoubleList && v.getType() == XmlRpcValue::TypeArray)
    for (int i = 0; i < v.size(); ++i)
    {
      const XmlRpcValue& e = v[i];
      if (e.getType() != XmlRpcValue::TypeInt && e.getType() != XmlRpcValue::TypeDouble)
        return "element " + text(i + 1) + " (" + valueText(e) + ") is " + kindOf(e) + ", not a number";
    }
  // For lists and mappings both texts are the same, and the comparison below keeps the message at
  // "a list, not a number" instead of "a list is a list, not a number".
  const std::string value = valueText(v);
  const std::string kind = kindOf(v);
  return (value == kind ? value : value + " is " + kind) + ", not " + ruleOf(p);
}

// The numbers behind one of `degrees`, for a message: 7 decimals (about
// 1 cm on the ground).
std::string degreesText(double degrees)
{
  std::ostringstream out;
  out << std::fixed << std::setprecision(7) << degrees;
  return out.str();
}
}  // namespace

std::string ParameterSource::where(const std::string& key) const
{
  // Every non-empty result ends in ": " so that callers can simply put it in front of a message:
  // "site.yaml:12: " with a known line, "site.yaml: " without one.
  if (file.empty())
    return "";
  const auto line = key_lines.find(key);
  return line == key_lines.end() ? file + ": " : file + ":" + text(line->second) + ": ";
}

std::string nearestGateParameter(const std::string& name)
{
  std::string best;
  size_t best_distance = 0;
  for (const GateParameter& p : gateParameters())
  {
    const std::string known = p.name;
    // Both names are compared in lower case, so a slip in case alone has distance 0. The limit
    // below grows with the known name: 5 letters allow 2 edits, 12 letters allow 4.
    const size_t d = editDistance(lower(name), lower(known));
    // A slip: letter case only, or up to a third of the name's letters.
    if (d > std::max<size_t>(2, known.size() / 3))
      continue;
    // The test for an empty `best` lets the first candidate in, as best_distance starts at 0. On a
    // tie the earlier entry of gateParameters() stays.
    if (best.empty() || d < best_distance)
    {
      best = known;
      best_distance = d;
    }
  }
  return best;
}

std::vector<std::string> parameterProblems(const XmlRpcValue& params, const ParameterSource& source)
{
  std::vector<std::string> problems;
  // Without a mapping there are no members to check; checkSetup reports an unreadable file itself.
  if (params.getType() != XmlRpcValue::TypeStruct)
    return problems;
  // Members by their line in the file; by name (the struct's order) without one.
  std::vector<std::pair<int, std::string>> names;
  for (const auto& member : params)
  {
    const auto line = source.key_lines.find(member.first);
    // Members without a known line get 0 and so come before those that have one.
    names.emplace_back(line == source.key_lines.end() ? 0 : line->second, member.first);
  }
  // The sort has to be stable: members with the same line number, such as all of them when there
  // is no file, keep the struct's order by name.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::pair<int, std::string>& a, const std::pair<int, std::string>& b)
                   { return a.first < b.first; });
  const std::string whose = source.file.empty() ? "this node" : "the gate";
  for (const auto& line_and_name : names)
  {
    const std::string& name = line_and_name.second;
    const XmlRpcValue& value = params[name];
    const std::string where = source.where(name);
    const GateParameter* p = findGateParameter(name);
    if (p == nullptr)
    {
      const std::string nearest = nearestGateParameter(name);
      problems.push_back(where + name + ": not a parameter of " + whose +
                         (nearest.empty() ? "" : "; did you mean " + nearest + "?"));
      continue;
    }
    // Scratch targets: the value is read only to learn whether the gate would take it, and the
    // result is dropped at the end of the round.
    area_gate::GateParameters gate;
    std::string calib_file_path;
    const bool read = readGateParameter(params, *p, gate, calib_file_path);
    const std::string non_finite = nonFiniteGateParameter(params, *p);
    const std::string fallback = "; its default (" + gateParameterDefaultText(*p) + ") is used";
    // A non-finite value is reported as such even when the type rule refused it too, so one
    // parameter gives one problem. The default is mentioned only when the reading failed, since
    // only then does it apply.
    if (!non_finite.empty())
      problems.push_back(where + non_finite + (read ? "" : fallback));
    else if (!read)
      problems.push_back(where + name + ": " + refusal(*p, value) + fallback);
  }
  return problems;
}

namespace
{
// The place of a rule's problem: the line of the first of `keys` that the
// file holds, else of the first key.
std::string whereOf(const ParameterSource& source, const std::vector<std::string>& keys)
{
  // `keys` must not be empty, because the fallback takes its first element.
  for (const std::string& key : keys)
    if (source.key_lines.count(key))
      return source.where(key);
  return source.where(keys.front());
}

// A setting that decides every verdict before any frame comes, or leaves the
// check area empty or nowhere: `broken` says how the gate's reading of the
// parameters breaks the rule ("check_frame_count -3 is 0 or less"), or ""
// when it keeps it; `reason` what that does to the verdicts.
struct SettingRule
{
  std::vector<std::string> keys;  // the parameters whose line leads the problem, first found first
  std::function<std::string(const area_gate::GateParameters&)> broken;
  std::string reason;
};

const char kNothingInside[] = "nothing is inside the check area and every frame fails";
const char kNoFramePasses[] = "no frame passes, whatever the radar sees";
// Nearer than this (degrees, about 0.1 mm on the ground) two vertices are one,
// and a vertex lies on the line through two others.
const double kSamePlaceDeg = 1e-9;

// A rectangle extent that is negative while the rectangle still has a length
// or width: the edge lies on the object's other side.
SettingRule negativeExtent(const char* name, float area_gate::GateParameters::*extent,
                           float area_gate::GateParameters::*opposite)
{
  // The lambda outlives this call inside the static rule list, so it captures by value. The name
  // itself is kept as a pointer and must therefore be a string literal or live as long.
  return {{name},
          [=](const area_gate::GateParameters& g)
          {
            // The sum condition keeps this rule apart from noExtent. With -1 and 3 the rectangle
            // is still 2 long and the problem is reported here; with -3 and 1 the sum is -2 and
            // only noExtent speaks.
            return g.areaKind() == CheckArea::kRectangle && g.*extent < 0 && g.*extent + g.*opposite > 0
                       ? std::string(name) + " " + text(g.*extent) + " is negative"
                       : "";
          },
          "an extent runs from the object outwards: a negative one puts that edge on the object's other side, so "
          "the object is not inside the check area"};
}

// The two extents of one direction of the rectangle that leave it no length
// (or width).
SettingRule noExtent(const char* a, float area_gate::GateParameters::*first, const char* b,
                     float area_gate::GateParameters::*second, const char* length)
{
  return {{a, b},
          [=](const area_gate::GateParameters& g)
          {
            // Both extents are measured outwards from the object in opposite directions, so their
            // sum is the full length. A sum of exactly 0 counts as no length.
            return g.areaKind() == CheckArea::kRectangle && g.*first + g.*second <= 0
                       ? std::string(a) + " " + text(g.*first) + " and " + b + " " + text(g.*second) +
                             " leave the rectangle no " + length
                       : "";
          },
          kNothingInside};
}

// A coordinate of the surveyed place outside its range (degrees).
std::string outOfRange(const char* what, double degrees, double limit)
{
  // The limit itself is allowed, so a longitude of 180 or -180 gives no text. A NaN also gives
  // none, because the comparison is false.
  return std::fabs(degrees) > limit ? std::string(what) + " " + text(degrees) + " is beyond " + text(limit) + " degrees"
                                    : "";
}

// Whether the vertices of `g`'s polygon coincide or lie on one line, as
// "coincide" or "lie on one line", else "".
std::string flatPolygon(const area_gate::GateParameters& g)
{
  // The list holds longitude, latitude pairs, so vertex i is at 2 * i and 2 * i + 1. The first
  // vertex is read without a check, which is why the rule calls this only for CheckArea::kPolygon.
  const std::vector<double>& v = g.vertex_list;
  const size_t m = v.size() / 2;
  // The vertex farthest from the first, and the distance of every vertex
  // from the line through the two.
  size_t far = 0;
  double far_deg = 0;
  // Taking the farthest vertex gives the longest base line, so that rounding in the distances
  // below matters least.
  for (size_t i = 1; i < m; ++i)
  {
    const double d = std::hypot(v[2 * i] - v[0], v[2 * i + 1] - v[1]);
    if (d > far_deg)
    {
      far = i;
      far_deg = d;
    }
  }
  // If even the farthest vertex is this near, all of them are one place. Returning here also keeps
  // far_deg from being 0 in the division below.
  if (far_deg <= kSamePlaceDeg)
    return "coincide";
  const double dx = v[2 * far] - v[0], dy = v[2 * far + 1] - v[1];
  // The cross product divided by the base length is a vertex's distance from the line. For (0,0),
  // (2,0), (1,1) the base runs to (2,0) and the third vertex gives 2 / 2 = 1 degree, so the
  // polygon has an area. With (1,0) instead it gives 0 and all lie on one line.
  for (size_t i = 1; i < m; ++i)
    if (std::fabs(dx * (v[2 * i + 1] - v[1]) - dy * (v[2 * i] - v[0])) / far_deg > kSamePlaceDeg)
      return "";
  return "lie on one line";
}

// The rules, in the order of their problems.
const std::vector<SettingRule>& settingRules()
{
  // Built once, on the first call. Each rule tests areaKind() itself where it matters, so rules
  // about the rectangle stay silent for a polygon and the reverse. A gate may break several rules
  // and then gets one problem for each.
  static const std::vector<SettingRule> rules = {
      {{"vertex_list", "polygon_method"},
       [](const area_gate::GateParameters& g)
       {
         // An explicit std::string is needed, not "", because all returns of a lambda without a
         // declared return type must have the same type.
         if (g.areaKind() != CheckArea::kUnusable)
           return std::string();
         // Too few values is tested before an odd number: 5 values are reported as fewer than 3
         // pairs, 7 as an odd number.
         const size_t n = g.vertex_list.size();
         return "polygon_method " + text(g.polygon_method) + " (polygon), but vertex_list holds " + text(n) +
                (n == 1 ? " value" : " values") +
                (n < 6 ? ", fewer than the 3 longitude, latitude pairs of a polygon"
                       : ", an odd number: not whole longitude, latitude pairs");
       },
       kNothingInside},
      {{"vertex_list"},
       [](const area_gate::GateParameters& g)
       {
         // The area kind is tested first, because flatPolygon needs at least one whole vertex.
         const std::string flat = g.areaKind() == CheckArea::kPolygon ? flatPolygon(g) : "";
         return flat.empty() ? flat : "the " + text(g.vertex_list.size() / 2) + " vertices of vertex_list " + flat;
       },
       "a polygon without an area: " + std::string(kNothingInside)},
      {{"vertex_list"},
       [](const area_gate::GateParameters& g)
       {
         if (g.areaKind() != CheckArea::kPolygon)
           return std::string();
         // Steps over whole pairs, so index 4 is vertex 3. Writing i + 1 < size() avoids the
         // wrap-around that size() - 1 would have on an empty list. Only the first vertex out of
         // range is named, its longitude before its latitude.
         for (size_t i = 0; i + 1 < g.vertex_list.size(); i += 2)
         {
           const std::string vertex = "vertex " + text(i / 2 + 1) + " of vertex_list: ";
           const std::string lon = outOfRange("longitude", g.vertex_list[i], 180);
           if (!lon.empty())
             return vertex + lon;
           const std::string lat = outOfRange("latitude", g.vertex_list[i + 1], 90);
           if (!lat.empty())
             return vertex + lat;
         }
         return std::string();
       },
       "no place on Earth: the check area is never near the vehicle"},
      {{"target_longitude"},
       [](const area_gate::GateParameters& g)
       { return g.areaKind() == CheckArea::kRectangle ? outOfRange("target_longitude", g.target_longitude, 180) : ""; },
       "no place on Earth: the check area is never near the vehicle"},
      {{"target_latitude"},
       [](const area_gate::GateParameters& g)
       { return g.areaKind() == CheckArea::kRectangle ? outOfRange("target_latitude", g.target_latitude, 90) : ""; },
       "no place on Earth: the check area is never near the vehicle"},
      noExtent("dis_x_far", &area_gate::GateParameters::dis_x_far, "dis_x_close",
               &area_gate::GateParameters::dis_x_close, "length"),
      noExtent("dis_y_left", &area_gate::GateParameters::dis_y_left, "dis_y_right",
               &area_gate::GateParameters::dis_y_right, "width"),
      negativeExtent("dis_x_far", &area_gate::GateParameters::dis_x_far, &area_gate::GateParameters::dis_x_close),
      negativeExtent("dis_x_close", &area_gate::GateParameters::dis_x_close, &area_gate::GateParameters::dis_x_far),
      negativeExtent("dis_y_left", &area_gate::GateParameters::dis_y_left, &area_gate::GateParameters::dis_y_right),
      negativeExtent("dis_y_right", &area_gate::GateParameters::dis_y_right, &area_gate::GateParameters::dis_y_left),
      {{"area_times"},
       [](const area_gate::GateParameters& g)
       { return g.areaKind() != CheckArea::kUnusable && g.area_times == 0 ? std::string("area_times 0") : ""; },
       "the check area shrinks to a point: " + std::string(kNothingInside)},
      {{"area_times"},
       [](const area_gate::GateParameters& g)
       {
         // Zero is left to the rule before this one, so a single value of area_times never gives
         // both problems.
         return g.areaKind() != CheckArea::kUnusable && g.area_times < 0
                    ? "area_times " + text(g.area_times) + " is negative"
                    : "";
       },
       "the check area is turned over through its centre: a rectangle then holds nothing, a polygon lies mirrored"},
      {{"enlarge_times"},
       [](const area_gate::GateParameters& g)
       { return g.areaKind() == CheckArea::kPolygon && g.enlarge_times == 0 ? std::string("enlarge_times 0") : ""; },
       "the polygon is flattened onto a line: " + std::string(kNothingInside)},
      {{"tolerantV"},
       [](const area_gate::GateParameters& g)
       { return g.tolerantV <= 0 ? "tolerantV " + text(g.tolerantV) + " is 0 or less" : ""; },
       "the speed band is empty (both of its bounds are strict): no target is kept and every frame fails"},
      {{"tolerantV"},
       [](const area_gate::GateParameters& g)
       { return g.tolerantV >= 2 ? "tolerantV " + text(g.tolerantV) + " is 2 or more" : ""; },
       "the speed band begins at or above the speed a standing object shows: the object itself is never kept"},
      {{"check_frame_count"},
       [](const area_gate::GateParameters& g)
       { return g.check_frame_count <= 0 ? "check_frame_count " + text(g.check_frame_count) + " is 0 or less" : ""; },
       "every frame passes, also one of a radar that sees nothing"},
      {{"check_frame_count", "check_frame_number"},
       [](const area_gate::GateParameters& g)
       {
         // Only a positive window is compared here: 5 of 3 frames is reported, while a window of 0
         // or less is left to the two rules that follow.
         return g.check_frame_number > 0 && g.check_frame_count > g.check_frame_number
                    ? "check_frame_count " + text(g.check_frame_count) + " is more than check_frame_number " +
                          text(g.check_frame_number)
                    : "";
       },
       kNoFramePasses},
      {{"check_frame_number"},
       [](const area_gate::GateParameters& g)
       { return g.check_frame_number == 0 && g.check_frame_count > 0 ? std::string("check_frame_number 0") : ""; },
       "the window holds no frame: " + std::string(kNoFramePasses)},
      {{"check_frame_number"},
       [](const area_gate::GateParameters& g)
       {
         // A count of 0 or less is excluded, since every frame then passes and the rule on
         // check_frame_count already says so.
         return g.check_frame_number < 0 && g.check_frame_count > 0
                    ? "check_frame_number " + text(g.check_frame_number) + " is negative"
                    : "";
       },
       "the window never forgets: once check_frame_count frames have kept a target every later frame passes, also "
       "when the radar sees nothing"},
  };
  return rules;
}
}  // namespace

std::vector<std::string> settingProblems(const area_gate::GateParameters& gate, const ParameterSource& source)
{
  std::vector<std::string> problems;
  for (const SettingRule& rule : settingRules())
  {
    // The returned text is both the test and the first half of the message, giving for example
    // "site.yaml:8: check_frame_count -3 is 0 or less: " followed by the reason.
    const std::string broken = rule.broken(gate);
    if (!broken.empty())
      problems.push_back(whereOf(source, rule.keys) + broken + ": " + rule.reason);
  }
  return problems;
}

std::vector<std::string> calibrationLineProblems(const std::string& path, const CalibrationFileReport& report,
                                                 int radar)
{
  std::vector<std::pair<int, std::string>> lines;
  // A negative `radar` asks for all lines. A skipped line whose own radar number is negative
  // belongs to no radar in particular, so it is shown whichever radar is asked for.
  for (const CalibrationSkip& skip : report.skipped)
    if (radar < 0 || skip.radar == radar || skip.radar < 0)
      lines.emplace_back(skip.line, skip.what);
  for (const CalibrationWarning& warning : report.warnings)
    if (radar < 0 || warning.radar == radar)
      lines.emplace_back(warning.line, warning.what);
  // Merges the two lists into file order. Being stable, the sort keeps several warnings about one
  // line in the order in which they were recorded.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::pair<int, std::string>& a, const std::pair<int, std::string>& b)
                   { return a.first < b.first; });
  std::vector<std::string> problems;
  for (const auto& line : lines)
    problems.push_back(path + ":" + text(line.first) + ": " + line.second);
  return problems;
}

std::string missingEntryProblem(const std::string& path, const CalibrationFileReport& report, int radar)
{
  // The number must be checked first, because it is then used as an index into entry_line. A line
  // number of 0 means that no entry was loaded.
  if (radar_names::isRadarNumber(radar) && report.entry_line[radar] != 0)
    return "";
  std::string why;
  // faultText() is worded to follow "the file", as in "the file cannot be opened". With such a
  // fault no line was read, so looking for skipped lines would tell nothing.
  if (report.fault != CalibrationFileReport::kNone)
    why = "the file " + report.faultText();
  else
  {
    // Tells a radar that the file never names from one whose lines were all skipped, since the
    // user has to mend these differently.
    std::vector<int> lines;
    for (const CalibrationSkip& skip : report.skipped)
      if (skip.radar == radar)
        lines.push_back(skip.line);
    if (lines.empty())
      why = "no line names it";
    else
    {
      why = lines.size() == 1 ? "line " : "lines ";
      for (size_t i = 0; i < lines.size(); ++i)
        why += (i == 0 ? "" : ", ") + text(lines[i]);
      why += lines.size() == 1 ? " names it but was skipped" : " name it but were skipped";
    }
  }
  return "radar " + text(radar) + ": no calibration entry Radar4D_" + text(radar) + " loaded from \"" + path + "\" (" +
         why + "); using the identity mounting (all six values 0)";
}

std::string describeRadar(const area_gate::GateParameters& gate, int radar, const std::string& calib_path,
                          const CalibrationFileReport& report, const RadarCalibConfig& entry)
{
  std::ostringstream out;
  out << "radar " << radar << ": ";
  // An invalid radar number is treated like a missing entry, which keeps it from being used as an
  // index.
  const int line = radar_names::isRadarNumber(radar) ? report.entry_line[radar] : 0;
  // The angles of an entry are in radians and are turned back into degrees for the reader, so a
  // yaw of about 1.5708 prints as about 90.
  if (line == 0)
    out << "identity mounting (no entry)";
  else
    out << "mounting " << calib_path << ":" << line << " at x " << entry.pos_x << " y " << entry.pos_y << " z "
        << entry.pos_z << " m, yaw " << entry.yaw / kDegToRad << " pitch " << entry.pitch / kDegToRad << " roll "
        << entry.roll / kDegToRad << " degrees";
  out << "; check area: ";
  switch (gate.areaKind())
  {
    case CheckArea::kRectangle:
      out << "rectangle around " << degreesText(gate.target_longitude) << ", " << degreesText(gate.target_latitude)
          << ", " << gate.dis_x_far << " m beyond, " << gate.dis_x_close << " m short, " << gate.dis_y_left
          << " m left, " << gate.dis_y_right << " m right, times " << gate.area_times;
      break;
    case CheckArea::kPolygon:
    {
      // The place shown is the plain mean of the vertices and serves this text only: (0,0), (2,0),
      // (1,3) give 1, 1. The division relies on a polygon having at least one vertex.
      const size_t m = gate.vertex_list.size() / 2;
      double lon = 0, lat = 0;
      for (size_t i = 0; i < m; ++i)
      {
        lon += gate.vertex_list[2 * i];
        lat += gate.vertex_list[2 * i + 1];
      }
      out << "polygon of " << m << " vertices around " << degreesText(lon / m) << ", " << degreesText(lat / m)
          << ", times " << gate.area_times << ", stretched " << gate.enlarge_times << " times along "
          << gate.enlarge_angle << " degrees";
      break;
    }
    case CheckArea::kUnusable:
      out << "none (polygon mode without a polygon)";
      break;
  }
  // tolerantV is a fraction, so 0.2 prints as 20 %.
  out << "; speed band " << gate.tolerantV * 100 << " %; pass when " << gate.check_frame_count << " of the last "
      << gate.check_frame_number << " frames keep a target";
  return out.str();
}

SetupCheck checkSetup(const std::string& site, const std::string& calib, const std::vector<int>& radars)
{
  SetupCheck check;
  ParameterSource source;
  source.file = site;
  XmlRpcValue params;
  // The loader can add problems of its own to the list and also return a text when the file cannot
  // be used. The check then goes on, so that the calibration file is still looked at.
  const std::string unreadable = loadParamsYaml(site, params, &source.key_lines, &check.problems);
  if (!unreadable.empty())
    check.problems.push_back(unreadable);
  const std::vector<std::string> parameters = parameterProblems(params, source);
  check.problems.insert(check.problems.end(), parameters.begin(), parameters.end());

  // The launch files set radar_num and calib_file_path after the site file.
  area_gate::GateParameters gate;
  // Filled only because readGateParameters asks for it; the file checked below is the one given by
  // the caller.
  std::string calib_file_path;
  readGateParameters(params, gate, calib_file_path);
  // A fixed number keeps the site file's own radar_num, or the lack of one, from influencing
  // refusal().
  gate.radar_num = "0";
  const std::string refused = gate.refusal();
  const std::vector<std::string> settings = settingProblems(gate, source);
  // A refusal stands in place of the setting problems, so that the same parameters are not
  // reported a second time as broken rules.
  if (!refused.empty())
    check.problems.push_back(source.where("polygon_method") + refused);
  else
    check.problems.insert(check.problems.end(), settings.begin(), settings.end());

  // Zeroed, so that a radar without an entry has all six values 0.
  RadarCalibConfigSet set = {};
  CalibrationFileReport report;
  // The variant that does not print is used, because every finding is to go into check.problems.
  readRadarCalibrationFile(calib.c_str(), &set, report);
  if (report.fault != CalibrationFileReport::kNone)
    check.problems.push_back(calib + ": " + report.faultText());
  // With -1 the lines of all radars are reported, including radars that are not among `radars`.
  const std::vector<std::string> lines = calibrationLineProblems(calib, report, -1);
  check.problems.insert(check.problems.end(), lines.begin(), lines.end());
  for (int radar : radars)
  {
    const std::string missing = missingEntryProblem(calib, report, radar);
    if (!missing.empty())
      check.problems.push_back(missing);
    // Each radar gets its description even when its entry is missing. The number indexes the set
    // directly, so `radars` must hold valid radar numbers.
    check.radars.push_back(describeRadar(gate, radar, calib, report, set[radar]));
  }
  return check;
}

const char kCheckSetupUsage[] =
    "usage: check_setup --site FILE.yaml --calib FILE [--radars 0,1,2|all]\n"
    "Checks a site file and a calibration file as the gates would read them, before anyone drives: one line per\n"
    "radar on its mounting and check area, then one line per problem, naming the file and line.\n"
    "  --site FILE.yaml  the site file: the gate's parameters as YAML (area_gate.launch site_file:=)\n"
    "  --calib FILE      the vehicle's calibration file (calib_file_path:=)\n"
    "  --radars LIST     the radars to check, such as 0,1,2, or all (default all)\n"
    "  --help            this text\n"
    "Exit status: 0 when sound, 1 when a problem was found, 2 for a bad command line.\n";

std::string parseCheckSetupArguments(const std::vector<std::string>& args, CheckSetupOptions& options)
{
  // Resetting first brings back the defaults, which stay in force for options that are not given.
  options = CheckSetupOptions();
  for (size_t i = 0; i < args.size(); ++i)
  {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h")
    {
      // Help ends the parsing at once and without an error, so --site and --calib may be missing.
      // The caller must look at options.help before using the rest.
      options.help = true;
      return "";
    }
    if (arg != "--site" && arg != "--calib" && arg != "--radars")
      return "unknown argument \"" + arg + "\"";
    // Has to come before the ++i below, which would otherwise step past the last argument.
    if (i + 1 == args.size())
      return arg + " needs a value";
    // Taking the value moves i on, so the loop does not see it as an argument of its own. When
    // --site or --calib is repeated, the last value stays.
    const std::string& value = args[++i];
    if (arg == "--site")
      options.site = value;
    else if (arg == "--calib")
      options.calib = value;
    else
    {
      std::string error;
      // parseRadars takes a parameter value, so the command line text is wrapped as an XmlRpc
      // string.
      if (!radar_names::parseRadars(XmlRpcValue(value), options.radars, error))
        return "--radars: " + error;
    }
  }
  // The required options are tested only after the loop, so they may come in any order.
  if (options.site.empty())
    return "--site FILE.yaml is needed";
  if (options.calib.empty())
    return "--calib FILE is needed";
  return "";
}

int runCheckSetup(const CheckSetupOptions& options, std::ostream& out)
{
  // The radar lines are printed first and do not depend on whether problems were found.
  const SetupCheck check = checkSetup(options.site, options.calib, options.radars);
  for (const std::string& line : check.radars)
    out << line << "\n";
  for (const std::string& line : check.problems)
    out << line << "\n";
  const size_t n = check.problems.size();
  out << "check_setup: " << options.site << " and " << options.calib << ": "
      << (n == 0 ? std::string("sound") : text(n) + (n == 1 ? " problem" : " problems")) << "\n";
  // Only 0 and 1 are returned here; the status 2 of the usage text has to come from the caller,
  // after parseCheckSetupArguments returned an error.
  return n == 0 ? 0 : 1;
}
