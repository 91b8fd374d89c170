// The gate's input subscriptions.
#include "area_gate/gate_inputs.h"

#include <radar_names/topics.h>

// Subscribes to the radar and chassis topics, each with its own queue and with TCP no-delay, and
// hands the messages to the pairing, which is held by address and must outlive the subscribers.
constexpr uint32_t GateInputs::kRadarQueue;
constexpr uint32_t GateInputs::kChassisQueue;

GateInputs::GateInputs(ros::NodeHandle& nh, const std::string& radar_topic, FramePairing& pairing)
  : radar_sub(nh, radar_topic, kRadarQueue, ros::TransportHints().tcpNoDelay()),
    chassis_sub(nh, radar_names::kChassisTopic, kChassisQueue, ros::TransportHints().tcpNoDelay())
{
  radar_sub.registerCallback(&FramePairing::addRadar, &pairing);
  chassis_sub.registerCallback(&FramePairing::addChassis, &pairing);
}
