// Reads a recorded drive for the judging (judging.h): every radar topic of
// a bag paired with the chassis topic, its messages fed in recorded order,
// without a master.
#ifndef RADAR_REPORT_BAG_REPORT_H
#define RADAR_REPORT_BAG_REPORT_H

#include <functional>
#include <string>
#include <vector>

#include <rosbag/bag.h>

#include "radar_report/judging.h"

namespace radar_report
{
// Called after every radar frame read: frames read so far, frames in all.
using ProgressFn = std::function<void(size_t done, size_t total)>;
// Gives the sink of a radar's verdicts (`run` names the radar), once per
// radar before its first verdict.
using SinkFn = std::function<VerdictSink(const RadarRun& run)>;

// Processes the bag at `path` for `radars` (empty: every topic of the bag
// named "Radar_point_<n>", with or without a leading "/", with n a radar
// number the gate accepts), pairing with "/Chassis_RTK" (or "Chassis_RTK"). Returns an empty string on success, else the reason the bag cannot
// be processed (it cannot be read, lacks the chassis topic or a named radar,
// or holds a message of another type on one of them). Every verdict goes to
// the sink `sinks` gives its radar (none without `sinks`).
std::string processBag(const std::string& path, const GateSetup& setup, const std::vector<int>& radars,
                       BagReport& report, const ProgressFn& progress = nullptr, const SinkFn& sinks = nullptr);

// Opens the bag at `path` for reading; an empty string, else why it cannot
// be read (as processBag says it).
std::string openBag(const std::string& path, rosbag::Bag& bag);

// The same as processBag on a bag openBag opened from `path`. The bag is
// read on a thread of its own, the radars' gates on up to one thread fewer
// than the process may use CPUs (at least one); the result does not depend
// on how many.
std::string processOpenBag(rosbag::Bag& bag, const std::string& path, const GateSetup& setup,
                           const std::vector<int>& radars, BagReport& report, const ProgressFn& progress = nullptr,
                           const SinkFn& sinks = nullptr);

}  // namespace radar_report

#endif  // RADAR_REPORT_BAG_REPORT_H
