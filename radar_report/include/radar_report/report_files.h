// The files drive_report writes for one bag: a verdict table per radar, the
// drive summary with the mounting check, and the plot.
#ifndef RADAR_REPORT_REPORT_FILES_H
#define RADAR_REPORT_REPORT_FILES_H

#include <ostream>
#include <string>
#include <vector>

#include "radar_report/bag_report.h"

namespace radar_report
{
// The header row of verdicts_<n>.csv.
extern const char kVerdictCsvHeader[];

// One row per verdict: stamp (s, nine decimals), seq, kept, area_x, max_x,
// min_x (m, as the verdict line writes them), window_kept, pass (1 or 0).
void writeVerdictCsv(std::ostream& out, const RadarRun& run);

// Per radar: frames, the pairing offset (median and largest, ms) and the
// kept targets' median offsets from the check area's centre (x, y in m) and
// from the expected radial speed (m/s).
void writeMountingCheck(std::ostream& out, const BagReport& report);

// summary.txt: the drive summary table (as drive_summary prints it), a blank
// line, then the mounting check.
void writeSummary(std::ostream& out, const BagReport& report);

// Writes verdicts_<n>.csv, summary.txt and report.png into `dir` (created
// when missing). `title` heads the plot. Returns an empty string on success,
// else the reason.
std::string writeReportFiles(const BagReport& report, const std::string& dir, const std::string& title,
                             const std::string& plot_script);

// Runs `program` with `args` (no shell) and waits for it; returns its exit
// status, or -1 when it could not be started or a signal ended it.
int runProgram(const std::string& program, const std::vector<std::string>& args);
}  // namespace radar_report

#endif  // RADAR_REPORT_REPORT_FILES_H
