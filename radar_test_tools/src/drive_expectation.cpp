// Expected gate decisions from the simulator's truth about the object.
#include "radar_test_tools/drive_expectation.h"

#include <algorithm>
#include <cmath>

namespace radar_test_tools
{
namespace
{
const double kSigmas = 4;

// kYes when `value` lies inside [low, high] by more than `margin`, kNo when
// outside by more than `margin`, else kEither.
Expected within(double value, double low, double high, double margin)
{
  if (value > low + margin && value < high - margin)
    return Expected::kYes;
  if (value < low - margin || value > high + margin)
    return Expected::kNo;
  return Expected::kEither;
}

Expected both(Expected a, Expected b)
{
  if (a == Expected::kNo || b == Expected::kNo)
    return Expected::kNo;
  if (a == Expected::kEither || b == Expected::kEither)
    return Expected::kEither;
  return Expected::kYes;
}
}  // namespace

Expected expectKept(const radar_check_msgs::SimTruth& truth, double speed, const GateSite& site, const Noise& noise,
                    double yaw_error, double mount_x, double mount_y)
{
  if (!truth.reported)
    return Expected::kNo;
  // The check area around the object (as the gate finds it from the chassis
  // sample) and the speed a standing object at its centre shows.
  const double area_x = truth.vehicle_position.x + site.shift_x;
  const double area_y = truth.vehicle_position.y + site.shift_y;
  const double expected_v = std::fabs(area_x * speed / std::hypot(area_x, area_y));
  const double v = std::fabs(truth.range_rate);
  const Expected in_band =
      within(v, (1 - site.tolerantV) * expected_v, (1 + site.tolerantV) * expected_v, kSigmas * noise.velocity);
  // Where the gate puts the target: turned by the yaw error about the
  // mounting point.
  const double dx = truth.vehicle_position.x - mount_x, dy = truth.vehicle_position.y - mount_y;
  const double c = std::cos(yaw_error), s = std::sin(yaw_error);
  const double x = mount_x + c * dx - s * dy, y = mount_y + s * dx + c * dy;
  const double margin = kSigmas * noise.position;
  const Expected in_area = both(within(x, area_x - site.dis_x_close, area_x + site.dis_x_far, margin),
                                within(y, area_y - site.dis_y_right, area_y + site.dis_y_left, margin));
  return both(in_band, in_area);
}

std::vector<Expected> expectVerdicts(const std::vector<Expected>& kept, const GateSite& site)
{
  std::vector<Expected> verdicts;
  const int n = static_cast<int>(kept.size());
  for (int i = 0; i < n; ++i)
  {
    int yes = 0, either = 0;
    for (int j = std::max(0, i - site.check_frame_number + 1); j <= i; ++j)
    {
      yes += kept[j] == Expected::kYes;
      either += kept[j] == Expected::kEither;
    }
    verdicts.push_back(yes >= site.check_frame_count           ? Expected::kYes
                       : yes + either < site.check_frame_count ? Expected::kNo
                                                               : Expected::kEither);
  }
  return verdicts;
}

std::vector<Expected> withSlack(const std::vector<Expected>& verdicts, int slack)
{
  std::vector<Expected> widened = verdicts;
  const int n = static_cast<int>(verdicts.size());
  int last_sure = -1;
  for (int i = 0; i < n; ++i)
  {
    if (verdicts[i] == Expected::kEither)
      continue;
    if (last_sure >= 0 && verdicts[last_sure] != verdicts[i])
      for (int j = std::max(0, last_sure - slack); j <= std::min(n - 1, i + slack); ++j)
        widened[j] = Expected::kEither;
    last_sure = i;
  }
  return widened;
}
}  // namespace radar_test_tools
