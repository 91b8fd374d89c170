// Polling with a wall-clock time limit, for tests that wait for something
// another process or thread does.
#ifndef RADAR_TEST_TOOLS_WAIT_UNTIL_H
#define RADAR_TEST_TOOLS_WAIT_UNTIL_H

#include <chrono>
#include <functional>
#include <thread>

namespace radar_test_tools
{
// Polls `done` every `poll_s` seconds until it holds or `timeout_s` seconds of
// wall time have passed; returns whether it holds.
inline bool waitUntil(const std::function<bool()>& done, double timeout_s, double poll_s = 0.005)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (!done())
  {
    if (std::chrono::steady_clock::now() >= end)
      return done();
    std::this_thread::sleep_for(std::chrono::duration<double>(poll_s));
  }
  return true;
}
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_WAIT_UNTIL_H
