// The board's messages from ROS: subscribes to verdict_<n>, check_area_<n>,
// mounting_<n> and /diagnostics on a thread of its own with a callback queue of its own, and
// feeds a Board. Nothing here waits for the caller's thread or makes it
// wait: the subscriptions are made only once a master answers, on the feed's
// thread (roscpp's subscribe waits for the master), the caller only copies
// the rows under a lock held for a few microseconds, and the destructor
// returns at once even when the feed's thread is held up in roscpp.
#ifndef RADAR_BOARD_BOARD_FEED_H
#define RADAR_BOARD_BOARD_FEED_H

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "radar_board/board_rows.h"

namespace radar_board
{
class BoardFeed
{
public:
  // Needs ros::init to have run (the status says so otherwise). Topics are
  // resolved in the global namespace: /verdict_<n>, /check_area_<n>,
  // /mounting_<n>. `view`: the radars' fields of view and mountings; with
  // `view_from_parameters`, read instead from the node's private parameters
  // ~sensors_file and ~calib_file_path (loadViewModel) once a master
  // answers, a file that does not read being the feed's status.
  explicit BoardFeed(const std::vector<int>& radars, const ViewModel& view = ViewModel(),
                     bool view_from_parameters = false);
  ~BoardFeed();
  BoardFeed(const BoardFeed&) = delete;
  BoardFeed& operator=(const BoardFeed&) = delete;

  struct Snapshot
  {
    std::vector<Row> rows;
    // Empty while the master answers; else what is wrong, e.g.
    // "no ROS master at http://127.0.0.1:11311", "~sensors_file: ...".
    std::string status;
    bool master = false;
  };
  // The rows now (wall time) and the feed's status.
  Snapshot snapshot() const;

  // The longest time (s of that thread's CPU time) a callback held the lock
  // that snapshot() takes: what a caller of snapshot() may have to wait for.
  double longestHoldS() const;

  struct Shared;  // what the feed's thread and the feed share

private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;  // joined when it ended in time, else detached
};
}  // namespace radar_board

#endif  // RADAR_BOARD_BOARD_FEED_H
