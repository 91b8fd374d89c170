// What a gate must decide about the standing object in a simulated drive,
// derived from the simulator's truth: per frame whether the gate keeps the
// object's target, and the verdicts of its window, with the frames that the
// noise (or a frame the synchroniser leaves out) may decide either way.
#ifndef RADAR_TEST_TOOLS_DRIVE_EXPECTATION_H
#define RADAR_TEST_TOOLS_DRIVE_EXPECTATION_H

#include <vector>

#include <radar_check_msgs/SimTruth.h>

namespace radar_test_tools
{
// A rectangle check area around the object, the speed band and the window,
// in the gate's parameter names (metres).
struct GateSite
{
  double dis_x_far = 2, dis_x_close = 2, dis_y_left = 1.5, dis_y_right = 1.5;
  double tolerantV = 0.3;
  int check_frame_count = 3, check_frame_number = 5;
  // Where the check area's centre lies relative to the object in the vehicle
  // frame (m): (0, 0) is the surveyed object itself.
  double shift_x = 0, shift_y = 0;
};

enum class Expected
{
  kNo,
  kYes,
  kEither,
};

// The noise of the simulated targets (sigma, m and m/s): a decision closer
// than four sigma to an edge is kEither.
struct Noise
{
  double position = 0.05;
  double velocity = 0.05;
};

// Whether the gate keeps the object's target in the frame of `truth` when
// the vehicle drives at `speed` (m/s) and the gate's calibration turns this
// radar `yaw_error` (radians) further than it is mounted, about the
// mounting point (mount_x, mount_y).
Expected expectKept(const radar_check_msgs::SimTruth& truth, double speed, const GateSite& site, const Noise& noise,
                    double yaw_error = 0, double mount_x = 0, double mount_y = 0);

// The verdict after each frame of `kept` (kYes pass, kNo fail): kEither when
// the frames of the window that are kEither decide it.
std::vector<Expected> expectVerdicts(const std::vector<Expected>& kept, const GateSite& site);

// Every frame within `slack` frames of a change between kYes and kNo becomes
// kEither.
std::vector<Expected> withSlack(const std::vector<Expected>& verdicts, int slack);
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_DRIVE_EXPECTATION_H
