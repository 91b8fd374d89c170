// A drive's series in bounded memory: the spread of its values (in memory,
// or with a temporary file beyond the first ones), and a chart's frames of a
// radar's verdicts merged into runs.
#include "radar_report/bounded_series.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace radar_report
{
namespace
{
// Values beyond the buffer gathered before they are written to the file.
const size_t kPendingValues = 4096;
// Values read from the file at a time.
const size_t kReadValues = 8192;
// Bits of the key a radix pass selects on, and the passes of a 64-bit key.
const int kPassBits = 16;
const int kPasses = 64 / kPassBits;
const uint64_t kSignBit = uint64_t{1} << 63;

// A key whose unsigned order is the order of the doubles, -0.0 before +0.0,
// NaN with the sign bit below -infinity, NaN without it above +infinity.
uint64_t orderKey(double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & kSignBit) ? ~bits : bits | kSignBit;
}

double fromOrderKey(uint64_t key)
{
  const uint64_t bits = (key & kSignBit) ? key & ~kSignBit : ~key;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Folds `from` (a frame, or a point of merged frames, whose area_x summed
// is from_sum, m) into `into` (whose sum is into_sum).
void mergeInto(ChartFrame& into, double& into_sum, const ChartFrame& from, double from_sum)
{
  into.frames += from.frames;
  into_sum += from_sum;
  into.area_x = static_cast<float>(into_sum / into.frames);
  into.kept = std::max(into.kept, from.kept);
  into.passed = into.passed && from.passed;
  into.out_of_view = into.out_of_view || from.out_of_view;
}
}  // namespace

Spread spreadOf(std::vector<double> values)
{
  Spread s;
  s.count = values.size();
  if (values.empty())
    return s;
  for (double v : values)
    if (std::fabs(v) > std::fabs(s.largest))
      s.largest = v;
  const size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  s.median = values[mid];
  if (values.size() % 2 == 0)
    s.median = (s.median + *std::max_element(values.begin(), values.begin() + mid)) / 2;
  return s;
}

const size_t SpilledValues::kBufferedValues = 65536;

SpilledValues::SpilledValues() = default;

SpilledValues::~SpilledValues() { release(); }

SpilledValues::SpilledValues(SpilledValues&& other) noexcept
  : buffered_(std::move(other.buffered_)),
    pending_(std::move(other.pending_)),
    file_(other.file_),
    written_(other.written_),
    largest_(other.largest_)
{
  other.buffered_.clear();
  other.pending_.clear();
  other.file_ = -1;
  other.written_ = 0;
  other.largest_ = 0;
}

SpilledValues& SpilledValues::operator=(SpilledValues&& other) noexcept
{
  if (this == &other)
    return *this;
  release();
  buffered_ = std::move(other.buffered_);
  pending_ = std::move(other.pending_);
  file_ = other.file_;
  written_ = other.written_;
  largest_ = other.largest_;
  other.buffered_.clear();
  other.pending_.clear();
  other.file_ = -1;
  other.written_ = 0;
  other.largest_ = 0;
  return *this;
}

void SpilledValues::release() noexcept
{
  if (file_ >= 0)
    ::close(file_);
  file_ = -1;
}

void SpilledValues::add(double value)
{
  if (buffered_.size() < kBufferedValues)
    buffered_.push_back(value);
  else
  {
    if (file_ < 0)
    {
      const char* tmpdir = std::getenv("TMPDIR");
      const std::string dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
      std::string path = dir + "/radar_report_values_XXXXXX";
      const int file = ::mkostemp(&path[0], O_CLOEXEC);
      if (file < 0)
        throw std::runtime_error(failure("cannot make a temporary file for a drive's values in " + dir));
      if (::unlink(path.c_str()) != 0)
      {
        const std::string reason = failure("cannot unlink the temporary file " + path);
        ::close(file);
        throw std::runtime_error(reason);
      }
      file_ = file;
      pending_.reserve(kPendingValues);
    }
    if (pending_.size() == kPendingValues)
      flushPending();
    pending_.push_back(value);
  }
  if (std::fabs(value) > std::fabs(largest_))
    largest_ = value;
}

void SpilledValues::flushPending()
{
  const char* data = reinterpret_cast<const char*>(pending_.data());
  const size_t bytes = pending_.size() * sizeof(double);
  size_t done = 0;
  while (done < bytes)
  {
    // At the file's end whatever an earlier failed attempt left there.
    const ssize_t n = ::pwrite(file_, data + done, bytes - done, written_ * sizeof(double) + done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw std::runtime_error(failure("cannot write the temporary file of a drive's values"));
    done += n;
  }
  written_ += pending_.size();
  pending_.clear();
}

size_t SpilledValues::size() const { return buffered_.size() + written_ + pending_.size(); }

template <typename Visit>
void SpilledValues::forEachBlock(Visit visit) const
{
  visit(buffered_.data(), buffered_.size());
  std::vector<double> block(kReadValues);
  for (uint64_t first = 0; first < written_; first += kReadValues)
  {
    const size_t count = std::min<uint64_t>(kReadValues, written_ - first);
    char* data = reinterpret_cast<char*>(block.data());
    const size_t bytes = count * sizeof(double);
    size_t done = 0;
    while (done < bytes)
    {
      const ssize_t n = ::pread(file_, data + done, bytes - done, first * sizeof(double) + done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        throw std::runtime_error(failure("cannot read the temporary file of a drive's values"));
      if (n == 0)
        throw std::runtime_error("the temporary file of a drive's values ended early");
      done += n;
    }
    visit(block.data(), count);
  }
  visit(pending_.data(), pending_.size());
}

Spread SpilledValues::spread() const
{
  if (file_ < 0)
    return spreadOf(buffered_);
  Spread s;
  s.count = size();
  s.largest = largest_;

  // The key at rank `mid` in the keys' order, bits from the top, and how
  // many keys are below it.
  const uint64_t mid = s.count / 2;
  uint64_t key = 0;
  uint64_t below = 0;
  std::vector<uint64_t> counts(size_t{1} << kPassBits);
  for (int pass = 0; pass < kPasses; ++pass)
  {
    const int shift = 64 - kPassBits * (pass + 1);
    const int known = kPassBits * pass;  // top bits of the key known
    std::fill(counts.begin(), counts.end(), 0);
    forEachBlock(
        [&](const double* values, size_t n)
        {
          for (size_t i = 0; i < n; ++i)
          {
            const uint64_t k = orderKey(values[i]);
            if (known == 0 || k >> (64 - known) == key >> (64 - known))
              ++counts[(k >> shift) & (counts.size() - 1)];
          }
        });
    uint64_t rank = mid - below;  // among the keys with the known top bits
    size_t digit = 0;
    while (rank >= counts[digit])
    {
      rank -= counts[digit];
      below += counts[digit];
      ++digit;
    }
    key |= uint64_t{digit} << shift;
  }
  s.median = fromOrderKey(key);
  if (s.count % 2 == 0)
  {
    // Rank mid - 1 is the same key when it is there more than once, else the
    // largest key below it.
    uint64_t lower = key;
    if (below == mid)
    {
      lower = 0;
      forEachBlock(
          [&](const double* values, size_t n)
          {
            for (size_t i = 0; i < n; ++i)
            {
              const uint64_t k = orderKey(values[i]);
              if (k < key)
                lower = std::max(lower, k);
            }
          });
    }
    s.median = (s.median + fromOrderKey(lower)) / 2;
  }
  return s;
}

FrameStrip::FrameStrip(size_t capacity) : capacity_(capacity)
{
  if (capacity < 2)
    throw std::invalid_argument("a chart's frames need at least 2 points");
}

void FrameStrip::add(const ChartFrame& frame)
{
  ++frames_;
  ChartFrame one = frame;
  one.frames = 1;
  if (points_.size() == capacity_ && points_.back().frames == run_)
  {
    // Adjacent points merged pairwise; an odd last one stays open.
    const size_t merged = (points_.size() + 1) / 2;
    for (size_t i = 0; i < merged; ++i)
    {
      points_[i] = points_[2 * i];
      area_x_sums_[i] = area_x_sums_[2 * i];
      if (2 * i + 1 < points_.size())
        mergeInto(points_[i], area_x_sums_[i], points_[2 * i + 1], area_x_sums_[2 * i + 1]);
    }
    points_.erase(points_.begin() + merged, points_.end());
    area_x_sums_.erase(area_x_sums_.begin() + merged, area_x_sums_.end());
    run_ *= 2;
  }
  if (!points_.empty() && points_.back().frames < run_)
    mergeInto(points_.back(), area_x_sums_.back(), one, one.area_x);
  else
  {
    points_.push_back(one);
    area_x_sums_.push_back(one.area_x);
  }
}
}  // namespace radar_report
