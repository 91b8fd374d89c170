// The pairing's warnings, thinned, in the log.
#include "area_gate/pairing_log.h"

#include <memory>
#include <string>

#include <ros/console.h>

// Makes a handler that logs a pairing event when PairingWarnings returns text for it. Copies of
// the handler share one warning state, and `clock` selects wall time or the event's receipt time
// for it.
FramePairing::EventHandler pairingLog(const PairingLimits& limits, WarningClock clock)
{
  const std::shared_ptr<PairingWarnings> warnings = std::make_shared<PairingWarnings>(limits);
  return [warnings, clock](const PairingEvent& event)
  {
    const double now_s = clock == WarningClock::kWall ? ros::WallTime::now().toSec() : event.receipt.toSec();
    const std::string warning = warnings->warning(event, now_s);
    if (!warning.empty())
      ROS_WARN_STREAM(warning);
  };
}
