// The one way drive_report runs work side by side: reading a bag beside its
// radars' judging, the radars' mounting estimates, the report's files and
// charts, and the bags of a run (each watched from a thread while its worker
// process works).
#ifndef RADAR_REPORT_ON_THREADS_H
#define RADAR_REPORT_ON_THREADS_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace radar_report
{
// Calls `work(i)` once for every i below `count`, on at most `threads`
// threads (at least one), taking the i in increasing order; returns once
// every call has returned.
template <typename Work>
void onThreads(size_t count, size_t threads, const Work& work)
{
  std::atomic<size_t> next{0};
  const auto take = [&]
  {
    for (size_t i; (i = next++) < count;)
      work(i);
  };
  std::vector<std::thread> pool;
  threads = std::max<size_t>(1, std::min(threads, count));
  pool.reserve(threads);
  for (size_t t = 0; t < threads; ++t)
    pool.emplace_back(take);
  for (std::thread& t : pool)
    t.join();
}

// Calls `work(i)` for every i below `count`, each on a thread of its own.
template <typename Work>
void onThreads(size_t count, const Work& work)
{
  onThreads(count, count, work);
}
}  // namespace radar_report

#endif  // RADAR_REPORT_ON_THREADS_H
