// The pairing's events in the log: the one way the node, the live mounting
// monitor and drive_report turn what FramePairing reports into warnings.
#ifndef AREA_GATE_PAIRING_LOG_H
#define AREA_GATE_PAIRING_LOG_H

#include "area_gate/frame_pairing.h"

// The clock that thins the warnings.
enum class WarningClock
{
  kWall,     // wall time: a live program
  kReceipt,  // the events' receipt times: a recording, whatever the wall clock
};

// An event handler for FramePairing that logs each event's warning with
// ROS_WARN, at most one per cause and stream within limits.warn_interval_s
// on `clock` (PairingWarnings).
FramePairing::EventHandler pairingLog(const PairingLimits& limits, WarningClock clock = WarningClock::kWall);

#endif  // AREA_GATE_PAIRING_LOG_H
