// The files drive_report writes for one bag (a verdict table per radar, the
// passes of the object, the drive summary with the mounting check, the
// bag's roll-up rows and its report page) and the roll-up over several bags.
#ifndef RADAR_REPORT_REPORT_FILES_H
#define RADAR_REPORT_REPORT_FILES_H

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "radar_report/judging.h"
#include "radar_report/number_text.h"
#include "radar_report/report_columns.h"
#include "radar_report/report_page.h"

namespace radar_report
{
// Each radar's verdicts_<n>.csv in `dir`, written as its judge gives the
// verdicts (a sink per radar), one row per verdict: stamp (s, nine
// decimals), seq, kept, area_x, max_x, min_x (m, as the verdict line writes
// them), window_kept, pass (1 or 0), chassis_stamp (the paired sample's
// stamp, s, nine decimals). The files keep temporary names until commit()
// renames them into place; what is not committed is removed. With `lines`,
// the verdict lines as the gate prints them are kept in a temporary file per
// radar too, for standard output.
class VerdictFiles
{
public:
  VerdictFiles(const std::string& dir, bool lines);
  ~VerdictFiles();
  VerdictFiles(const VerdictFiles&) = delete;
  VerdictFiles& operator=(const VerdictFiles&) = delete;

  // The sink of `run`'s verdicts (a SinkFn of bag_report.h); the radars'
  // sinks may be called on threads of their own.
  VerdictSink sinkFor(const RadarRun& run);
  // Every file written to its end and renamed into place: an empty string,
  // else the reason.
  std::string commit();
  // The verdict lines, radar by radar in the order of sinkFor, each to
  // `line` (after commit). Returns an empty string, else the reason.
  std::string forEachLine(const std::function<void(const std::string&)>& line);

private:
  struct Radar;
  std::string dir_;
  bool lines_;
  std::vector<std::unique_ptr<Radar>> radars_;
};

// One row per radar and pass of the object: stamps with nine decimals,
// distances in m; pass_ratio_in_view empty without a frame in view, the
// nearest and farthest pass empty without a passing frame.
void writePassesCsv(std::ostream& out, const BagReport& report);

// Per radar: frames, the pairing offset (median and largest, ms) and the
// kept targets' median offsets from the check area's centre (x, y in m) and
// from the expected radial speed (m/s).
void writeMountingCheck(std::ostream& out, const BagReport& report);

// Per radar: frames received, judged and lost, with the loss by cause.
void writeFrameCounts(std::ostream& out, const BagReport& report);

// summary.txt: the drive summary table titled "Drive summary of <bag>"
// (`bag` as given), a blank line, the mounting check, a blank line, the
// mounting estimate's table, a blank line, the frame counts, then the set-up
// notes.
void writeSummary(std::ostream& out, const BagReport& report, const std::string& bag);

// The roll-up rows of one bag, a row per radar.
std::vector<RollupRow> rollupRows(const BagReport& report, const std::string& bag, const std::string& folder);

// rollup.csv: the header of rollupColumns, then a row per entry (a bag with a comma, a
// quote or a line end is quoted as CSV quotes it).
void writeRollupCsv(std::ostream& out, const std::vector<RollupRow>& rows);
// Reads the rows of a rollup.csv that writeRollupCsv wrote, each column by
// its name, `folder` set on each; false (and no row taken) when the text is
// not such a file: a name no column has, a record of another count of
// fields, or a value the column does not take.
bool readRollupCsv(const std::string& text, const std::string& folder, std::vector<RollupRow>& rows);
// The roll-up as a text table for standard output.
std::string rollupTable(const std::vector<RollupRow>& rows);

// Writes passes.csv, summary.txt, rollup.csv (`folder` in its rows), the
// mounting files (writeMountingFiles) and, last, report.html into `dir`
// (created when missing), beside the verdict files (VerdictFiles).
// report.html appears under its name only once complete. Returns an empty
// string on success, else the reason.
std::string writeReportFiles(const BagReport& report, const std::string& dir, const GateSetup& setup,
                             const PageSetup& page, const std::string& folder);

// The header row of mounting_residuals_<n>.csv: azimuth in the radar frame
// (degrees), residual with the calibration and with the estimate (m/s).
extern const char kResidualCsvHeader[];

// Writes mounting.csv and mounting_residuals_<n>.csv into `dir`. Returns an
// empty string, else the reason.
std::string writeMountingFiles(const BagReport& report, const std::string& dir);

// Writes `calib_file` with the report's estimates written in to `out_file`
// (through a temporary file, so `out_file` may be `calib_file`). Returns an
// empty string, else the reason.
std::string writeCorrectedCalibration(const BagReport& report, const std::string& calib_file,
                                      const std::string& out_file);
// Writes `text` to the file `path` under a temporary name beside it and
// renames it into place. Returns an empty string, else the reason.
std::string writeFileAtomically(const std::string& path, const std::string& text);
}  // namespace radar_report

#endif  // RADAR_REPORT_REPORT_FILES_H
