// The gate core alone, without ROS: the result of a frame (the targets kept
// and their attributes, the check area, the expected speed, the smallest and
// largest x), the window figures over a run of frames, and the core's own
// buffers reused from frame to frame. Frames are plain arrays seen through a
// FrameView; the vehicle stands at longitude 0, latitude 0 heading east
// (compass 90) at ground speed 5 (3 east, 4 north), so the vehicle frame's x
// points east and y north.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <radar_geometry/geodesy.h>

#include "area_gate/gate_core.h"

namespace
{
using area_gate::FrameResult;
using area_gate::GateCore;
using area_gate::GateParameters;

const double kSpeed = 5;  // m/s

struct Target
{
  float x, y, z, v;
  float f32_array_8 = 0, intensity = 0;
  uint16_t target_class = 0, target_flag = 0;
};

// A frame's arrays, and the view of them.
struct Frame
{
  explicit Frame(const std::vector<Target>& targets, uint32_t seq = 0)
  {
    for (const Target& t : targets)
    {
      x.push_back(t.x);
      y.push_back(t.y);
      z.push_back(t.z);
      v.push_back(t.v);
      f8.push_back(t.f32_array_8);
      intensity.push_back(t.intensity);
      target_class.push_back(t.target_class);
      target_flag.push_back(t.target_flag);
    }
    view.seq = seq;
    view.target_count = static_cast<uint32_t>(targets.size());
    view.x = x.data();
    view.y = y.data();
    view.z = z.data();
    view.radial_velocity = v.data();
    view.f32_array_8 = f8.data();
    view.intensity = intensity.data();
    view.target_class = target_class.data();
    view.target_flag = target_flag.data();
  }
  Frame(const Frame&) = delete;

  std::vector<float> x, y, z, v, f8, intensity;
  std::vector<uint16_t> target_class, target_flag;
  area_gate::FrameView view;
};

area_gate::ChassisView vehicle()
{
  area_gate::ChassisView c;
  c.velocity_x = 3;
  c.velocity_y = 4;
  c.heading = 90;
  return c;
}

double degrees(double metres) { return metres / radar_geometry::kMetresPerDegree; }

void rectangleAt(GateParameters& p, double x, double y)
{
  p.polygon_method = 0;
  p.target_longitude = degrees(x);
  p.target_latitude = degrees(y);
}

Target at(float x, float y, float v) { return Target{x, y, 0, v}; }

struct ResultCase
{
  const char* name;
  std::function<void(GateCore&)> setup;
  std::vector<Target> targets;
  std::vector<size_t> kept;  // indices into targets, in the order kept
  double area_x, area_y;     // m, the area's centre
  float shift_x;             // m, the mounting's move along x
};

// Each kept target against the target it came from, the area's centre, the
// expected speed (the ground speed on the line of sight to the centre, from
// the angle of the line) and the extremes of the kept x.
TEST(GateCore, ResultOfAFrame)
{
  const std::vector<ResultCase> cases = {
      {"rectangle ahead: in the band and the area",
       [](GateCore& g) { rectangleAt(g.params, 30, 0); },
       {at(30, 0, 5), at(30, 0, 11), at(33, 0, 5), at(29.5f, 0.5f, -0.5f)},
       {0, 3},
       30,
       0,
       0},
      {"the frame's order kept",
       [](GateCore& g) { rectangleAt(g.params, 30, 0); },
       {at(30.5f, 0, 5), at(29, 0, 5), at(31, 1, 5), at(29.5f, -1, 5)},
       {0, 1, 2, 3},
       30,
       0,
       0},
      {"area to the left at 45 degrees: a slower band",
       [](GateCore& g) { rectangleAt(g.params, 20, 20); },
       {at(20, 20, 3.5f), at(20, 20, 7.2f), at(20.5f, 19.5f, -6.9f)},
       {0, 2},
       20,
       20,
       0},
      {"a narrower band",
       [](GateCore& g)
       {
         rectangleAt(g.params, 30, 0);
         g.params.tolerantV = 0.1f;
       },
       {at(30, 0, 4.4f), at(30, 0, 4.6f), at(30, 0, 5.4f), at(30, 0, 5.6f)},
       {1, 2},
       30,
       0,
       0},
      {"the mounting moves the targets",
       [](GateCore& g)
       {
         rectangleAt(g.params, 30, 0);
         g.mounting = radar_geometry::Mounting(2, 0, 0, 0, 0, 0);
       },
       {at(28, 0, 5), at(30.5f, 0, 5)},
       {0},
       30,
       0,
       2},
      {"a polygon around (30, 0)",
       [](GateCore& g)
       {
         g.params.polygon_method = 1;
         g.params.vertex_list = {degrees(28), degrees(-3), degrees(32), degrees(-3), degrees(30), degrees(6)};
       },
       {at(30, 0, 5), at(28.5f, 4, 5), at(31, -2.5f, 5)},
       {0, 2},
       30,
       0,
       0},
      {"an unusable polygon keeps nothing",
       [](GateCore& g)
       {
         g.params.polygon_method = 1;
         g.params.vertex_list = {degrees(28), degrees(-3), degrees(32)};
       },
       {at(30, 0, 5), at(0, 0, 5)},
       {},
       0,
       0,
       0},
  };
  for (const ResultCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    GateCore core;
    c.setup(core);
    const Frame frame(c.targets);
    const FrameResult& r = core.processFrame(frame.view, vehicle());
    EXPECT_NEAR(c.area_x, r.area.area_x, 1e-4);
    EXPECT_NEAR(c.area_y, r.area.area_y, 1e-4);
    if (c.area_x != 0 || c.area_y != 0)
    {
      EXPECT_NEAR(kSpeed * std::cos(std::atan2(c.area_y, c.area_x)), r.expected_v, 1e-5);
    }
    ASSERT_EQ(c.kept.size(), r.keptCount());
    float min_x = 999, max_x = -999;
    for (size_t i = 0; i < c.kept.size(); ++i)
    {
      const Target& t = c.targets[c.kept[i]];
      const area_gate::KeptTarget& k = r.kept[i];
      EXPECT_EQ(t.x + c.shift_x, k.x) << "kept " << i;
      EXPECT_EQ(t.y, k.y) << "kept " << i;
      EXPECT_EQ(t.v, k.radial_velocity) << "kept " << i;
      min_x = std::min(min_x, k.x);
      max_x = std::max(max_x, k.x);
    }
    EXPECT_EQ(min_x, r.min_x);
    EXPECT_EQ(max_x, r.max_x);
  }
}

// Radial speeds at the edges of the band, a float apart: a target is in the
// band exactly when its speed lies strictly between the bounds the core takes
// in double precision, for a rectangle (whose test runs in single precision)
// as for a polygon.
TEST(GateCore, TheSpeedBandsEdgesAsInDoublePrecision)
{
  const std::vector<std::pair<const char*, std::function<void(GateParameters&)>>> kinds = {
      {"rectangle", [](GateParameters& p) { rectangleAt(p, 30, 0); }},
      {"polygon",
       [](GateParameters& p)
       {
         p.polygon_method = 1;
         p.vertex_list = {degrees(28), degrees(-3), degrees(32), degrees(-3), degrees(30), degrees(6)};
       }},
  };
  for (const auto& kind : kinds)
    for (float tolerance : {0.3f, 0.1f, 0.0f})
    {
      SCOPED_TRACE(std::string(kind.first) + ", tolerantV " + std::to_string(tolerance));
      GateCore core;
      kind.second(core.params);
      core.params.tolerantV = tolerance;
      const Frame probe({at(30, 0, 5)});
      const double expected = core.processFrame(probe.view, vehicle()).expected_v;
      std::vector<Target> targets;
      for (double bound : {std::fabs((1 - tolerance) * expected), std::fabs((1 + tolerance) * expected)})
      {
        const float near = static_cast<float>(bound);
        for (float v : {std::nextafter(std::nextafter(near, 0.0f), 0.0f), std::nextafter(near, 0.0f), near,
                        std::nextafter(near, 100.0f), std::nextafter(std::nextafter(near, 100.0f), 100.0f)})
          for (float sign : {1.0f, -1.0f})
            targets.push_back(at(30, 0, sign * v));
      }
      const Frame frame(targets);
      const FrameResult& r = core.processFrame(frame.view, vehicle());
      std::vector<float> kept, want;
      for (const area_gate::KeptTarget& k : r.kept)
        kept.push_back(k.radial_velocity);
      const double low = std::fabs((1 - tolerance) * r.expected_v), high = std::fabs((1 + tolerance) * r.expected_v);
      for (const Target& t : targets)
        if (low < std::fabs(static_cast<double>(t.v)) && std::fabs(static_cast<double>(t.v)) < high)
          want.push_back(t.v);
      EXPECT_EQ(want, kept);
      if (tolerance > 0)
        EXPECT_FALSE(want.empty());
    }
}

// A kept target carries every attribute the cloud publishes, and the frame's
// seq and stamps come back with the result.
TEST(GateCore, KeptTargetsCarryTheirAttributes)
{
  GateCore core;
  rectangleAt(core.params, 30, 0);
  Target t = at(30, 0.5f, -4.5f);
  t.z = 2.25f;
  t.f32_array_8 = 0.75f;
  t.intensity = 33.5f;
  t.target_class = 4;
  t.target_flag = 1;
  Frame frame({at(0, 0, 5), t}, 41);
  frame.view.stamp = area_gate::Stamp{1798000000, 250};
  area_gate::ChassisView chassis = vehicle();
  chassis.stamp = area_gate::Stamp{1798000000, 999};
  const FrameResult& r = core.processFrame(frame.view, chassis);
  EXPECT_EQ(41u, r.seq);
  EXPECT_EQ(1798000000u, r.stamp.sec);
  EXPECT_EQ(250u, r.stamp.nsec);
  EXPECT_EQ(999u, r.chassis_stamp.nsec);
  ASSERT_EQ(1u, r.keptCount());
  const area_gate::KeptTarget& k = r.kept[0];
  EXPECT_EQ(2.25f, k.z);
  EXPECT_EQ(0.75f, k.f32_array_8);
  EXPECT_EQ(33.5f, k.intensity);
  EXPECT_EQ(4, k.target_class);
  EXPECT_EQ(1, k.target_flag);
}

struct WindowCase
{
  const char* name;
  int frames, needed;        // check_frame_number, check_frame_count
  std::vector<int> pattern;  // 1: the frame holds a target in the area
};

// The window figures of each frame against a window recounted from the
// pattern: frames that kept a target among the last `frames` (all of them
// for a negative length), frames in the window, and the verdict.
TEST(GateCore, WindowFigures)
{
  const std::vector<WindowCase> cases = {
      {"5 frames, 3 needed", 5, 3, {1, 0, 1, 1, 0, 1, 0, 0, 0, 1}},
      {"1 frame, 1 needed", 1, 1, {0, 1, 1, 0, 1}},
      {"0 frames, 0 needed", 0, 0, {0, 1, 0}},
      {"0 frames, 1 needed", 0, 1, {1, 1}},
      {"every frame, 2 needed", -1, 2, {1, 0, 0, 0, 0, 0, 1, 0}},
  };
  for (const WindowCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    GateCore core;
    rectangleAt(core.params, 30, 0);
    core.params.check_frame_number = c.frames;
    core.params.check_frame_count = c.needed;
    for (size_t i = 0; i < c.pattern.size(); ++i)
    {
      SCOPED_TRACE("frame " + std::to_string(i));
      const Frame frame(c.pattern[i] ? std::vector<Target>{at(30, 0, 5)} : std::vector<Target>{});
      const FrameResult& r = core.processFrame(frame.view, vehicle());
      const size_t first = c.frames < 0 || i + 1 < static_cast<size_t>(c.frames) ? 0 : i + 1 - c.frames;
      long long kept = 0, length = 0;
      for (size_t k = first; k <= i && (c.frames != 0); ++k, ++length)
        kept += c.pattern[k];
      EXPECT_EQ(kept, r.window_kept);
      EXPECT_EQ(length, r.window_length);
      EXPECT_EQ(c.needed, r.window_needed);
      EXPECT_EQ(kept >= c.needed, r.passed);
    }
  }
}

// The result is the core's own, its kept targets' storage kept from frame to
// frame; a copied core goes on with a window of its own.
TEST(GateCore, ResultBuffersAreReusedAndCopiesAreIndependent)
{
  GateCore core;
  rectangleAt(core.params, 30, 0);
  core.params.check_frame_number = 3;
  const Frame three({at(30, 0, 5), at(30.5f, 0, 5), at(29.5f, 0, 5)});
  const Frame none({});
  const FrameResult& first = core.processFrame(three.view, vehicle());
  ASSERT_EQ(&core.result(), &first);
  const area_gate::KeptTarget* storage = first.kept.data();
  const size_t capacity = first.kept.capacity();
  const FrameResult& second = core.processFrame(none.view, vehicle());
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(0u, second.keptCount());
  EXPECT_EQ(999, second.min_x);
  EXPECT_EQ(-999, second.max_x);
  core.processFrame(three.view, vehicle());
  EXPECT_EQ(storage, core.result().kept.data());
  EXPECT_EQ(capacity, core.result().kept.capacity());

  // Both windows held kept, none, kept; then each takes a frame of its own.
  GateCore copy = core;
  copy.processFrame(three.view, vehicle());
  core.processFrame(none.view, vehicle());
  EXPECT_EQ(2, copy.result().window_kept);  // none, kept, kept
  EXPECT_EQ(1, core.result().window_kept);  // none, kept, none
}

// The parameters' defaults are the table's, and the refusals name what the
// gate cannot serve.
TEST(GateCore, ParametersRefused)
{
  struct Case
  {
    const char* name;
    std::function<void(GateParameters&)> set;
    std::string refusal;  // its start; "" for none
  };
  const std::vector<Case> cases = {
      {"the defaults", [](GateParameters&) {}, ""},
      {"radar 6", [](GateParameters& p) { p.radar_num = "6"; }, "radar_num \"6\" is not a radar number"},
      {"area kind 2", [](GateParameters& p) { p.polygon_method = 2; }, "polygon_method 2 is not a check area kind"},
      {"a negative pairing bound", [](GateParameters& p) { p.max_pair_offset = -1; }, "max_pair_offset -1 is not"},
      {"a pairing bound not a number", [](GateParameters& p) { p.max_pair_offset = std::nan(""); },
       "max_pair_offset nan is not"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    GateParameters p;
    c.set(p);
    const std::string refusal = p.refusal();
    if (c.refusal.empty())
      EXPECT_EQ("", refusal);
    else
      EXPECT_EQ(0u, refusal.find(c.refusal)) << refusal;
  }
}
}  // namespace
