// Subscribes to a topic and keeps every message that arrives, for tests that
// check what a node published.
#ifndef RADAR_TEST_TOOLS_COLLECTOR_H
#define RADAR_TEST_TOOLS_COLLECTOR_H

#include <mutex>
#include <string>
#include <vector>

#include <ros/ros.h>

#include "radar_test_tools/wait_until.h"

namespace radar_test_tools
{
template <typename M>
class Collector
{
public:
  // The callbacks need a spinner: the harness main runs an AsyncSpinner.
  Collector(ros::NodeHandle nh, const std::string& topic, uint32_t queue = 100)
  {
    sub = nh.subscribe(topic, queue, &Collector::onMessage, this);
  }

  // Waits until at least `n` messages have arrived.
  bool waitFor(size_t n, double timeout_s) const
  {
    return waitUntil([&] { return size() >= n; }, timeout_s);
  }

  bool waitForPublisher(double timeout_s) const
  {
    return waitUntil([&] { return sub.getNumPublishers() > 0; }, timeout_s);
  }

  size_t size() const
  {
    std::lock_guard<std::mutex> lock(mutex);
    return messages.size();
  }

  std::vector<M> snapshot() const
  {
    std::lock_guard<std::mutex> lock(mutex);
    return messages;
  }

  void clear()
  {
    std::lock_guard<std::mutex> lock(mutex);
    messages.clear();
  }

  ros::Subscriber sub;

private:
  void onMessage(const M& m)
  {
    std::lock_guard<std::mutex> lock(mutex);
    messages.push_back(m);
  }

  mutable std::mutex mutex;
  std::vector<M> messages;
};
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_COLLECTOR_H
