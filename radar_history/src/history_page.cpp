// The history page: the regressions, then per vehicle and radar charts of
// the pass ratio in view and the yaw and pitch differences over the drives
// (inline SVG), and the drives linked to their report pages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "radar_history/history_output.h"

namespace radar_history
{
namespace fs = std::filesystem;

namespace
{
// Builds the history page as one HTML string with its style and charts inside it. The rows are
// grouped by vehicle and radar; each radar's figures become lists of points, a missing value
// keeping its place, and chart() draws each list as an SVG. The regressions passed in fill the
// table at the top and decide which radars get a badge. The rows are not sorted here: they must
// come oldest first, with the rows of one drive next to each other, as History::trend gives them.
struct Point
{
  std::optional<double> value, std_err;
};

// A chart of one figure over the drives (equally spaced, oldest left), with
// the standard error as a bar either side where given; `low` and `high`
// bound the axis at least.
std::string chart(const std::string& title, const std::vector<Point>& points, const std::vector<std::string>& labels,
                  double low, double high, int decimals)
{
  // The margins leave a plot area of 286 by 130 for the curve; the left one holds the tick numbers
  // and the bottom one the dates.
  const double width = 370, height = 190, left = 50, right = 34, top = 24, bottom = 36;
  bool beyond = false;  // data beyond the given bounds: the axis grows with a margin
  for (const Point& p : points)
    if (p.value)
    {
      // The bar's ends count and not only the value, so that an error bar does not run out of the
      // frame.
      const double se = p.std_err.value_or(0);
      beyond = beyond || *p.value - se < low || *p.value + se > high;
      low = std::min(low, *p.value - se);
      high = std::max(high, *p.value + se);
    }
  // From bounds -0.1 and 0.1, a value of 0.3 without an error stretches the axis to 0.3; the
  // margin is 0.4 * 0.08 = 0.032, giving -0.132 to 0.332. Data within the bounds leaves the axis
  // as given, so ratios keep 0 to 1.
  if (beyond)
  {
    const double pad = (high - low) * 0.08;
    low -= pad;
    high += pad;
  }
  // A single drive sits in the middle, which also avoids dividing by zero. Three drives lie at 50,
  // 193 and 336.
  const auto x = [&](size_t i)
  { return left + (points.size() < 2 ? 0.5 : static_cast<double>(i) / (points.size() - 1)) * (width - left - right); };
  // SVG counts y downwards, so `high` maps to the top, 24, and `low` to 154. The bounds must
  // differ; the callers pass low below high, and data only moves them apart.
  const auto y = [&](double v) { return top + (high - v) / (high - low) * (height - top - bottom); };
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 "
    << width << " " << height << "\"><text x=\"" << left << "\" y=\"16\" class=\"title\">" << htmlEscape(title)
    << "</text>";
  s << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << width - left - right << "\" height=\""
    << height - top - bottom << "\" class=\"frame\"/>";
  // Ticks at a round step: 1, 2 or 5 times a power of ten, about four of them.
  const double raw_step = (high - low) / 4;
  // For the axis 0 to 1 the raw step is 0.25, the magnitude 0.1 and the fraction 2.5, which rounds
  // up to 5: a step of 0.5, with ticks at 0, 0.5 and 1.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw_step)));
  const double fraction = raw_step / magnitude;
  const double step = (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * magnitude;
  // As many decimals as the step needs: one for 0.5, none for 20. The small addend keeps a power
  // of ten whose logarithm comes out just below a whole number from getting one decimal too many.
  const int tick_decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  // Starts at the first multiple of the step not below `low`. The slack of a billionth of a step
  // keeps a tick that lies on a bound despite rounding, and a sum that misses zero by as little is
  // printed as zero, without a minus sign.
  for (double v = std::ceil(low / step - 1e-9) * step; v <= high + step * 1e-9; v += step)
    s << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << y(v) << "\" y2=\"" << y(v)
      << "\" class=\"grid\"/><text x=\"" << left - 4 << "\" y=\"" << y(v) + 4 << "\" class=\"tick\">"
      << withDecimals(std::abs(v) < step * 1e-9 ? 0.0 : v, tick_decimals) << "</text>";
  // Only when zero lies inside the axis; the ratio's axis from 0 to 1 has it on the frame already.
  if (low < 0 && high > 0)
    s << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << y(0) << "\" y2=\"" << y(0)
      << "\" class=\"zero\"/>";
  // The division rounds up: ten labels give every third one, at 0, 3, 6 and 9.
  const size_t every = std::max<size_t>(1, (labels.size() + 3) / 4);  // about four dates
  for (size_t i = 0; i < labels.size(); i += every)
    s << "<text x=\"" << x(i) << "\" y=\"" << height - bottom + 16 << "\" class=\"date\">" << htmlEscape(labels[i])
      << "</text>";
  std::string line;
  // A drive without a value adds no point, so the line runs straight from its neighbour before to
  // the one after, while the gap in x remains.
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].value)
      line += (line.empty() ? "" : " ") + withDecimals(x(i), 1) + "," + withDecimals(y(*points[i].value), 1);
  s << "<polyline points=\"" << line << "\" class=\"line\"/>";
  for (size_t i = 0; i < points.size(); ++i)
  {
    if (!points[i].value)
      continue;
    const double v = *points[i].value;
    if (points[i].std_err)
    {
      const double se = *points[i].std_err;
      s << "<line x1=\"" << x(i) << "\" x2=\"" << x(i) << "\" y1=\"" << y(v - se) << "\" y2=\"" << y(v + se)
        << "\" class=\"err\"/>";
    }
    // The title inside the circle is what a browser shows as a tooltip, with the date, the value
    // and its error if there is one. It needs a label for each point.
    s << "<circle cx=\"" << x(i) << "\" cy=\"" << y(v) << "\" r=\"3.5\" class=\"dot\"><title>" << htmlEscape(labels[i])
      << ": " << withDecimals(v, decimals)
      << (points[i].std_err ? " \u00b1 " + withDecimals(*points[i].std_err, decimals) : "") << "</title></circle>";
  }
  s << "</svg>";
  return s.str();
}

// The link to a drive's report page, relative to the page; empty when the
// report page cannot be found.
std::string reportLink(const std::string& folder, const std::string& page_dir)
{
  const fs::path report = fs::path(folder) / "report.html";
  // With an error code, a folder that is gone or cannot be read gives no link instead of an
  // exception that would end the whole page.
  std::error_code error;
  // An empty folder name would otherwise look for report.html in the current directory.
  if (folder.empty() || !fs::exists(report, error))
    return "";
  // A relative link keeps working when the page and the reports are moved together. Where none can
  // be formed, the report's own path is used.
  const fs::path relative = fs::relative(report, fs::absolute(page_dir), error);
  return urlEncodePath(error || relative.empty() ? report.string() : relative.string());
}

const char kStyle[] =
    "body{font-family:sans-serif;margin:16px;color:#222}table{border-collapse:collapse;margin:6px 0 14px}"
    "td,th{border:1px solid #bbb;padding:3px 8px;text-align:right;font-size:13px}th{background:#eee}"
    "td.l{text-align:left}.charts{display:flex;flex-wrap:wrap;gap:8px}svg{background:#fff}"
    ".title{font-size:13px;font-weight:bold}.tick{font-size:11px;text-anchor:end}"
    ".date{font-size:11px;text-anchor:middle}.frame{fill:none;stroke:#888}.grid{stroke:#e4e4e4}"
    ".zero{stroke:#666;stroke-dasharray:4 3}.line{fill:none;stroke:#1f5fbf;stroke-width:1.5}"
    ".dot{fill:#1f5fbf}.err{stroke:#d0302b;stroke-width:2}.bad{background:#fbd3d0}.ok{color:#287a2e}"
    "h3{margin:10px 0 2px}.badge{background:#d0302b;color:#fff;font-size:12px;padding:1px 6px;border-radius:3px}";
}  // namespace

std::string historyPage(const std::vector<TrendRow>& rows, const std::vector<Regression>& regressions,
                        const std::string& page_dir)
{
  std::ostringstream s;
  s << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Drive history</title><style>" << kStyle
    << "</style></head><body><h1>Drive history</h1>";
  s << "<h2>Regressions</h2>";
  if (regressions.empty())
    s << "<p class=\"ok\">No radar got worse across its drives.</p>";
  else
  {
    s << "<table><tr><th>vehicle</th><th>radar</th><th>figure</th><th>from</th><th>to</th><th>change</th>"
         "<th>from drive</th><th>to drive</th></tr>";
    for (const Regression& g : regressions)
    {
      // The same decimals as in the regressions CSV, so both show the same figures.
      const int decimals = g.figure == "pass_ratio_in_view" ? 4 : 3;
      s << "<tr class=\"bad\"><td class=\"l\">" << htmlEscape(g.vehicle) << "</td><td class=\"l\">"
        << htmlEscape(g.radar) << "</td><td class=\"l\">" << htmlEscape(g.figure) << "</td><td>"
        << withDecimals(g.from, decimals) << "</td><td>" << withDecimals(g.to, decimals) << "</td><td>"
        << withDecimals(g.change, decimals) << "</td><td class=\"l\">" << isoTimeOf(g.from_drive_s) << " "
        << htmlEscape(fs::path(g.from_bag).filename().string()) << "</td><td class=\"l\">" << isoTimeOf(g.to_drive_s)
        << " " << htmlEscape(fs::path(g.to_bag).filename().string()) << "</td></tr>";
    }
    s << "</table>";
  }
  if (rows.empty())
    s << "<p>The database holds no drive.</p>";

  // Vehicles in name order, radars in the order they first appear.
  std::map<std::string, std::vector<std::string>> radars;
  // A row for each drive repeats the radar's name, so it is added only when not yet in the
  // vehicle's list.
  for (const TrendRow& r : rows)
  {
    std::vector<std::string>& list = radars[r.vehicle];
    if (std::find(list.begin(), list.end(), r.radar) == list.end())
      list.push_back(r.radar);
  }
  for (const auto& vehicle : radars)
  {
    s << "<h2>Vehicle " << htmlEscape(vehicle.first) << "</h2>";
    // The drives, each linked to its report where that is found.
    s << "<table><tr><th>drive start</th><th>bag</th><th>radars</th></tr>";
    std::vector<const TrendRow*> drives;  // a row of each drive
    // Compares with the last drive kept and not with all of them, which is enough while a drive's
    // rows are adjacent.
    for (const TrendRow& r : rows)
      if (r.vehicle == vehicle.first &&
          (drives.empty() || drives.back()->drive_start_s != r.drive_start_s || drives.back()->bag != r.bag))
        drives.push_back(&r);
    for (const TrendRow* d : drives)
    {
      size_t radar_count = 0;
      // Each comparison counts as 0 or 1, so the sum is the number of this drive's rows, one per
      // radar.
      for (const TrendRow& r : rows)
        radar_count += r.vehicle == d->vehicle && r.bag == d->bag && r.drive_start_s == d->drive_start_s;
      // Already percent-encoded; it is still escaped for HTML below, since an apostrophe or "&"
      // matters differently in the two. Without a link the bag's name stands as plain text.
      const std::string link = reportLink(d->report_folder, page_dir);
      const std::string bag = htmlEscape(fs::path(d->bag).filename().string());
      s << "<tr><td class=\"l\">" << isoTimeOf(d->drive_start_s) << "</td><td class=\"l\">"
        << (link.empty() ? bag : "<a href=\"" + htmlEscape(link) + "\">" + bag + "</a>") << "</td><td>" << radar_count
        << "</td></tr>";
    }
    s << "</table>";
    for (const std::string& radar : vehicle.second)
    {
      // All four lists grow together, so index i means the same drive in each chart and in the
      // labels, even where a figure is absent.
      std::vector<Point> ratio, yaw, pitch;
      std::vector<std::string> labels;
      for (const TrendRow& r : rows)
        if (r.vehicle == vehicle.first && r.radar == radar)
        {
          ratio.push_back({r.pass_ratio_in_view, std::nullopt});
          yaw.push_back({r.yaw_difference_deg, r.yaw_std_err_deg});
          pitch.push_back({r.pitch_difference_deg, r.pitch_std_err_deg});
          labels.push_back(dateOf(r.drive_start_s));
        }
      // One regression of either figure is enough for the badge.
      const bool regressed =
          std::any_of(regressions.begin(), regressions.end(),
                      [&](const Regression& g) { return g.vehicle == vehicle.first && g.radar == radar; });
      // The differences get an axis of at least -0.1 to 0.1, so that tiny changes are not blown up
      // to the chart's full height.
      s << "<h3>" << htmlEscape(radar) << (regressed ? " <span class=\"badge\">got worse</span>" : "")
        << "</h3><div class=\"charts\">" << chart("pass ratio in view", ratio, labels, 0, 1, 2)
        << chart("yaw difference (deg, \u00b1 std err)", yaw, labels, -0.1, 0.1, 2)
        << chart("pitch difference (deg, \u00b1 std err)", pitch, labels, -0.1, 0.1, 2) << "</div>";
    }
  }
  s << "</body></html>\n";
  return s.str();
}
}  // namespace radar_history
