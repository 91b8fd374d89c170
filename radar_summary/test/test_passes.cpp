// The pass of the object on named timelines built from the vehicle's path:
// the passes counted, each approach's closest frame in a pass of its own, no
// frame within the pass distance left out of a pass, each pass one run of
// frames; and the same rule in the drive summary.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_summary/drive_summary.h"
#include "radar_summary/passes.h"

using radar_summary::kPassDistanceM;
using radar_summary::PassTracker;

namespace
{
const double kFrameS = 0.05;  // 20 frames a second
const double kSpeed = 10;     // m/s
const double kLateral = 3;    // m, the object beside the road

struct Frame
{
  double time_s;
  double distance_m;
  int approach;  // which approach of the timeline the frame belongs to (0, 1, ...)
};

class Timeline
{
public:
  // Drives straight past the object from `from_m` ahead of it to `to_m`
  // (negative: behind), one approach.
  Timeline& straight(double from_m, double to_m)
  {
    const double step = kSpeed * kFrameS * (to_m < from_m ? -1 : 1);
    for (double x = from_m; step < 0 ? x >= to_m : x <= to_m; x += step)
      push(std::hypot(x, kLateral));
    ++approaches_;
    return *this;
  }
  // Laps of a circle of radius `radius_m` with the object `kLateral` outside
  // it, each lap from the point opposite the object: one approach a lap.
  Timeline& loop(double radius_m, int laps)
  {
    const double step = kSpeed * kFrameS / radius_m;  // rad a frame
    for (int lap = 0; lap < laps; ++lap)
    {
      for (double a = 0; a < 2 * M_PI; a += step)
        // The object at (0, -kLateral), the circle through (0, 0) around (0, radius_m).
        push(std::hypot(radius_m * std::sin(a + M_PI), radius_m - radius_m * std::cos(a + M_PI) + kLateral));
      ++approaches_;
    }
    return *this;
  }
  // The stream falls silent for `seconds`; the next frame begins a new approach.
  Timeline& gap(double seconds)
  {
    next_s_ += seconds;
    return *this;
  }
  // Adds to each distance a deterministic noise of at most `amplitude_m`,
  // away from the pass distance (where a frame beyond it ends the pass).
  Timeline& noise(double amplitude_m)
  {
    for (size_t i = 0; i < frames_.size(); ++i)
      if (std::fabs(frames_[i].distance_m - kPassDistanceM) > amplitude_m)
        frames_[i].distance_m += amplitude_m * std::sin(2.39996 * static_cast<double>(i * i % 7919));
    return *this;
  }
  // Steps back in time: the approach so far counts as the one before.
  Timeline& merge()
  {
    --approaches_;
    for (Frame& f : frames_)
      f.approach = std::min(f.approach, approaches_ - 1);
    return *this;
  }
  const std::vector<Frame>& frames() const { return frames_; }

private:
  void push(double distance_m)
  {
    frames_.push_back(Frame{next_s_, distance_m, approaches_});
    next_s_ += kFrameS;
  }
  std::vector<Frame> frames_;
  int approaches_ = 0;
  double next_s_ = 100;
};

// The pass number (1, 2, ...) of each frame, 0 for none.
std::vector<int> passesOf(const std::vector<Frame>& frames)
{
  PassTracker tracker;
  std::vector<int> pass;
  int count = 0;
  for (const Frame& f : frames)
  {
    const PassTracker::Step step = tracker.add(f.time_s, f.distance_m);
    if (step == PassTracker::Step::kBegins)
      ++count;
    pass.push_back(step == PassTracker::Step::kOutside ? 0 : count);
  }
  return pass;
}
}  // namespace

TEST(Passes, OnePassPerApproach)
{
  struct Case
  {
    const char* name;
    Timeline timeline;
    int passes;
  };
  const Case cases[] = {
      {"one drive past the object", Timeline().straight(120, -120), 1},
      // Two drives recorded one after the other without a pause.
      {"two drives: 40 m past, then 80 m before", Timeline().straight(120, -40).straight(80, -120), 2},
      {"a turn-around 30 m past", Timeline().straight(120, -30).straight(-30, 120), 2},
      {"a loop of radius 40 m, three laps", Timeline().loop(40, 3), 3},
      {"a loop of radius 45 m, two laps, with noise", Timeline().loop(45, 2).noise(2), 2},
      {"noise within the hysteresis", Timeline().straight(120, -120).noise(2), 1},
      {"a gap of several seconds beside the object", Timeline().straight(120, 0).gap(5).straight(0, -120), 2},
      {"a gap shorter than the limit", Timeline().straight(120, 0).gap(1).straight(0, -120).merge(), 1},
      {"approach only", Timeline().straight(120, 2), 1},
      {"drive away only", Timeline().straight(0, -150), 1},
      {"never within the pass distance", Timeline().straight(300, 110), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<Frame>& frames = c.timeline.frames();
    const std::vector<int> pass = passesOf(frames);
    int most = 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
      // Every frame within the pass distance is in a pass, no other frame is.
      EXPECT_EQ(frames[i].distance_m <= kPassDistanceM, pass[i] > 0) << "frame " << i;
      // Passes follow each other: each one run of frames.
      if (pass[i] > 0)
      {
        EXPECT_TRUE(pass[i] == most || pass[i] == most + 1) << "frame " << i;
        if (i > 0 && pass[i] == most)
        {
          EXPECT_EQ(most, pass[i - 1]) << "frame " << i;
        }
        most = pass[i];
      }
    }
    EXPECT_EQ(c.passes, most);
    // Each approach's closest frame lies in a pass of its own, in order.
    std::vector<size_t> closest;
    for (size_t i = 0; i < frames.size(); ++i)
    {
      const size_t a = static_cast<size_t>(frames[i].approach);
      if (closest.size() <= a)
        closest.resize(a + 1, i);
      if (frames[i].distance_m < frames[closest[a]].distance_m)
        closest[a] = i;
    }
    int before = 0;
    for (size_t a = 0; a < closest.size(); ++a)
    {
      if (frames[closest[a]].distance_m > kPassDistanceM)
        continue;
      SCOPED_TRACE("approach " + std::to_string(a));
      EXPECT_EQ(before + 1, pass[closest[a]]);
      before = pass[closest[a]];
    }
  }
}

// A new approach begins its pass within a few metres of where the distance
// starts to shrink, not at the pass distance.
TEST(Passes, ANewApproachBeginsWithinTheHysteresis)
{
  const Timeline timeline = Timeline().straight(120, -40).straight(80, -120);
  const std::vector<Frame>& frames = timeline.frames();
  const std::vector<int> pass = passesOf(frames);
  size_t second = 0;
  while (second < frames.size() && frames[second].approach == 0)
    ++second;
  size_t begins = second;
  while (begins < frames.size() && pass[begins] != 2)
    ++begins;
  ASSERT_LT(begins, frames.size());
  EXPECT_GT(frames[begins].distance_m, frames[second].distance_m - radar_summary::kPassHysteresisM - 1);
  EXPECT_LT(frames[begins].distance_m, frames[second].distance_m - radar_summary::kPassHysteresisM);
}

// The drive summary divides the same frames into the same passes.
TEST(Passes, TheDriveSummaryFollowsTheRule)
{
  const Timeline timeline = Timeline().straight(120, -40).straight(80, -120).gap(10).loop(40, 2);
  const std::vector<Frame>& frames = timeline.frames();
  const std::vector<int> pass = passesOf(frames);
  radar_summary::DriveSummary summary;
  std::vector<uint64_t> frames_of(1);
  for (size_t i = 0; i < frames.size(); ++i)
  {
    radar_check_msgs::Verdict v;
    v.header.stamp = ros::Time(frames[i].time_s);
    v.radar_topic = "Radar_point_0";
    v.seq = static_cast<uint32_t>(i);
    v.area_x = 0;
    v.passed = true;
    radar_summary::FrameFacts facts;
    facts.distance_m = frames[i].distance_m;
    summary.add(v, facts);
    if (pass[i] > 0)
    {
      frames_of.resize(std::max<size_t>(frames_of.size(), pass[i] + 1));
      ++frames_of[pass[i]];
    }
  }
  const radar_summary::RadarRow& row = summary.radars.at("Radar_point_0");
  ASSERT_EQ(4u, row.passes.size());
  for (size_t k = 0; k < row.passes.size(); ++k)
  {
    SCOPED_TRACE("pass " + std::to_string(k + 1));
    EXPECT_EQ(frames_of[k + 1], row.passes[k].frames);
  }
}
