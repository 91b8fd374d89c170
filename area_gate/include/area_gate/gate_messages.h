// The gate core's views of the workspace's messages and its result as a
// Verdict message: the one place where radar and chassis messages meet
// gate_core.h. Holds no PCL and no roscpp, only the message headers.
#ifndef AREA_GATE_GATE_MESSAGES_H
#define AREA_GATE_GATE_MESSAGES_H

#include <cstddef>
#include <string>

#include <radar_check_msgs/Verdict.h>
#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

#include "area_gate/gate_core.h"

namespace area_gate
{
// Length of the shortest of the eight arrays the gate reads.
size_t shortestTargetArray(const radar_msgs::RadarTarget& radar);
// The view of `radar`, valid while `radar` is unchanged; throws
// std::out_of_range (as a checked read of the short array would) when an
// array the gate reads is shorter than target_count.
FrameView frameView(const radar_msgs::RadarTarget& radar);
ChassisView chassisView(const radar_msgs::ChassisMsg& chassis);
// The vehicle's ground speed of a chassis sample, m/s (groundSpeed of
// gate_core.h).
double groundSpeed(const radar_msgs::ChassisMsg& chassis);

// Fills `verdict` from `result`: the header the radar frame's stamp and
// `frame_id` (its seq stays 0: publishing numbers it), `radar_topic`, and
// the figures of the result. Reuses the strings' storage.
void fillVerdict(const FrameResult& result, const std::string& radar_topic, const std::string& frame_id,
                 radar_check_msgs::Verdict& verdict);
}  // namespace area_gate

#endif  // AREA_GATE_GATE_MESSAGES_H
