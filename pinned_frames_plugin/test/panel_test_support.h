// Helpers shared by the panel's tests: typing a whole row, reading what the
// panel sent to tf, and bounding operations that must not hang.
#ifndef PINNED_FRAMES_PLUGIN_TEST_PANEL_TEST_SUPPORT_H
#define PINNED_FRAMES_PLUGIN_TEST_PANEL_TEST_SUPPORT_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QMutex>
#include <QString>

#include <geometry_msgs/TransformStamped.h>
#include <tf2_msgs/TFMessage.h>

#include "pinned_frames_plugin/broadcast_tf_thread.h"
#include "pinned_frames_plugin/tf_setting_widget.h"
#include "radar_test_tools/collector.h"
#include "radar_test_tools/wait_until.h"

namespace pinned_frames_test
{
// The eight field texts of a row, in the order of the values list.
struct RowText
{
  QString child, parent, x, y, z, yaw, pitch, roll;
};

// Types `text` into the row's fields: the numbers first, then the parent
// and last the child name, so the row becomes complete only once it holds
// all its numbers.
void typeRow(pinned_frames_plugin::TFSettingWidget* row, const RowText& text);

using TfCollector = radar_test_tools::Collector<tf2_msgs::TFMessage>;
using radar_test_tools::waitUntil;

// Every transform received so far whose child frame is `child`.
std::vector<geometry_msgs::TransformStamped> sentFor(const TfCollector& tf, const std::string& child);

// Whether the worker's broadcast loop has returned within `timeout_s`: a
// call queued to the worker runs only once its thread's event loop runs,
// which is after broadcastTF() has returned.
bool loopReturned(pinned_frames_plugin::BroadcastTFThread* worker, double timeout_s);

// Ends the test program with a failure when it is still alive `seconds`
// after construction and not yet destroyed: for steps that would hang.
class Watchdog
{
public:
  Watchdog(double seconds, const std::string& what);
  ~Watchdog();

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// Holds `lock` on a second thread, runs `change` on this thread while the
// lock is held there, and returns what `observe` saw on the second thread
// just before it released the lock. If `change` takes the lock, `observe`
// sees the state from before the change.
template <typename T>
T observedWhileLocked(QMutex& lock, const std::function<T()>& observe, const std::function<void()>& change)
{
  std::mutex m;
  std::condition_variable cv;
  bool locked = false;
  T seen{};
  std::thread holder(
      [&]
      {
        lock.lock();
        {
          std::lock_guard<std::mutex> g(m);
          locked = true;
        }
        cv.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        seen = observe();
        lock.unlock();
      });
  {
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return locked; });
  }
  change();
  holder.join();
  return seen;
}
}  // namespace pinned_frames_test

#endif  // PINNED_FRAMES_PLUGIN_TEST_PANEL_TEST_SUPPORT_H
