// The board's feed: subscriptions on a thread of its own.
#include "radar_board/board_feed.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <ros/callback_queue.h>
#include <radar_names/topics.h>
#include <ros/ros.h>

namespace radar_board
{
namespace
{
// How often the feed's thread asks whether the master answers (s).
const double kMasterCheckS = 1.0;
// How long the destructor waits for the feed's thread to end (s); a thread
// held up longer (in roscpp, waiting for a master) ends on its own later.
const double kStopWaitS = 0.2;

double threadCpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double wallNow() { return ros::WallTime::now().toSec(); }
}  // namespace

struct BoardFeed::Shared
{
  Shared(const std::vector<int>& radars, const ViewModel& view, bool view_from_parameters)
    : board(radars, view), view_from_parameters(view_from_parameters)
  {
  }

  mutable std::mutex lock;  // guards board, status, view_error, master, longest_hold_s
  Board board;
  const bool view_from_parameters;
  std::string status = "connecting to the ROS master";
  std::string view_error;  // why the view's files did not read
  bool master = false;
  double longest_hold_s = 0;

  std::atomic<bool> running{true};
  std::mutex stop_lock;  // guards stop_wake and done
  std::condition_variable stop_wake;
  bool done = false;

  // Runs `change` on the board under the lock and records how long it held it.
  template <typename F>
  void update(F change)
  {
    std::lock_guard<std::mutex> hold(lock);
    const double from = threadCpuSeconds();
    change(board);
    longest_hold_s = std::max(longest_hold_s, threadCpuSeconds() - from);
  }

  void setStatus(bool answers)
  {
    std::lock_guard<std::mutex> hold(lock);
    master = answers;
    status = answers ? view_error : "no ROS master at " + ros::master::getURI();
  }

  // Sleeps `seconds` unless the feed is stopped first.
  void pause(double seconds)
  {
    std::unique_lock<std::mutex> hold(stop_lock);
    stop_wake.wait_for(hold, std::chrono::duration<double>(seconds), [this] { return !running; });
  }

  // The view from the node's private parameters ~sensors_file and
  // ~calib_file_path, once a master answers.
  void readView()
  {
    std::string sensors_file, calib_file;
    ros::param::get("~sensors_file", sensors_file);
    ros::param::get("~calib_file_path", calib_file);
    ViewModel view;
    const std::string error = loadViewModel(sensors_file, calib_file, board.radars(), view);
    std::lock_guard<std::mutex> hold(lock);
    view_error = error;
    status = error;
    if (error.empty())
      board.setView(view);
  }

  void run(std::shared_ptr<Shared> self)
  {
    ros::CallbackQueue queue;
    std::vector<ros::Subscriber> subscribers;
    double next_check = 0;
    while (running && !ros::isShuttingDown())
    {
      if (wallNow() >= next_check)
      {
        next_check = wallNow() + kMasterCheckS;
        const bool answers = ros::master::check();
        setStatus(answers);
        if (answers && subscribers.empty())
        {
          if (view_from_parameters)
            readView();
          ros::NodeHandle nh;
          nh.setCallbackQueue(&queue);
          // The callbacks run on this thread only (the queue is served here).
          Shared* s = self.get();
          for (int n : board.radars())
          {
            const std::string number = std::to_string(n);
            // The radar is the topic's, whatever a verdict names.
            subscribers.push_back(nh.subscribe<radar_check_msgs::Verdict>(
                "/" + radar_names::verdictTopic(number), 100,
                [s, n](const radar_check_msgs::Verdict::ConstPtr& m)
                { s->update([&](Board& b) { b.addVerdict(n, *m, wallNow()); }); }));
            subscribers.push_back(nh.subscribe<visualization_msgs::Marker>(
                "/" + radar_names::checkAreaTopic(number), 10,
                [s, n](const visualization_msgs::Marker::ConstPtr& m)
                { s->update([&](Board& b) { b.addCheckArea(n, *m, wallNow()); }); }));
            subscribers.push_back(nh.subscribe<radar_check_msgs::Mounting>(
                "/" + radar_names::mountingTopic(number), 10,
                [s](const radar_check_msgs::Mounting::ConstPtr& m)
                { s->update([&](Board& b) { b.addMounting(*m, wallNow()); }); }));
          }
          subscribers.push_back(nh.subscribe<diagnostic_msgs::DiagnosticArray>(
              "/diagnostics", 100,
              [s](const diagnostic_msgs::DiagnosticArray::ConstPtr& m)
              { s->update([&](Board& b) { b.addDiagnostics(*m, wallNow()); }); }));
        }
      }
      if (subscribers.empty())
        pause(std::max(0.0, next_check - wallNow()));
      else
        queue.callAvailable(ros::WallDuration(0.05));
    }
    subscribers.clear();
    queue.clear();
    std::lock_guard<std::mutex> hold(stop_lock);
    done = true;
    stop_wake.notify_all();
  }
};

BoardFeed::BoardFeed(const std::vector<int>& radars, const ViewModel& view, bool view_from_parameters)
  : shared_(std::make_shared<Shared>(radars, view, view_from_parameters))
{
  if (!ros::isInitialized())
  {
    shared_->status = "ROS is not initialised in this program";
    shared_->done = true;
    return;
  }
  std::shared_ptr<Shared> shared = shared_;
  thread_ = std::thread([shared] { shared->run(shared); });
}

BoardFeed::~BoardFeed()
{
  std::unique_lock<std::mutex> hold(shared_->stop_lock);
  shared_->running = false;
  shared_->stop_wake.notify_all();
  const bool ended =
      shared_->stop_wake.wait_for(hold, std::chrono::duration<double>(kStopWaitS), [this] { return shared_->done; });
  hold.unlock();
  if (!thread_.joinable())
    return;
  if (ended)
    thread_.join();
  else
    thread_.detach();  // it still holds what it shares with the feed
}

BoardFeed::Snapshot BoardFeed::snapshot() const
{
  const double now = wallNow();
  Snapshot s;
  std::lock_guard<std::mutex> hold(shared_->lock);
  s.rows = shared_->board.rows(now);
  s.status = shared_->status;
  s.master = shared_->master;
  return s;
}

double BoardFeed::longestHoldS() const
{
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->longest_hold_s;
}
}  // namespace radar_board
