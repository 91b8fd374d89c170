// What a pass of the object is: one approach to the surveyed object and the
// drive away from it. The one rule the drive summary (and so drive_report's
// summary, passes and pages) and the board follow. No ROS: frames come as a
// time (s) and a distance (m).
#ifndef RADAR_SUMMARY_PASSES_H
#define RADAR_SUMMARY_PASSES_H

namespace radar_summary
{
// How near (m) the object comes for a pass, unless a program is told another.
constexpr double kPassDistanceM = 100.0;
// How much (m) the distance must shrink below its largest since the closest
// approach for a new approach to begin: more than twice the noise of the
// distance, so that noise never splits a pass.
constexpr double kPassHysteresisM = 5.0;
// A stream that falls silent for longer than this (s), or steps back in time
// by more, ends the pass: what follows is another drive.
constexpr double kPassGapS = 3.0;

// Follows one radar's frames through the passes of the object. A pass
// begins with the first frame within the pass distance, ahead, beside or
// behind the vehicle; it holds the frames while the object is beside and
// behind the vehicle; it ends
//  - before a frame farther than the pass distance (that frame is in no pass),
//  - before a frame whose distance has shrunk by more than kPassHysteresisM
//    below the largest distance since the pass's closest approach (a new
//    approach: the next lap of a loop, a turn-around, the next drive of a
//    recording), which begins the next pass,
//  - before a frame more than kPassGapS from the one before, which begins
//    the next pass when it is within the pass distance.
class PassTracker
{
public:
  explicit PassTracker(double pass_distance_m = kPassDistanceM) : pass_distance_m(pass_distance_m) {}

  enum class Step
  {
    kOutside,  // the frame is in no pass
    kBegins,   // the frame begins a pass
    kHolds,    // the frame belongs to the pass that holds the frame before
  };
  // Enters the next frame: its time (s) and the horizontal distance (m) from
  // the vehicle to the object (the check area's centre); NaN is in no pass.
  Step add(double time_s, double distance_m);

  bool inPass() const { return in_pass_; }
  // The smallest distance (m) of the pass so far; meaningful while inPass().
  double closest() const { return closest_m_; }

  double pass_distance_m;

private:
  bool in_pass_ = false;
  bool has_frame_ = false;
  double last_s_ = 0;
  double closest_m_ = 0;
  double farthest_since_closest_m_ = 0;
};
}  // namespace radar_summary

#endif  // RADAR_SUMMARY_PASSES_H
