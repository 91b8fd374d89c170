// The pass of the object, frame by frame (radar_summary/passes.h).
#include "radar_summary/passes.h"

#include <algorithm>
#include <cmath>

namespace radar_summary
{
PassTracker::Step PassTracker::add(double time_s, double distance_m)
{
  // The absolute difference makes a jump back in time a gap too.
  const bool gap = has_frame_ && std::fabs(time_s - last_s_) > kPassGapS;
  has_frame_ = true;
  last_s_ = time_s;
  // Written as a negation so that a NaN distance also lands outside.
  if (!(distance_m <= pass_distance_m))
  {
    in_pass_ = false;
    return Step::kOutside;
  }
  // With the closest frame at 3 m and a peak of 80 m since, a new pass begins once the distance
  // drops below 80 m less the hysteresis; smaller dips stay in the pass.
  const bool new_approach =
      in_pass_ && distance_m >= closest_m_ && distance_m < farthest_since_closest_m_ - kPassHysteresisM;
  if (!in_pass_ || gap || new_approach)
  {
    in_pass_ = true;
    closest_m_ = farthest_since_closest_m_ = distance_m;
    return Step::kBegins;
  }
  if (distance_m < closest_m_)
    closest_m_ = farthest_since_closest_m_ = distance_m;
  else
    farthest_since_closest_m_ = std::max(farthest_since_closest_m_, distance_m);
  return Step::kHolds;
}
}  // namespace radar_summary
