// drive_report's processes: the parent processes a single bag itself and
// runs each of several bags in a worker process of its own program, at most
// --jobs at once, shows their progress and prints their verdict lines; a
// worker processes one bag and reports to the parent through a pipe.
#ifndef RADAR_REPORT_RUNNER_H
#define RADAR_REPORT_RUNNER_H

#include <string>
#include <vector>

#include "radar_report/options.h"

namespace radar_report
{
// Where the report of each bag goes (into `dirs`): `out_dir` itself for one
// bag, else a folder per bag in `out_dir`, named after the bag's file
// without ".bag"; a name that several bags of the set share gets "~" and
// eight hexadecimal digits of a hash of the bag's canonical path, so that
// every bag has a folder of its own and its name depends only on its path
// and the set of bags. A name never starts with "." (those are folders in
// the making). Returns an empty string, or the reason (a bag given twice).
std::string reportDirs(const std::vector<std::string>& bags, const std::string& out_dir,
                       std::vector<std::string>& dirs);

// Whether the report in `dir` is complete: for a folder of its own, that it
// exists under its final name (it is written under a hidden name and renamed
// when complete); for one bag reported into --out itself, that report.html
// (written last) exists.
bool reportComplete(const std::string& dir, bool own_folder);

// The parent: processes a single bag itself, as a worker would; of several
// bags runs `program` --worker-fd ... once per bag (with --resume not for a
// bag whose report is complete). Prints with --lines each bag's
// verdict lines and summary on standard output when it is done; its
// progress on standard error (a bar per running bag when standard error is a
// terminal, else a line at every tenth), one line per bag when it is done
// and one error line for a bag that could not be processed. With several
// bags writes rollup.csv and index.html at the top of --out; last prints the
// roll-up table on standard output. With --rollup builds the roll-up of the
// complete bag folders in --out instead. Returns 0 when every bag was
// processed, else 1.
int runBags(const ReportOptions& options, const std::string& program);

// The worker: processes the one bag of `options` and writes its report.
// Returns 0 on success, else 1 after reporting the reason to the parent.
int runWorker(const ReportOptions& options, const std::string& default_calib);
}  // namespace radar_report

#endif  // RADAR_REPORT_RUNNER_H
