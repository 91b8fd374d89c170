// A drive's series in bounded memory against their plain forms: the spread
// of values partly in a temporary file against spreadOf over all of them, the
// even sample and the chart's merged frames against what every point or frame
// added gives.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_report/bounded_series.h"

using namespace radar_report;

namespace
{
// Test sizes are set around this limit: kB values stay in memory, and the next one added needs the
// file.
const size_t kB = SpilledValues::kBufferedValues;

// EXPECT_EQ on doubles takes -0.0 and +0.0 as equal and a NaN as unequal to itself. Comparing the
// copied bits tells the zeros apart and lets a NaN match itself.
uint64_t bitsOf(double v)
{
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

enum class Values
{
  kUniform,      // in [-1000, 1000)
  kDuplicates,   // whole numbers -5 to 5
  kSignedZeros,  // mostly -0.0 and +0.0, some -1 and +1
  kMagnitudes,   // any finite double, subnormals to the largest
  kAscending,
  kDescending,
  kLargestTies,  // small values, and +-7 now and then
};

// The generator is seeded from the argument alone, so a failing case can be repeated from its
// kind, count and seed.
std::vector<double> makeValues(Values kind, size_t count, unsigned seed)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> uniform(-1000, 1000);
  std::uniform_int_distribution<int> small(-5, 5);
  std::vector<double> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i)
  {
    switch (kind)
    {
      case Values::kUniform:
        out.push_back(uniform(rng));
        break;
      case Values::kDuplicates:
        out.push_back(small(rng));
        break;
      case Values::kSignedZeros:
      {
        const int r = small(rng);
        // r is -5 to 5: the ends give -1 and +1, the other odd numbers -0.0 and the even ones
        // +0.0. A negative odd r counts too, as -3 % 2 is -1, which is not zero.
        out.push_back(r == 5 ? 1.0 : r == -5 ? -1.0 : r % 2 ? -0.0 : 0.0);
        break;
      }
      case Values::kMagnitudes:
      {
        double v;
        // Random bits may spell an infinity or a NaN, so they are drawn again until the value is
        // finite. Drawing bits instead of a number from a range spreads the values over all
        // exponents.
        do
        {
          const uint64_t bits = rng();
          std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v));
        out.push_back(v);
        break;
      }
      case Values::kAscending:
        // Centred on zero in steps of 0.5: for count 4 the values are -1, -0.5, 0, 0.5. The
        // largest magnitude is then the first value added, so it has to outlast everything that
        // follows.
        out.push_back(0.5 * i - 0.25 * count);
        break;
      case Values::kDescending:
        out.push_back(0.25 * count - 0.5 * i);
        break;
      case Values::kLargestTies:
        // Indexes 3, 1000, 1997 and so on get 7 or -7 while the rest stay within 1 of zero. From
        // 1001 values on there are at least two candidates of equal magnitude, and the one added
        // first has to win, with its sign.
        out.push_back(i % 997 == 3 ? (rng() % 2 ? 7.0 : -7.0) : uniform(rng) / 1000);
        break;
    }
  }
  return out;
}

// The first value of the largest magnitude, 0 when none beats 0.
double firstLargest(const std::vector<double>& values)
{
  // Starting from +0.0 with a strict comparison means that no zero replaces it, a later tie does
  // not replace an earlier value, and a NaN is passed over because it compares false.
  double largest = 0;
  for (double v : values)
    if (std::fabs(v) > std::fabs(largest))
      largest = v;
  return largest;
}

// Reading the directory opens a descriptor of its own, which is counted in the result. It is there
// in every call, so only differences between two calls mean anything.
size_t openDescriptors()
{
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
  {
    (void)entry;
    ++n;
  }
  return n;
}

// TMPDIR set for a test's span.
class TmpdirSet
{
public:
  explicit TmpdirSet(const std::string& dir)
  {
    const char* was = std::getenv("TMPDIR");
    // An unset variable is kept apart from an empty one, so that the destructor can unset it
    // again. The old text is copied before setenv, which may invalidate the pointer from getenv.
    had_ = was != nullptr;
    if (had_)
      was_ = was;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpdirSet()
  {
    if (had_)
      setenv("TMPDIR", was_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

private:
  bool had_ = false;
  std::string was_;
};

std::string makeTempDir()
{
  // mkdtemp replaces the XXXXXX in the string itself, so path ends up as the real name.
  // temp_directory_path reads TMPDIR, so call this before a TmpdirSet is in force. The caller
  // removes the directory.
  std::string path = (std::filesystem::temp_directory_path() / "bounded_series_XXXXXX").string();
  EXPECT_NE(nullptr, mkdtemp(&path[0]));
  return path;
}
}  // namespace

TEST(SpilledValues, GivesWhatSpreadOfGivesOverEveryValue)
{
  const struct
  {
    const char* name;
    Values kind;
  } kinds[] = {
      {"uniform", Values::kUniform},          {"duplicates", Values::kDuplicates},
      {"signed zeros", Values::kSignedZeros}, {"magnitudes", Values::kMagnitudes},
      {"ascending", Values::kAscending},      {"descending", Values::kDescending},
      {"largest ties", Values::kLargestTies},
  };
  // Neighbouring counts give both odd and even sizes, so the median is a single middle value in
  // some cases and the mean of two in others. The sizes around kB fall on both sides of the first
  // write to the file.
  const size_t counts[] = {0, 1, 2, 3, 4, 1001, 1002, kB - 1, kB, kB + 1, kB + 2, 3 * kB + 7, 3 * kB + 8};
  unsigned seed = 1;
  for (const auto& kind : kinds)
    for (size_t count : counts)
    {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(count) + " values");
      const std::vector<double> values = makeValues(kind.kind, count, ++seed);
      SpilledValues spilled;
      for (double v : values)
        spilled.add(v);
      EXPECT_EQ(count, spilled.size());
      const Spread want = spreadOf(values);
      const Spread got = spilled.spread();
      EXPECT_EQ(want.count, got.count);
      // Equal, and so the same bits but for the sign of a zero.
      EXPECT_EQ(want.median, got.median);
      EXPECT_EQ(bitsOf(want.largest), bitsOf(got.largest));
      EXPECT_EQ(bitsOf(firstLargest(values)), bitsOf(got.largest));
      // Asked again, the same.
      EXPECT_EQ(bitsOf(got.median), bitsOf(spilled.spread().median));
    }
}

TEST(SpilledValues, MiddleValuesAnywhereInTheFile)
{
  // The middle values put at the buffer's end, at a block's edge in the
  // file, and among the values not yet written: every other value far off.
  const struct
  {
    const char* name;
    size_t count;
    size_t first_middle;  // where the two middle values are added
  } cases[] = {
      {"at the buffer's end", 3 * kB, kB - 2},
      {"across the buffer's end", 3 * kB, kB - 1},
      {"at the file's first block's end", 3 * kB, kB + 8191},
      {"among the values not yet written", 3 * kB + 10, 3 * kB + 5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<double> values;
    // The other values alternate between far below and far above zero. The two middle values take
    // one even and one odd index, one from each side, so with an even count they stay the central
    // pair wherever they are put, and the median is 0.25.
    for (size_t i = 0; i < c.count; ++i)
      values.push_back(i == c.first_middle ? 0.125 : i == c.first_middle + 1 ? 0.375 : i % 2 ? 1e9 + i : -1e9 - i);
    SpilledValues spilled;
    for (double v : values)
      spilled.add(v);
    const Spread want = spreadOf(values);
    EXPECT_EQ((0.125 + 0.375) / 2, want.median);  // the oracle sees both middle values
    EXPECT_EQ(want.median, spilled.spread().median);
  }
}

TEST(SpilledValues, ZerosOfBothSignsGiveAZeroMedian)
{
  // -0.0 and +0.0 are ordered -0.0 first; spreadOf takes them as equal: the
  // median is a zero either way, and equal to spreadOf's.
  const struct
  {
    const char* name;
    size_t negative, positive;
  } cases[] = {
      {"more -0.0", 2 * kB, kB},
      {"more +0.0", kB, 2 * kB},
      {"as many of each", 2 * kB, 2 * kB},
      {"one +0.0", 3 * kB, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<double> values;
    std::mt19937 rng(7);
    // The two numbers of a case set the odds of each draw, not exact counts, and the signs are
    // mixed throughout the sequence.
    for (size_t i = 0; i < c.negative + c.positive; ++i)
      values.push_back(rng() % (c.negative + c.positive) < c.negative ? -0.0 : 0.0);
    SpilledValues spilled;
    for (double v : values)
      spilled.add(v);
    const Spread got = spilled.spread();
    EXPECT_EQ(0.0, got.median);
    EXPECT_EQ(spreadOf(values).median, got.median);
    EXPECT_EQ(bitsOf(0.0), bitsOf(got.largest));  // no zero beats the first 0
  }
}

TEST(SpilledValues, NanDoesNotStopTheSpread)
{
  std::vector<double> values = makeValues(Values::kUniform, 2 * kB + 3, 11);
  // One NaN among the first kB values, one among the next kB and one at the very end, with the
  // sign bit differing between the first and the last.
  for (size_t i : {size_t{5}, kB + 1, 2 * kB + 2})
    values[i] = i % 2 ? std::numeric_limits<double>::quiet_NaN() : -std::numeric_limits<double>::quiet_NaN();
  SpilledValues spilled;
  for (double v : values)
    spilled.add(v);
  const Spread got = spilled.spread();
  // NaNs are counted like other values but never become the largest. The median is not compared
  // here, since NaN has no place in the usual order of doubles.
  EXPECT_EQ(values.size(), got.count);
  EXPECT_EQ(bitsOf(firstLargest(values)), bitsOf(got.largest));
}

TEST(SpilledValues, TheFileIsUnlinkedInTmpdir)
{
  const std::string dir = makeTempDir();
  {
    TmpdirSet tmpdir(dir);
    const std::vector<double> values = makeValues(Values::kUniform, 2 * kB + 5000, 3);
    SpilledValues spilled;
    for (double v : values)
      spilled.add(v);
    // Checked while spilled is still alive and holds more than 2 * kB values: its file is in use,
    // yet has no name in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_EQ(spreadOf(values).median, spilled.spread().median);
  }
  std::filesystem::remove_all(dir);
}

TEST(SpilledValues, AFileThatCannotBeMadeIsReported)
{
  const std::string dir = makeTempDir();
  // The parent exists but this directory does not, so creating a file in it fails with ENOENT.
  const std::string missing = dir + "/not_there";
  {
    TmpdirSet tmpdir(missing);
    SpilledValues spilled;
    // Filling the buffer exactly must not touch the file, so none of these calls may throw even
    // though TMPDIR is unusable.
    for (size_t i = 0; i < kB; ++i)
      spilled.add(i);
    try
    {
      spilled.add(-1);
      ADD_FAILURE() << "no file, and no error";
    }
    catch (const std::runtime_error& e)
    {
      // The message has to name the directory tried as well as the system's reason.
      EXPECT_NE(std::string::npos, std::string(e.what()).find(missing)) << e.what();
      EXPECT_NE(std::string::npos, std::string(e.what()).find(std::strerror(ENOENT))) << e.what();
    }
    // The value that could not be kept is not counted.
    EXPECT_EQ(kB, spilled.size());
    // After the failed add the values 0 to kB - 1 are still there, and the spread is worked out
    // from memory alone.
    EXPECT_EQ(kB - 1.0, spilled.spread().largest);
  }
  std::filesystem::remove_all(dir);
}

TEST(SpilledValues, MovedValuesKeepTheirFileAndNoneIsLeftOpen)
{
  // Taken before any series exists, as the base for both counts below.
  const size_t descriptors = openDescriptors();
  {
    const std::vector<double> a = makeValues(Values::kUniform, 2 * kB + 1, 21);
    const std::vector<double> b = makeValues(Values::kMagnitudes, 3 * kB, 22);
    SpilledValues first;
    for (double v : a)
      first.add(v);
    SpilledValues moved(std::move(first));
    // Moving takes the values and the file away and leaves an empty series, not just an
    // unspecified one.
    EXPECT_EQ(0u, first.size());
    EXPECT_EQ(0u, first.spread().count);
    EXPECT_EQ(spreadOf(a).median, moved.spread().median);

    SpilledValues other;
    for (double v : b)
      other.add(v);
    other = std::move(moved);  // b's file let go
    EXPECT_EQ(a.size(), other.size());
    EXPECT_EQ(spreadOf(a).median, other.spread().median);

    // A moved-from object takes values again.
    for (double v : b)
      first.add(v);
    EXPECT_EQ(spreadOf(b).median, first.spread().median);
    // Only other and first hold a file now. Had the assignment kept b's old file open, or the move
    // left a copy of the descriptor behind, there would be more than two.
    EXPECT_EQ(descriptors + 2, openDescriptors());
  }
  EXPECT_EQ(descriptors, openDescriptors());
}

namespace
{
// The smallest power of two k such that every k-th of n items, from the
// first, fits in `capacity`.
uint64_t everyKth(uint64_t n, size_t capacity)
{
  // (n + k - 1) / k rounds up, as the items at 0, k, 2k and so on number one more than the full
  // steps between them. For 17 items in 5 places, k = 1, 2, 4 gives 17, 9, 5, so k is 4. No items
  // give 1. The capacity must be at least 1, or the loop finds no fit.
  uint64_t k = 1;
  while ((n + k - 1) / k > capacity)
    k *= 2;
  return k;
}
}  // namespace

TEST(EvenSample, KeepsEveryKthPointAndTheLast)
{
  const struct
  {
    size_t capacity;
    size_t count;
  } cases[] = {
      {2, 0},     {2, 1},       {2, 2},      {2, 3},      {2, 1000}, {3, 3},   {3, 4},
      {3, 7},     {3, 1001},    {5, 17},     {64, 63},    {64, 64},  {64, 65}, {64, 129},
      {64, 4097}, {100, 12345}, {101, 5000}, {1000, 999}, {7, 448},  {7, 449}, {7, 450},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.count) + " points in " + std::to_string(c.capacity));
    EvenSample<size_t> sample(c.capacity);
    // Each point is its own index, so the kept points show directly which ones were chosen.
    for (size_t i = 0; i < c.count; ++i)
      sample.add(i);
    const uint64_t k = everyKth(c.count, c.capacity);
    std::vector<size_t> want;
    for (size_t i = 0; i < c.count; i += k)
      want.push_back(i);
    // The last point is added on top when the step misses it, hence the capacity + 1 allowed
    // below. With 448 points in 7, k is 64: 0, 64 to 384 make seven, and 447 is the eighth. One
    // point more and k doubles to 128, leaving 0, 128, 256, 384 and the last, 448.
    if (c.count > 0 && (c.count - 1) % k != 0)
      want.push_back(c.count - 1);
    EXPECT_EQ(want, sample.points());
    EXPECT_LE(sample.points().size(), c.capacity + 1);
    if (c.count <= c.capacity)
    {
      EXPECT_EQ(c.count, sample.points().size());
    }
    EXPECT_EQ(c.count, sample.added());
    EXPECT_EQ(c.capacity, sample.capacity());
  }
}

namespace
{
struct StripCase
{
  const char* name;
  size_t capacity;
  size_t count;
  double pass_share;         // of the frames not listed below
  std::set<size_t> failing;  // frames that do not pass
  std::set<size_t> out_of_view;
};

std::vector<ChartFrame> makeFrames(const StripCase& c, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> area_x(-30, 80);
  std::uniform_real_distribution<double> share(0, 1);
  std::vector<ChartFrame> out(c.count);
  for (size_t i = 0; i < c.count; ++i)
  {
    out[i].area_x = area_x(rng);
    out[i].kept = rng() % 40;
    // share is below 1, so a pass_share of 1.0 passes every frame not listed as failing. A listed
    // frame draws no share, so changing the list also shifts the random values of the frames after
    // it.
    out[i].passed = !c.failing.count(i) && share(rng) < c.pass_share;
    out[i].out_of_view = c.out_of_view.count(i) > 0;
  }
  return out;
}
}  // namespace

TEST(FrameStrip, RunsOfFramesMergedKeepEveryFailure)
{
  const StripCase cases[] = {
      {"below capacity", 100, 60, 0.7, {}, {3, 40}},
      {"at capacity", 100, 100, 0.7, {}, {99}},
      {"one past capacity", 100, 101, 0.7, {}, {100}},
      {"an odd capacity", 7, 1000, 0.5, {}, {500}},
      {"the smallest capacity", 2, 1025, 0.9, {}, {1024}},
      {"one failing frame among many passing", 500, 200000, 1.0, {123457}, {}},
      {"one out of view among many in view", 500, 200000, 1.0, {}, {77777}},
      {"the first and last fail", 64, 70001, 1.0, {0, 70000}, {}},
  };
  unsigned seed = 0;
  for (const StripCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<ChartFrame> frames = makeFrames(c, ++seed);
    FrameStrip strip(c.capacity);
    for (const ChartFrame& f : frames)
      strip.add(f);
    const std::vector<ChartFrame>& got = strip.points();
    EXPECT_EQ(c.count, strip.frames());
    // Unlike the even sample, the strip has no extra point for the end: the last frames are merged
    // into the last point.
    ASSERT_LE(got.size(), c.capacity);

    // Point j: frames j*k to j*k+k-1 (the last point fewer).
    const uint64_t k = everyKth(c.count, c.capacity);
    // Fatal, because the loop below works out frame ranges from j and k and would run past the
    // frames if there were more points than expected. For 1025 frames in 2 points k is 1024, and
    // the second point holds frame 1024 alone.
    ASSERT_EQ((c.count + k - 1) / k, got.size());
    uint64_t frames_in_points = 0;
    for (size_t j = 0; j < got.size(); ++j)
    {
      SCOPED_TRACE("point " + std::to_string(j));
      double area_x = 0;
      uint32_t kept = 0;
      bool passed = true, out_of_view = false;
      const size_t end = std::min<size_t>(c.count, (j + 1) * k);
      for (size_t i = j * k; i < end; ++i)
      {
        // A merged point has the mean of area_x, the largest kept, passed only if all its frames
        // passed, and out_of_view if any frame was. One failure among hundreds of passing frames
        // therefore still shows.
        area_x += frames[i].area_x;
        kept = std::max(kept, frames[i].kept);
        passed = passed && frames[i].passed;
        out_of_view = out_of_view || frames[i].out_of_view;
      }
      EXPECT_EQ(end - j * k, got[j].frames);
      // Compared within a few float steps, since the mean may be rounded differently when it is
      // built up by merging.
      EXPECT_FLOAT_EQ(static_cast<float>(area_x / (end - j * k)), got[j].area_x);
      EXPECT_EQ(kept, got[j].kept);
      EXPECT_EQ(passed, got[j].passed);
      EXPECT_EQ(out_of_view, got[j].out_of_view);
      frames_in_points += got[j].frames;
    }
    EXPECT_EQ(c.count, frames_in_points);

    // The point holding a listed frame, found by counting frames.
    auto pointOf = [&](size_t frame)
    {
      // Walks the points by their own frame counts instead of k, so a wrong count in an earlier
      // point shows up here as well. first is the index of the first frame in the current point.
      uint64_t first = 0;
      for (const ChartFrame& p : got)
      {
        if (frame < first + p.frames)
          return p;
        first += p.frames;
      }
      ADD_FAILURE() << "no point holds frame " << frame;
      return ChartFrame{};
    };
    for (size_t f : c.failing)
      EXPECT_FALSE(pointOf(f).passed) << "frame " << f;
    for (size_t f : c.out_of_view)
      EXPECT_TRUE(pointOf(f).out_of_view) << "frame " << f;

    // Up to and including the capacity nothing may be merged, so every field has to come back
    // exactly, area_x too.
    if (c.count <= c.capacity)
      for (size_t i = 0; i < c.count; ++i)
      {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(frames[i].area_x, got[i].area_x);
        EXPECT_EQ(frames[i].kept, got[i].kept);
        EXPECT_EQ(frames[i].passed, got[i].passed);
        EXPECT_EQ(frames[i].out_of_view, got[i].out_of_view);
        EXPECT_EQ(1u, got[i].frames);
      }
  }
}

TEST(BoundedSeries, AtLeastTwoPoints)
{
  // One is the largest capacity refused; the tests above use 2 as the smallest that works.
  EXPECT_THROW(EvenSample<int>(1), std::invalid_argument);
  EXPECT_THROW(FrameStrip(1), std::invalid_argument);
  EXPECT_THROW(FrameStrip(0), std::invalid_argument);
}
