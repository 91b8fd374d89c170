// The set-up a bag was recorded with (radar_check_msgs/DriveSetup on
// /radar_check/setup): a report of a bag without --params and --calib uses
// it; a report given them says what differs from it.
#ifndef RADAR_REPORT_RECORDED_SETUP_H
#define RADAR_REPORT_RECORDED_SETUP_H

#include <string>
#include <vector>

#include <radar_check_msgs/DriveSetup.h>

#include "radar_report/judging.h"
#include "radar_report/options.h"

namespace radar_report
{
// The report's copy of the recorded calibration, in the bag's report folder.
extern const char kRecordedCalibration[];

// Configures `setup` as the recorded gates were: each recorded radar's gate
// from its own parameters, the radars without recorded parameters from the
// gate's defaults, every mounting from the recorded calibration text, which
// is written to `calib_path` (the report's copy of it). `changed` receives
// the parameters that differ from the defaults (those of every radar).
// Returns an empty string, or the reason.
std::string setupFromRecording(const radar_check_msgs::DriveSetup& recorded, const std::string& calib_path,
                               GateSetup& setup, std::vector<std::string>& changed);

// One line per difference between `given` and the recorded set-up, for the
// radars `radars` ("0", "1", ...): a parameter that differs ("radar 1:
// tolerantV=0.3 given, 0.4 recorded"), a mounting that differs. The recorded
// calibration is read from `recorded_calib_path` (setupFromRecording wrote
// it). Empty when they agree.
std::vector<std::string> differencesFromRecording(const GateSetup& given, const radar_check_msgs::DriveSetup& recorded,
                                                  const std::string& recorded_calib_path,
                                                  const std::vector<std::string>& radars);

// "the set-up recorded in the bag by setup_recorder at 2026-12-31 09:14:03 UTC (version 0.1.0)"
std::string recordedSetupName(const radar_check_msgs::DriveSetup& recorded);

// The set-up one bag is reported with.
struct ReportSetup
{
  GateSetup gate;
  std::vector<std::string> changed;  // "name=value" of what differs from the gate's defaults
  bool has_recorded = false;         // the bag holds its set-up
  bool use_recorded = false;         // and no --params or --calib replaces it
  radar_check_msgs::DriveSetup recorded;
  std::string recorded_calib;  // the report's copy of the recorded calibration
};

// The set-up of options.bags.front(): the recorded one when the bag holds
// one and neither --params nor --calib is given, else the files' (the
// report folder options.out_dir gets the recorded calibration's copy).
// `recorded`: the set-up the bag holds, or null. Returns an empty string, or
// the reason.
std::string chooseSetup(const ReportOptions& options, const std::string& default_calib,
                        const radar_check_msgs::DriveSetup* recorded, ReportSetup& chosen);

// The summary's set-up lines of a bag reported with `chosen`: which set-up,
// and what the given files change against the recorded one, for the radars
// of `report`; none for a bag without a recorded set-up.
std::vector<std::string> setupNotes(const ReportSetup& chosen, const BagReport& report);
}  // namespace radar_report

#endif  // RADAR_REPORT_RECORDED_SETUP_H
