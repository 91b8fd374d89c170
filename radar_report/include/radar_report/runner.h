// drive_report's processes: the parent processes a single bag itself and
// runs each of several bags in a worker process of its own program, at most
// --jobs at once, shows their progress and prints their verdict lines; a
// worker processes one bag and reports to the parent through a pipe.
#ifndef RADAR_REPORT_RUNNER_H
#define RADAR_REPORT_RUNNER_H

#include <string>
#include <vector>

#include "radar_report/options.h"
#include "radar_report/report_folders.h"

namespace radar_report
{
// The parent: processes a single bag itself, as a worker would; of several
// bags runs `program` --worker-fd ... once per bag (with --resume not for a
// bag whose report is complete). Prints with --lines each bag's
// verdict lines and summary on standard output when it is done; its
// progress on standard error (a bar per running bag when standard error is a
// terminal, else a line at every tenth), one line per bag when it is done
// and one error line for a bag that could not be processed. With several
// bags writes rollup.csv and index.html at the top of --out; last prints the
// roll-up table on standard output. With --rollup builds the roll-up of the
// complete bag folders in --out instead (a folder whose roll-up part does not
// read is an error naming its bag), with --plan prints each bag's line of
// the plan (planLine) instead. Returns 0 when every bag was processed (and
// every roll-up part read), else 1.
// `calib_file`: the calibration file the bags are judged with (refused, like
// every other file the run reads, when a report would write over it).
int runBags(const ReportOptions& options, const std::string& program, const std::string& calib_file = "");

// The worker: processes the one bag of `options` and writes its report.
// Returns 0 on success, else 1 after reporting the reason to the parent.
int runWorker(const ReportOptions& options, const std::string& default_calib);
}  // namespace radar_report

#endif  // RADAR_REPORT_RUNNER_H
