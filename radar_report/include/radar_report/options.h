// The command line of drive_report: which bags to process, with which gate
// parameters and calibration, for which radars, how many at once and where
// the reports go.
#ifndef RADAR_REPORT_OPTIONS_H
#define RADAR_REPORT_OPTIONS_H

#include <string>
#include <vector>

#include <radar_summary/passes.h>

namespace radar_report
{
struct ReportOptions
{
  std::string params_file;    // YAML of the gate's private parameters; empty: the gate's defaults
  std::string calib_file;     // calibration file; empty: calib_file_path of the parameters, else the example file
  std::vector<int> radars;    // radar numbers 0 to 5; empty: every radar topic of the bag
  int jobs = 1;               // bags processed at once, each in a process of its own
  std::string out_dir = ".";  // reports go here (a folder per bag when there are several)
  std::string sensors_file;   // YAML of the radars' field of view and range; empty: the defaults
  double pass_distance = radar_summary::kPassDistanceM;  // m, how near the object comes for a pass
  bool lines = false;           // print the verdict lines and each bag's summary on standard output
  bool resume = false;          // skip bags whose report folder is complete
  bool rollup_only = false;     // no bag: the roll-up and index of the complete folders in out_dir
  bool folder_per_bag = false;  // a folder of its own in out_dir also for a single bag
  bool plan = false;            // print each bag's report folder and whether it is complete, process none
  std::string write_calib;      // the calibration file with the estimated mountings goes here (one bag only)
  std::string db;               // each complete bag report is stored in this history database; empty: none
  std::string vehicle;          // the vehicle stored with it; empty: the name recorded in the bag's set-up
  std::vector<std::string> bags;
  bool help = false;
  // Internal: this process serves one bag for a parent drive_report and
  // reports to it through this file descriptor (-1: it is the parent).
  int worker_fd = -1;
  // Internal: the calibration file when neither --calib nor the parameters
  // name one, as the parent looked it up.
  std::string default_calib;
  // Internal: the report folder's final name, stored in the history (the
  // worker writes it in out_dir, which the parent then renames to this);
  // empty: out_dir.
  std::string report_folder;
};

// The usage text printed by --help and after a command-line error.
extern const std::string kUsage;

// Fills `options` from the arguments after the program name. Returns an
// empty string when they are usable, else a one-line reason.
std::string parseArguments(const std::vector<std::string>& args, ReportOptions& options);

// The arguments that give a worker process the same settings as `options`
// for one bag written into `out_dir`, whose folder is then renamed to
// `report_folder` (without the program name).
std::vector<std::string> workerArguments(const ReportOptions& options, const std::string& bag,
                                         const std::string& out_dir, const std::string& report_folder, int fd);
}  // namespace radar_report

#endif  // RADAR_REPORT_OPTIONS_H
