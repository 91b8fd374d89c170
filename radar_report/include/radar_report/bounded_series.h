// What a report keeps of a drive's series in bounded memory, whatever the
// drive's length: the spread of a drive's values (Spread, spreadOf, and
// SpilledValues, which holds the values beyond a first buffer in a temporary
// file), an even sample of points for a chart (EvenSample), and a chart's
// frames of a radar's verdicts merged into runs (ChartFrame, FrameStrip).
#ifndef RADAR_REPORT_BOUNDED_SERIES_H
#define RADAR_REPORT_BOUNDED_SERIES_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace radar_report
{
// Middle value (the mean of the two middle ones for an even count) and the
// value of largest magnitude, sign kept; both 0 for no values.
struct Spread
{
  size_t count = 0;
  double median = 0;
  double largest = 0;
};
Spread spreadOf(std::vector<double> values);

// Values of a drive of any length for their spread: the first
// kBufferedValues held in memory, the rest appended to a temporary file in
// TMPDIR (/tmp when unset), unlinked as soon as it is made, so that it is gone
// with the object (or the process) and memory stays bounded: at most
// kBufferedValues + 4096 values (544 KiB), and 576 KiB more during spread().
//
// spread() gives what spreadOf over every value added gives: count and
// largest bit for bit (largest is tracked as values are added, the first of
// the largest magnitude kept), the median equal (==) to spreadOf's. Up to
// kBufferedValues values it is spreadOf itself. Beyond, the middle value(s)
// are selected exactly by four radix passes over the file (16 bits of an
// order-preserving 64-bit key of the double a pass), plus one pass for the
// largest value below the middle one for an even count when it differs, and
// combined with spreadOf's arithmetic. The key orders -0.0 before +0.0, which
// spreadOf's comparison takes as equal: a zero median may then differ from
// spreadOf's in its sign alone. NaN (never added by callers) is ordered
// beyond the infinities by its sign bit, and never taken as the largest.
class SpilledValues
{
public:
  static const size_t kBufferedValues;  // 65536 values (512 KiB)

  SpilledValues();
  ~SpilledValues();
  // The moved-from object is left empty.
  SpilledValues(SpilledValues&& other) noexcept;
  SpilledValues& operator=(SpilledValues&& other) noexcept;
  SpilledValues(const SpilledValues&) = delete;
  SpilledValues& operator=(const SpilledValues&) = delete;

  // Throws std::runtime_error with the reason when the temporary file cannot
  // be made or written.
  void add(double value);
  size_t size() const;
  // Throws std::runtime_error with the reason when the file cannot be read.
  Spread spread() const;

private:
  // Calls visit(block, count) for every value added, in blocks, in adding
  // order.
  template <typename Visit>
  void forEachBlock(Visit visit) const;
  void flushPending();
  void release() noexcept;

  std::vector<double> buffered_;
  std::vector<double> pending_;  // values beyond the buffer not yet written
  int file_ = -1;                // the temporary file's descriptor, -1 until the buffer is full
  uint64_t written_ = 0;         // values in the file
  double largest_ = 0;
};

// An even spread of at most `capacity` of the points added (capacity >= 2,
// else std::invalid_argument): every k-th point, k a power of two, starting
// with the first; k doubles whenever the next point kept would overstep the
// capacity (every second point kept is let go then). Until the capacity is
// reached every point is kept. No allocation of its own after construction;
// add() is O(1) amortised.
template <typename P>
class EvenSample
{
public:
  explicit EvenSample(size_t capacity) : capacity_(capacity)
  {
    if (capacity < 2)
      throw std::invalid_argument("an even sample keeps at least 2 points");
    kept_.reserve(capacity);
  }

  void add(const P& point)
  {
    if (added_ % step_ == 0 && kept_.size() == capacity_)
    {
      for (size_t i = 1; 2 * i < kept_.size(); ++i)
        kept_[i] = kept_[2 * i];
      kept_.erase(kept_.begin() + (kept_.size() + 1) / 2, kept_.end());
      step_ *= 2;
    }
    if (added_ % step_ == 0)
    {
      kept_.push_back(point);
      last_.reset();
    }
    else
      last_ = point;
    ++added_;
  }

  // The points kept in adding order, followed by the last point added when
  // it is not among them (at most capacity() + 1 points).
  std::vector<P> points() const
  {
    std::vector<P> out;
    out.reserve(kept_.size() + 1);
    out.insert(out.end(), kept_.begin(), kept_.end());
    if (last_)
      out.push_back(*last_);
    return out;
  }
  uint64_t added() const { return added_; }
  size_t capacity() const { return capacity_; }

private:
  size_t capacity_;
  std::vector<P> kept_;
  std::optional<P> last_;  // the last point added when it is not kept
  uint64_t added_ = 0;
  uint64_t step_ = 1;  // k
};

// One point of a chart of a radar's verdicts: one frame, or a run of
// consecutive frames merged.
struct ChartFrame
{
  float area_x = 0;          // m; merged: the mean of its frames'
  uint32_t kept = 0;         // targets kept; merged: the largest of its frames'
  bool passed = false;       // merged: every frame of it passed
  bool out_of_view = false;  // merged: any frame of it out of view
  uint32_t frames = 1;       // frames merged into it
};

// A chart's frames of a radar's verdicts (a pass of the object, or a whole
// drive) in at most `capacity` points (capacity >= 2, else
// std::invalid_argument): until it is reached one point a frame; beyond it,
// runs of k consecutive frames merged into one point, k a power of two that
// doubles whenever the next point would overstep the capacity (adjacent
// points merged pairwise then), so that a failing or out-of-view frame never
// disappears from the chart. Point j holds frames j*k to j*k+k-1; the last
// point is the open run of the frames since, fewer than k, kept up to date as
// frames are added. A point's area_x is its frames' area_x summed as double
// (the sums of merged points added) divided by its frame count, stored as
// float. Its points grow as they come (a short pass takes little), never
// beyond the capacity; add() is O(1) amortised.
class FrameStrip
{
public:
  explicit FrameStrip(size_t capacity);
  // Counted as one frame whatever frame.frames says.
  void add(const ChartFrame& frame);
  // In adding order, the open run last.
  const std::vector<ChartFrame>& points() const { return points_; }
  uint64_t frames() const { return frames_; }

private:
  size_t capacity_;
  std::vector<ChartFrame> points_;
  std::vector<double> area_x_sums_;  // m, one per point
  uint64_t frames_ = 0;
  uint32_t run_ = 1;  // k, frames a point holds
};
}  // namespace radar_report

#endif  // RADAR_REPORT_BOUNDED_SERIES_H
