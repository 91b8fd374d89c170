// The gate's two input subscriptions (a radar's frames and the vehicle
// state), delivering into the gate's pairing: one wiring for the node and
// for programs that measure the pairing alone.
#ifndef AREA_GATE_GATE_INPUTS_H
#define AREA_GATE_GATE_INPUTS_H

#include <string>

#include <message_filters/subscriber.h>
#include <ros/ros.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

#include "area_gate/frame_pairing.h"

struct GateInputs
{
  // Subscription queues, in messages: 100 each (8 MB of 1,000-target
  // frames). At benchmark rates of thousands of frames a second the chassis
  // queue is the first to overflow (doc/development.md); at a vehicle's
  // rates it holds seconds of samples.
  static constexpr uint32_t kRadarQueue = 100;
  static constexpr uint32_t kChassisQueue = 100;

  // Subscribes through `nh` to `radar_topic` and to the chassis topic, with
  // TCP_NODELAY (a frame goes out at once rather than waiting to fill a
  // packet), and hands every message to `pairing`, which must outlive this
  // object.
  GateInputs(ros::NodeHandle& nh, const std::string& radar_topic, FramePairing& pairing);

  message_filters::Subscriber<radar_msgs::RadarTarget> radar_sub;
  message_filters::Subscriber<radar_msgs::ChassisMsg> chassis_sub;
};

#endif  // AREA_GATE_GATE_INPUTS_H
