// The report pages, drawn as HTML with inline SVG.
#include "radar_report/report_page.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include <radar_geometry/geodesy.h>
#include <radar_names/topics.h>

#include "radar_mounting/mounting_table.h"
#include "radar_report/number_text.h"
#include "radar_report/on_threads.h"
#include "radar_report/report_mounting.h"
#include "radar_report/svg_writer.h"

namespace radar_report
{
namespace
{
// Builds two complete HTML pages as strings: the report of one drive and the index of several. For
// the report, small functions turn the data into series of points, map them through a Chart into
// inline SVG, and return text that reportPage joins with the tables in a fixed order. A Chart
// takes its data ranges when it is built, collects drawing calls in their paint order, and puts
// frame, grid and labels around them in svg(). The colours and layout constants are shared, so the
// charts agree with each other and with the legend. The charts are drawn in parallel into separate
// strings, which are read once onThreads has returned.
const char kPassColour[] = "#3a9d4a";
const char kFailColour[] = "#d9534f";
const char kLineColour[] = "#1f4e8c";
const char kOtherColour[] = "#e08a1e";

// A number with `places` decimals.
std::string num(double v, int places = 2) { return numberText(v, decimals(places)); }

// A step of 1, 2 or 5 times a power of ten giving about `ticks` ticks.
double niceStep(double span, int ticks)
{
  // Written as a negation so that a NaN span is caught as well as zero and negative ones; none of
  // them has a usable logarithm below.
  if (!(span > 0))
    return 1;
  // p is the power of ten at or below the raw step, so raw / p lies from 1 up to 10 and one of the
  // four candidates is at least as large as raw.
  const double raw = span / ticks;
  const double p = std::pow(10, std::floor(std::log10(raw)));
  // Takes the first candidate not below the raw step, so rounding goes upward and the labels do
  // not crowd. A span of 20 with 9 ticks has raw 2.22 and p 1; 1 and 2 are too small, so the step
  // is 5.
  for (double m : {1.0, 2.0, 5.0})
    if (m * p >= raw)
      return m * p;
  // Reached when raw is more than 5 * p: a raw step of 7.3 gives 10.
  return 10 * p;
}

// Where everything of a chart goes, in px.
struct ChartLayout
{
  int width = 900;                                  // every chart but the map
  // px(), py(), strip() and svg() all derive the plot area from these four margins, so a change
  // here moves data, grid and labels together.
  int left = 52, right = 12, top = 8, bottom = 34;  // margins for the axes' labels
  int x_tick_spacing = 90, y_tick_spacing = 35;     // about this far apart
  int x_tick_label_below = 14;                      // a tick's label under the plot
  int y_tick_label_left = 4;                        // right end of a tick's label left of the plot
  int label_baseline = 4;                           // a label's baseline below its point
  int x_label_above_bottom = 4;                     // the x axis label's baseline above the bottom
  int y_label_left = 12;                            // the y axis label's middle from the left
  int font_size = 11;
  int mark_radius = 5, mark_label_right = 8;  // a marked point and its label
  int note_height = 150;                      // a chart with nothing to draw
  int pass_height = 170, offset_height = 200, residual_height = 220;
  int map_height = 520;       // the map's plot is square
  size_t most_points = 4000;  // per drawn series; more are thinned evenly
};
// Charts on several threads read this at the same time, which needs no lock because it is const.
const ChartLayout kLayout;

// One chart: data ranges mapped onto a width x height drawing with margins
// for the axes' labels.
class Chart
{
public:
  // The ranges are fixed here, so a caller must know the extent of its data before it draws. With
  // x_reversed, larger x values lie further left.
  Chart(int width, int height, double x0, double x1, double y0, double y1, bool x_reversed = false)
    : w_(width), h_(height), x0_(x0), x1_(x1), y0_(y0), y1_(y1), reversed_(x_reversed)
  {
    // An empty or inverted range becomes 1 wide, because px() and py() divide by it: x0 = x1 = 3
    // turns into 3 to 4.
    if (!(x1_ > x0_))
      x1_ = x0_ + 1;
    if (!(y1_ > y0_))
      y1_ = y0_ + 1;
  }

  double px(double x) const
  {
    // f is 0 at x0_ and 1 at x1_ and is not clamped, so a value outside the range lands outside
    // the plot. In a drawing 900 wide the plot is 900 - 52 - 12 = 836 px; f = 0.25 gives 52 + 209
    // = 261, or 52 + 627 = 679 when reversed.
    const double f = (x - x0_) / (x1_ - x0_);
    return kLayout.left + (reversed_ ? 1 - f : f) * (w_ - kLayout.left - kLayout.right);
  }
  double py(double y) const
  {
    // SVG's y grows downward, so the value's height is subtracted from the plot's bottom edge. In
    // a drawing 170 high, y0_ maps to 136 and y1_ to 8.
    return h_ - kLayout.bottom - (y - y0_) / (y1_ - y0_) * (h_ - kLayout.top - kLayout.bottom);
  }

  // A vertical strip over the plot area from x a to x b, over the share
  // `from` to `to` of its height.
  void strip(double a, double b, const char* colour, const char* opacity, double from = 0, double to = 1)
  {
    // On a reversed axis the larger x has the smaller pixel position, so the two ends are sorted
    // and a caller may give them in either order.
    const double l = std::min(px(a), px(b)), r = std::max(px(a), px(b));
    const int plot = h_ - kLayout.top - kLayout.bottom;
    // The shares count from the bottom of the plot while pixels count from the top, hence 1 - to
    // for the upper edge. With a plot 128 px high, 0 to 0.05 covers 129.6 to 136.
    const double top = kLayout.top + (1 - to) * plot, bottom = kLayout.top + (1 - from) * plot;
    // The width is kept to at least half a pixel, so a strip whose two ends have the same x, as
    // with a vehicle standing still, can still be seen.
    body_.element("rect", {{"x", SvgValue::coordinate(l)},
                           {"y", SvgValue::coordinate(top)},
                           {"width", SvgValue::coordinate(std::max(r - l, 0.5))},
                           {"height", SvgValue::coordinate(bottom - top)},
                           {"fill", colour},
                           {"fill-opacity", opacity}});
  }

  void line(const std::vector<std::pair<double, double>>& points, const char* colour, bool closed = false)
  {
    if (points.empty())
      return;
    std::string xy;
    // The division drops its remainder, so thinning starts at twice most_points: 7999 points give
    // step 1 and are all drawn, 8000 give step 2 and 4000 drawn. The max keeps the step from being
    // 0 for short series, which would make the loop endless.
    const size_t step = std::max<size_t>(1, points.size() / kLayout.most_points);
    for (size_t i = 0; i < points.size(); i += step)
    {
      appendNumber(xy, px(points[i].first), kTenths);
      xy += ',';
      appendNumber(xy, py(points[i].second), kTenths);
      xy += ' ';
    }
    // A closed series becomes a polygon with a faint filling; for an open one the fill is none and
    // the opacity has no effect.
    body_.element(closed ? "polygon" : "polyline", {{"fill", closed ? colour : "none"},
                                                    {"fill-opacity", "0.25"},
                                                    {"stroke", colour},
                                                    {"stroke-width", "1.2"},
                                                    {"points", xy}});
  }

  void dots(const std::vector<std::pair<double, double>>& points, const char* colour)
  {
    const size_t step = std::max<size_t>(1, points.size() / kLayout.most_points);
    // The colour stands once on the group instead of on each circle, which keeps the page smaller
    // when a series has thousands of dots.
    body_.open("g", {{"fill", colour}, {"fill-opacity", "0.7"}});
    for (size_t i = 0; i < points.size(); i += step)
      body_.element("circle", {{"cx", SvgValue::coordinate(px(points[i].first))},
                               {"cy", SvgValue::coordinate(py(points[i].second))},
                               {"r", "1.6"}});
    body_.close();
  }

  // SVG paints in document order, so a mark covers whatever was drawn before it; call this after
  // the lines it should stand on.
  void mark(double x, double y, const char* colour, const std::string& label)
  {
    body_.element("circle", {{"cx", SvgValue::fixed(px(x), 2)},
                             {"cy", SvgValue::fixed(py(y), 2)},
                             {"r", kLayout.mark_radius},
                             {"fill", colour},
                             {"stroke", "#000"}});
    body_.text("text",
               {{"x", SvgValue::fixed(px(x) + kLayout.mark_label_right, 2)},
                {"y", SvgValue::fixed(py(y) + kLayout.label_baseline, 2)}},
               label);
  }

  void note(const std::string& text)
  {
    // Placed by pixels, not by data, at the middle of the whole drawing, so the ranges the chart
    // was built with do not matter.
    body_.text("text", {{"x", w_ / 2}, {"y", h_ / 2}, {"text-anchor", "middle"}}, text);
  }

  // The drawing with its frame, grid, ticks and axis labels.
  std::string svg(const std::string& x_label, const std::string& y_label) const
  {
    // Works on a writer of its own and leaves body_ unchanged. The order of the parts is the paint
    // order: the white plot area, the grid with its tick labels, the collected drawing, then the
    // axis labels.
    const ChartLayout& l = kLayout;
    const std::string view = "0 0 " + std::to_string(w_) + " " + std::to_string(h_);
    SvgWriter s;
    s.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"width", w_},
                   {"height", h_},
                   {"viewBox", view},
                   {"font-size", l.font_size},
                   {"font-family", "sans-serif"}});
    s.element("rect", {{"x", l.left},
                       {"y", l.top},
                       {"width", w_ - l.left - l.right},
                       {"height", h_ - l.top - l.bottom},
                       {"fill", "#fff"},
                       {"stroke", "#999"}});
    // At least 2 ticks are asked for, so a narrow drawing cannot pass 0 to niceStep, which divides
    // by it. A 900 px chart asks for 836 / 90 = 9.
    const double xs = niceStep(x1_ - x0_, std::max(2, (w_ - l.left - l.right) / l.x_tick_spacing));
    // Starts at the first multiple of the step inside the range: from 3.5 with step 5 that is
    // ceil(0.7) * 5 = 5. The small allowance at the end keeps a last tick that repeated addition
    // has pushed slightly past x1_.
    for (double x = std::ceil(x0_ / xs) * xs; x <= x1_ + 1e-9; x += xs)
    {
      s.element("line", {{"x1", SvgValue::fixed(px(x), 2)},
                         {"x2", SvgValue::fixed(px(x), 2)},
                         {"y1", l.top},
                         {"y2", h_ - l.bottom},
                         {"stroke", "#ddd"}});
      // A tick within half a step of zero is the zero tick, so it is labelled exactly 0; otherwise
      // a rounding leftover or a negative zero from ceil could show a minus sign. Steps below 1
      // get one decimal.
      s.text("text",
             {{"x", SvgValue::fixed(px(x), 2)}, {"y", h_ - l.bottom + l.x_tick_label_below}, {"text-anchor", "middle"}},
             num(std::fabs(x) < xs / 2 ? 0 : x, xs < 1 ? 1 : 0));
    }
    const double ys = niceStep(y1_ - y0_, std::max(2, (h_ - l.top - l.bottom) / l.y_tick_spacing));
    // The same rule as for the x ticks, with the lines running across the plot.
    for (double y = std::ceil(y0_ / ys) * ys; y <= y1_ + 1e-9; y += ys)
    {
      s.element("line", {{"x1", l.left},
                         {"x2", w_ - l.right},
                         {"y1", SvgValue::fixed(py(y), 2)},
                         {"y2", SvgValue::fixed(py(y), 2)},
                         {"stroke", "#ddd"}});
      s.text("text",
             {{"x", l.left - l.y_tick_label_left},
              {"y", SvgValue::fixed(py(y) + l.label_baseline, 2)},
              {"text-anchor", "end"}},
             num(std::fabs(y) < ys / 2 ? 0 : y, ys < 1 ? 1 : 0));
    }
    // Already finished markup, so it goes in unescaped, and after the grid so that the data lies
    // over the grid lines.
    s.raw(body_.str());
    s.text("text", {{"x", (l.left + w_ - l.right) / 2}, {"y", h_ - l.x_label_above_bottom}, {"text-anchor", "middle"}},
           x_label);
    // The shift comes before the turn, so the label rotates about its own anchor, halfway up the
    // plot, and reads from bottom to top. The other order would move it along the turned axes.
    const std::string turn = "translate(" + std::to_string(l.y_label_left) + "," +
                             std::to_string((l.top + h_ - l.bottom) / 2) + ") rotate(-90)";
    s.text("text", {{"transform", turn}, {"text-anchor", "middle"}}, y_label);
    s.close();
    return s.str();
  }

private:
  int w_, h_;
  double x0_, x1_, y0_, y1_;
  bool reversed_;
  SvgWriter body_;
};

// A chart's frames and its caption.
struct Span
{
  // Not owned: it points into the RadarRun given to passSpans, which must outlive the span.
  // passChart follows it without a null test.
  const FrameStrip* frames = nullptr;
  std::string label;
};

// The chart of each pass of the object; of the whole drive when the object
// never came near.
std::vector<Span> passSpans(const RadarRun& run, const radar_summary::RadarRow* row)
{
  std::vector<Span> spans;
  // Passes and strips belong together by index, and the loop stops at the shorter of the two
  // lists. A null row skips it and leads to the whole-drive chart below.
  if (row)
    for (size_t i = 0; i < row->passes.size() && i < run.pass_strips.size(); ++i)
    {
      const radar_summary::PassRow& pass = row->passes[i];
      Span s;
      s.frames = &run.pass_strips[i];
      // A pass without a frame in view shows "-" in place of a ratio, which would have nothing to
      // be a share of.
      s.label = "pass " + std::to_string(pass.number) + ": ratio in view " +
                (pass.in_view ? num(pass.passRatioInView(), 3) : std::string("-")) + ", " +
                std::to_string(pass.in_view) + " of " + std::to_string(pass.frames) + " frames in view, closest " +
                num(pass.closest_m, 1) + " m, longest failing run " + std::to_string(pass.longest_fail_run);
      spans.push_back(s);
    }
  if (spans.empty())
  {
    Span s;
    s.frames = &run.whole_drive;
    s.label = "the whole drive (the object never came within the pass distance ahead)";
    spans.push_back(s);
  }
  return spans;
}

// Kept targets per frame over pass/fail strips (and a thin strip below for
// the frames the model puts out of view), against area_x. Beyond
// kPassChartPoints frames a point stands for a run of them (FrameStrip).
std::string passChart(const Span& span)
{
  const std::vector<ChartFrame>& f = span.frames->points();
  // The edge function below reads the first and the last frame, so an empty strip has to leave
  // here.
  if (f.empty())
  {
    Chart c(kLayout.width, kLayout.note_height, 0, 1, 0, 1);
    c.note("no verdicts");
    return c.svg("", "");
  }
  // lo and hi start beyond any expected distance so that the first frame replaces both. top starts
  // at 1, so a pass that kept no target still has a y axis of some height.
  double lo = 1e9, hi = -1e9, top = 1;
  for (const ChartFrame& p : f)
  {
    lo = std::min<double>(lo, p.area_x);
    hi = std::max<double>(hi, p.area_x);
    top = std::max<double>(top, p.kept);
  }
  // The range reaches 15% above the highest count and a little below zero, leaving room for the
  // strips. With top = 10 it runs from -0.92 to 11.5, which puts zero at 7.4% of the height, above
  // the solid verdict strip that ends at 5%. The x axis is reversed, so far distances are on the
  // left.
  Chart c(kLayout.width, kLayout.pass_height, lo - 0.5, hi + 0.5, -0.08 * top * 1.15, top * 1.15, true);
  std::vector<std::pair<double, double>> kept;
  // Each frame owns the strip halfway to its neighbours; one strip per run
  // of frames with the same verdict (and one per run out of view).
  const size_t end = f.size();
  // Gives the x of the border before frame i, with i up to and including end. Frames at 10, 8 and
  // 4 m have the borders 10, 9, 6 and 4; the outermost two are the end frames' own positions.
  auto edge = [&](size_t i)
  {
    if (i == 0)
      return static_cast<double>(f[i].area_x);
    if (i == end)
      return static_cast<double>(f[i - 1].area_x);
    return (f[i - 1].area_x + f[i].area_x) / 2.0;
  };
  size_t verdict_start = 0, view_start = 0;
  for (size_t i = 0; i < end; ++i)
  {
    kept.emplace_back(f[i].area_x, f[i].kept);
    const bool last = i + 1 == end;
    // A run is drawn at its last frame. Testing last first keeps f[i + 1] from being read past the
    // end. With frames at 10, 8 and 4 m judged pass, pass, fail, the strips run from 10 to 6 and
    // from 6 to 4.
    if (last || f[i + 1].passed != f[i].passed)
    {
      const char* colour = f[i].passed ? kPassColour : kFailColour;
      // Each run is drawn twice: pale over the full height behind the curve, and nearly solid
      // along the bottom, where short runs are easier to make out.
      c.strip(edge(verdict_start), edge(i + 1), colour, "0.15");
      c.strip(edge(verdict_start), edge(i + 1), colour, "0.9", 0, 0.05);
      verdict_start = i + 1;
    }
    // Runs out of view are followed separately, since their borders need not fall on a change of
    // verdict. The start moves on after runs in view too, although they draw nothing.
    if (last || f[i + 1].out_of_view != f[i].out_of_view)
    {
      if (f[i].out_of_view)
        c.strip(edge(view_start), edge(i + 1), "#555", "0.6", 0.05, 0.11);
      view_start = i + 1;
    }
  }
  // Drawn after the strips so that the curve lies on top of them.
  c.line(kept, kLineColour);
  return c.svg("check area ahead of the vehicle (m)", "kept targets");
}

// Two series of points, `first` drawn under `second`, `height` px high,
// the y axis symmetric around 0 and at least +-`least`; `note` instead of
// a chart when both are empty.
std::string scatterChart(const std::vector<std::pair<double, double>>& first, const char* first_colour,
                         const std::vector<std::pair<double, double>>& second, const char* second_colour, int height,
                         double x_margin, double least, bool x_reversed, const char* note, const char* x_label,
                         const char* y_label)
{
  if (first.empty() && second.empty())
  {
    Chart c(kLayout.width, kLayout.note_height, 0, 1, 0, 1);
    c.note(note);
    return c.svg("", "");
  }
  // Starting from `least` keeps tiny values from being stretched over the full height: with least
  // 0.5 and a largest offset of 0.2, the axis runs from -0.55 to 0.55.
  double lo = 1e9, hi = -1e9, big = least;
  // Loops over pointers to the two series, so neither vector is copied.
  for (const auto* series : {&first, &second})
    for (const std::pair<double, double>& p : *series)
    {
      lo = std::min(lo, p.first);
      hi = std::max(hi, p.first);
      big = std::max(big, std::fabs(p.second));
    }
  Chart c(kLayout.width, height, lo - x_margin, hi + x_margin, -big * 1.1, big * 1.1, x_reversed);
  c.dots(first, first_colour);
  c.dots(second, second_colour);
  return c.svg(x_label, y_label);
}

// The kept targets' offsets from the area's centre (x and y of the vehicle
// frame) against area_x.
std::string offsetChart(const RadarRun& run)
{
  std::vector<std::pair<double, double>> dx, dy;
  for (const KeptOffset& p : run.kept_offsets.points())
  {
    dx.emplace_back(p.area_x, p.dx);
    dy.emplace_back(p.area_x, p.dy);
  }
  // Reversed like the pass charts, so the same distance direction reads the same way in both. The
  // axis shows at least 0.5 m each way before the 10% margin.
  return scatterChart(dx, kLineColour, dy, kOtherColour, kLayout.offset_height, 0.5, 0.5, true, "no target kept",
                      "check area ahead of the vehicle (m)", "offset from the centre (m)");
}

// The radial-speed residuals of a radar's standing detections against their
// azimuth, with the calibration (orange) and with the estimated mounting
// (blue).
std::string residualChart(const RadarRun& run)
{
  std::vector<std::pair<double, double>> before, after;
  for (const radar_mounting::DopplerResidual& r : run.mounting_residuals)
  {
    before.emplace_back(r.azimuth_deg, r.before);
    after.emplace_back(r.azimuth_deg, r.after);
  }
  // The series before the correction goes first, so the corrected points stay visible where the
  // two overlap. Here the axis is not reversed and larger azimuths lie to the right.
  return scatterChart(before, kOtherColour, after, kLineColour, kLayout.residual_height, 1, 0.1, false,
                      "no standing detection", "azimuth in the radar frame (degrees, left positive)",
                      "radial-speed residual (m/s)");
}

// The track, the object and the check area on the local plane, one metre
// the same length both ways.
std::string mapChart(const BagReport& report)
{
  const std::vector<PlanePoint> points = report.track.points();
  // The box starts as 20 m around the origin, where the object is. It only grows, so the object
  // stays inside the plot and a short or empty track still gives a usable scale.
  double e0 = -10, e1 = 10, n0 = -10, n1 = 10;
  for (const PlanePoint& p : points)
  {
    e0 = std::min<double>(e0, p.east);
    e1 = std::max<double>(e1, p.east);
    n0 = std::min<double>(n0, p.north);
    n1 = std::max<double>(n1, p.north);
  }
  // The larger extent serves both axes, with 8% added: a track box of 200 m by 50 m gives a plot
  // of 216 m by 216 m around its centre.
  const double span = std::max(e1 - e0, n1 - n0) * 1.08;
  const double ce = (e0 + e1) / 2, cn = (n0 + n1) / 2;
  // The plot is 520 - 8 - 34 = 478 px on each side. Adding the side margins to the width, 542 px
  // in all, keeps it square, which together with the equal spans gives equal scales.
  const int side = kLayout.map_height - kLayout.top - kLayout.bottom;  // of the square plot
  Chart c(side + kLayout.left + kLayout.right, kLayout.map_height, ce - span / 2, ce + span / 2, cn - span / 2,
          cn + span / 2);
  std::vector<std::pair<double, double>> track, area;
  for (const PlanePoint& p : points)
    track.emplace_back(p.east, p.north);
  for (const PlanePoint& p : report.area_outline)
    area.emplace_back(p.east, p.north);
  // The area goes first so that the track is drawn over its filling; without an outline, line()
  // adds nothing.
  c.line(area, kOtherColour, true);
  c.line(track, kLineColour);
  // front() needs at least one point, so an empty track gets no start mark, while the object is
  // marked in either case.
  if (!points.empty())
    c.mark(points.front().east, points.front().north, "#fff", "start");
  c.mark(0, 0, kFailColour, "object");
  return c.svg("east of the object (m)", "north of the object (m)");
}

std::string cell(const std::string& text, const char* cls = nullptr)
{
  // The text is escaped but the class name is not, so cls must be a plain name fixed in the code.
  return std::string("<td") + (cls ? std::string(" class=\"") + cls + "\"" : "") + ">" + htmlEscape(text) + "</td>";
}

// The class of a cell that shows a pass ratio in view.
const char* ratioClass(double ratio) { return ratio >= 0.9 ? "good" : ratio >= 0.5 ? "fair" : "bad"; }

// A cell coloured by a pass ratio in view.
std::string ratioCell(uint64_t in_view, double ratio)
{
  // With no frame in view a ratio says nothing about the radar, so the cell stays uncoloured.
  if (!in_view)
    return cell("-");
  return cell(num(ratio, 3), ratioClass(ratio));
}

// Both pages embed this, so they need no style file beside them. The names good, fair and bad must
// match ratioClass, and tr.pass the rows written by summaryTable.
const char kStyle[] =
    "<style>body{font-family:system-ui,sans-serif;margin:1.5em auto;max-width:960px;color:#222;padding:0 1em}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em;border-bottom:1px solid #ccc}"
    "h3{font-size:1em;margin-bottom:.2em}table{border-collapse:collapse;font-size:.85em;margin:.4em 0}"
    "td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}th{background:#f0f0f0}"
    "td:first-child,th:first-child{text-align:left}tr.pass td{background:#fafafa;font-size:.95em}"
    ".good{background:#d8f0dc}.fair{background:#fbeec8}.bad{background:#f6d3d2}"
    ".legend span{display:inline-block;width:1em;height:.8em;margin:0 .3em 0 1em}"
    ".setup td{text-align:left}.placeholder{border:2px dashed "
    "#bbb;padding:.8em;color:#666}svg{display:block;max-width:100%;height:auto}"
    "</style>";

std::string legend()
{
  // The line and verdict colours come from the shared constants, but the grey is written out here
  // and again in passChart; change both together.
  return std::string("<p class=\"legend\"><span style=\"background:") + kPassColour +
         "\"></span>pass<span style=\"background:" + kFailColour +
         "\"></span>fail<span style=\"background:#555\"></span>out of view (sensor model)<span " +
         "style=\"background:" + kLineColour +
         "\"></span>kept targets / x offset<span style=\"background:" + kOtherColour +
         "\"></span>y offset / check area</p>";
}

std::string summaryTable(const radar_summary::DriveSummary& summary)
{
  std::ostringstream s;
  s << "<table><tr><th>radar / pass</th><th>frames</th><th>pass</th><th>fail</th><th>pass ratio</th>"
       "<th>in view</th><th>pass ratio in view</th><th>nearest pass m</th><th>farthest pass m</th>"
       "<th>longest failing run</th><th>closest m</th><th>start stamp</th><th>seq gaps</th></tr>";
  // Each radar's row is followed by the rows of its passes. Both kinds fill the same 13 columns in
  // the header's order, with empty cells where a value does not apply, so a new column has to be
  // added in all three places.
  for (const auto& entry : summary.radars)
  {
    const radar_summary::RadarRow& r = entry.second;
    s << "<tr>" << cell(r.radar_topic) << cell(std::to_string(r.frames)) << cell(std::to_string(r.passed))
      << cell(std::to_string(r.failed)) << cell(num(r.passRatio(), 3)) << cell(std::to_string(r.modelled_in_view))
      << ratioCell(r.modelled_in_view, r.passRatioInView()) << cell(r.passed ? num(r.nearest_pass_x) : "-")
      << cell(r.passed ? num(r.farthest_pass_x) : "-") << cell(std::to_string(r.longest_fail_run)) << cell("")
      << cell("") << cell(std::to_string(r.seq_gaps) + " (" + std::to_string(r.missed_seqs) + " missed)") << "</tr>";
    // Failures are derived as frames minus passed, so the two counts always add up to the frames
    // of the pass.
    for (const radar_summary::PassRow& p : r.passes)
      s << "<tr class=\"pass\">" << cell("pass " + std::to_string(p.number)) << cell(std::to_string(p.frames))
        << cell(std::to_string(p.passed)) << cell(std::to_string(p.frames - p.passed)) << cell(num(p.passRatio(), 3))
        << cell(std::to_string(p.in_view)) << ratioCell(p.in_view, p.passRatioInView())
        << cell(p.passed ? num(p.nearest_pass_x) : "-") << cell(p.passed ? num(p.farthest_pass_x) : "-")
        << cell(std::to_string(p.longest_fail_run)) << cell(num(p.closest_m)) << cell(stampText(p.start_stamp, 3))
        << cell("") << "</tr>";
  }
  s << "</table>";
  return s.str();
}

const double kDegPerRad = radar_geometry::kRadToDeg;

std::string setupSection(const BagReport& report, const GateSetup& setup, const PageSetup& page)
{
  const area_gate::GateParameters& g = setup.gate;
  std::ostringstream s;
  s << "<h2>Set-up</h2><table class=\"setup\"><tr><th>setting</th><th>value</th></tr>";
  // Both texts pass through cell(), which escapes them, so file names and recorded notes can be
  // handed over as they are.
  auto row = [&](const std::string& name, const std::string& value)
  { s << "<tr>" << cell(name) << cell(value) << "</tr>"; };
  row("gate parameters", page.params_file.empty() ? "the gate's defaults" : page.params_file);
  // The function is called on the spot to join the changes with commas, and runs only when there
  // are some.
  row("changed from the defaults", page.changed.empty() ? "none" : [&] {
    std::string all;
    for (const std::string& c : page.changed)
      all += (all.empty() ? "" : ", ") + c;
    return all;
  }());
  row("area kind", g.polygon_method == 0 ? "rectangle around the surveyed point" : "polygon");
  std::ostringstream object;
  // The stream's default of 6 digits would leave a three-digit longitude 3 decimals, about 100 m.
  // Ten digits leave 7 decimals, about a centimetre.
  object << std::setprecision(10) << g.target_longitude << ", " << g.target_latitude;
  row("surveyed object (lon, lat)", object.str());
  row("rectangle (far, close, left, right m)",
      num(g.dis_x_far) + ", " + num(g.dis_x_close) + ", " + num(g.dis_y_left) + ", " + num(g.dis_y_right));
  row("area_times, tolerantV", num(g.area_times) + ", " + num(g.tolerantV));
  row("window (frames that must keep a target, of)",
      std::to_string(g.check_frame_count) + " of " + std::to_string(g.check_frame_number));
  row("enlarge_angle, enlarge_times", num(g.enlarge_angle) + ", " + num(g.enlarge_times));
  row("calibration file", setup.calib_file);
  row("sensors", page.sensors_file.empty() ? "defaults" : page.sensors_file);
  row("pass distance (m)", num(setup.pass_distance, 1));
  for (const std::string& note : page.notes)
    row("recorded set-up", note);
  s << "</table><h3>Calibration and sensor model per radar</h3><table><tr><th>radar</th><th>x m</th><th>y m</th>"
       "<th>z m</th><th>yaw &deg;</th><th>pitch &deg;</th><th>roll &deg;</th><th>field of view &deg;</th>"
       "<th>range m</th></tr>";
  for (const RadarRun& run : report.radars)
  {
    const radar_geometry::Mounting& m = run.mounting;
    // std::stoi throws when the text does not begin with a number, so radar_num must hold one.
    const radar_geometry::RadarView& sensor = setup.sensors.of(std::stoi(run.radar_num));
    s << "<tr>" << cell(radar_names::radarTopic(run.radar_num)) << cell(num(m.pos_x)) << cell(num(m.pos_y))
      << cell(num(m.pos_z)) << cell(num(m.yaw * kDegPerRad)) << cell(num(m.pitch * kDegPerRad))
      << cell(num(m.roll * kDegPerRad)) << cell(num(sensor.field_of_view, 0)) << cell(num(sensor.max_range, 0))
      << "</tr>";
  }
  s << "</table>";
  return s.str();
}
}  // namespace

std::string htmlEscape(const std::string& text)
{
  std::string out;
  appendHtmlEscaped(out, text.data(), text.size());
  return out;
}

// Meant for a single path segment: a slash is encoded too, so a whole path must be passed piece by
// piece.
std::string urlEncode(const std::string& segment)
{
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : segment)
  {
    // A plain char may be negative, which std::isalnum does not accept and which would make the
    // shift below index outside kHex.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
      out += ch;
    else
    {
      // Each byte becomes a percent sign and two hex digits: a space, 0x20, gives %20. A UTF-8
      // letter of two bytes therefore becomes two such groups.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string reportPage(const BagReport& report, const GateSetup& setup, const PageSetup& page)
{
  std::ostringstream s;
  s << "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Drive report: " << htmlEscape(page.bag)
    << "</title>" << kStyle << "</head><body>";
  s << "<h1>Drive report: " << htmlEscape(page.bag) << "</h1>";
  // The warning box is written only when there are problems, and stands before the tables so that
  // the verdicts are read with it in mind.
  const std::vector<std::string> problems = setupProblemLines(report);
  if (!problems.empty())
  {
    s << "<div class=\"setup-problems\" style=\"border:2px solid #b00;background:#fbe3e1;padding:0 1em\">"
         "<h2>Set-up problems</h2><p>The gate warns about these at start-up; the verdicts below are of this "
         "set-up.</p><ul>";
    for (const std::string& problem : problems)
      s << "<li>" << htmlEscape(problem) << "</li>";
    s << "</ul></div>";
  }
  s << "<p>" << report.frames << " radar frames of " << report.radars.size() << " radar"
    << (report.radars.size() == 1 ? "" : "s") << "; passes of the object within " << num(setup.pass_distance, 0)
    << " m. In view: the sensor model's field of view and range from the mounting and the vehicle's pose.</p>";
  s << "<h2>Summary per radar and pass</h2>" << summaryTable(report.summary);

  // The radars' scatter charts, most of the page's work, each radar's drawn
  // on a thread of its own while the pass charts are drawn on another.
  const size_t radars = report.radars.size();
  // Sized before any thread starts and not resized afterwards, so each task can write its own
  // element without a lock.
  std::vector<std::string> offset_charts(radars), residual_charts(radars);
  std::string pass_charts;
  // Indexes below `radars` draw one radar's two scatter charts; the extra last index draws the
  // pass charts of all radars in turn. That task alone appends to pass_charts, which keeps their
  // order and needs no lock.
  onThreads(radars + 1,
            [&](size_t i)
            {
              if (i < radars)
              {
                offset_charts[i] = offsetChart(report.radars[i]);
                residual_charts[i] = residualChart(report.radars[i]);
                return;
              }
              for (const RadarRun& run : report.radars)
              {
                // Looked up with find because the summary is const and shared between threads. A
                // radar without a row is passed on as null and gets the chart of the whole drive.
                const auto it = report.summary.radars.find(radar_names::radarTopic(run.radar_num));
                pass_charts += "<h3>" + radar_names::radarTopic(run.radar_num) + "</h3>";
                for (const Span& span : passSpans(run, it == report.summary.radars.end() ? nullptr : &it->second))
                  pass_charts += "<p>" + htmlEscape(span.label) + "</p>" + passChart(span);
              }
            });
  // Reads what the tasks wrote, so this relies on onThreads returning after all of them have
  // ended. The charts are finished markup and must not be escaped again.
  s << "<h2>Per radar and pass: kept targets and pass/fail along the distance</h2>" << legend() << pass_charts;

  s << "<h2>Kept targets' offsets from the check area's centre</h2>"
       "<p>x (blue) and y (orange) of the vehicle frame against the distance; a steady offset points at the "
       "mounting.</p>";
  for (size_t i = 0; i < report.radars.size(); ++i)
    s << "<h3>" << radar_names::radarTopic(report.radars[i].radar_num) << "</h3>" << offset_charts[i];

  // The table is plain text aligned with spaces, so it is escaped and placed in a pre element,
  // which keeps its columns.
  s << "<h2>Mounting estimate</h2><pre>" << htmlEscape(radar_mounting::mountingTable(mountingEstimates(report)))
    << "</pre><p>The radial-speed residual of the standing detections against their azimuth, with the "
       "calibration (orange) and with the estimated mounting (blue): a yaw error shows as a slope across the "
       "azimuths, and after the correction the points lie flat around 0.</p>";
  for (size_t i = 0; i < report.radars.size(); ++i)
    s << "<h3>" << radar_names::radarTopic(report.radars[i].radar_num) << "</h3>" << residual_charts[i];

  s << setupSection(report, setup, page);

  s << "<h2>The drive on the local plane</h2><p>Vehicle track (blue), the surveyed object (red) and the check area "
       "of the frame nearest the object (orange).</p>"
    << mapChart(report);
  s << "</body></html>\n";
  return s.str();
}

std::string indexPage(const std::vector<RollupRow>& rows)
{
  std::ostringstream s;
  s << "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Drive reports</title>" << kStyle
    << "</head><body><h1>Drive reports</h1>";
  std::vector<std::string> bags;
  // A bag can appear in several rows, so distinct names are counted. The linear search is run once
  // per row and keeps the first-seen order.
  for (const RollupRow& r : rows)
    if (std::find(bags.begin(), bags.end(), r.bag) == bags.end())
      bags.push_back(r.bag);
  s << "<p>" << bags.size() << " bag" << (bags.size() == 1 ? "" : "s")
    << "; the pass ratio in view says whether a radar works (green at 0.9 and above, red below 0.5).</p>";
  // Headings and cells both come from this one list, so they keep the same order and number.
  const std::vector<RollupColumn>& columns = rollupColumns();
  s << "<table><tr>";
  for (const RollupColumn& c : columns)
    s << "<th>" << c.page_heading << "</th>";
  s << "</tr>";
  for (const RollupRow& r : rows)
  {
    s << "<tr>";
    // The folder is encoded first for the link and then for HTML, and the link is relative to the
    // index page. A ratio is coloured only if frames were in view and the row has no set-up
    // problem, since otherwise the colour would judge the radar by a doubtful set-up.
    for (const RollupColumn& c : columns)
      if (c.page_cell == RollupColumn::kLink)
        s << "<td><a href=\"" << htmlEscape(urlEncode(r.folder)) << "/report.html\">" << htmlEscape(c.table_text(r))
          << "</a></td>";
      else
        s << cell(c.table_text(r), c.page_cell == RollupColumn::kRatio && r.in_view && r.setup_problems.empty()
                                       ? ratioClass(r.pass_ratio_in_view)
                                       : nullptr);
    s << "</tr>";
  }
  s << "</table></body></html>\n";
  return s.str();
}
}  // namespace radar_report
