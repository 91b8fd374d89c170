// The feed the board's tests show: per radar the messages of one state, so
// that one board holds every state at once.
//   0 PASS     verdicts passing 40 m ahead; diagnostics with 7 frames lost; a mounting
//   1 FAIL     verdicts failing with a full window; diagnostics without "frames lost"
//   2 WAIT     verdicts failing with 1 of the 3 frames needed in the window
//   3 NO DATA  nothing
//   4 STALE    one verdict (latched), then nothing
//   5 SETUP    diagnostics with set-up problems, verdicts passing
#ifndef RADAR_BOARD_TEST_FEED_PUBLISHER_H
#define RADAR_BOARD_TEST_FEED_PUBLISHER_H

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <ros/ros.h>

namespace board_test
{
extern const char* const kExpectedStates[6];
extern const char kSetupProblems[];

class FeedPublisher
{
public:
  // Publishes at 10 Hz from a thread of its own until destroyed.
  explicit FeedPublisher(ros::NodeHandle nh);
  ~FeedPublisher();

private:
  std::vector<ros::Publisher> verdicts_;
  ros::Publisher diagnostics_, mounting_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};
}  // namespace board_test

#endif  // RADAR_BOARD_TEST_FEED_PUBLISHER_H
