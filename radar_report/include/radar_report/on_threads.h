// Independent pieces of a report's work run side by side.
#ifndef RADAR_REPORT_ON_THREADS_H
#define RADAR_REPORT_ON_THREADS_H

#include <cstddef>
#include <thread>
#include <vector>

namespace radar_report
{
// Calls `work(i)` for every i below `count`, each on a thread of its own;
// returns once every call has returned.
template <typename Work>
void onThreads(size_t count, const Work& work)
{
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (size_t i = 0; i < count; ++i)
    threads.emplace_back([&work, i] { work(i); });
  for (std::thread& t : threads)
    t.join();
}
}  // namespace radar_report

#endif  // RADAR_REPORT_ON_THREADS_H
