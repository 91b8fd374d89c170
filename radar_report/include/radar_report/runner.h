// drive_report's processes: the parent runs each bag in a worker process of
// its own program, at most --jobs at once, shows their progress and prints
// their verdict lines; a worker processes one bag and reports to the parent
// through a pipe.
#ifndef RADAR_REPORT_RUNNER_H
#define RADAR_REPORT_RUNNER_H

#include <string>
#include <vector>

#include "radar_report/options.h"

namespace radar_report
{
// Where the report of each bag goes: `out_dir` itself for one bag, else a
// folder per bag named after the bag's file (without ".bag"; a number is
// appended when two bags share a name).
std::vector<std::string> reportDirs(const std::vector<std::string>& bags, const std::string& out_dir);

// The parent: runs `program` --worker-fd ... once per bag. Prints each bag's
// verdict lines and mounting check on standard output when it is done, its
// progress on standard error (a bar per running bag when standard error is a
// terminal, else a line at every tenth), and one error line for a bag that
// could not be processed. Returns 0 when every bag was processed, else 1.
int runBags(const ReportOptions& options, const std::string& program);

// The worker: processes the one bag of `options` and writes its report.
// Returns 0 on success, else 1 after reporting the reason to the parent.
int runWorker(const ReportOptions& options, const std::string& default_calib, const std::string& plot_script);
}  // namespace radar_report

#endif  // RADAR_REPORT_RUNNER_H
