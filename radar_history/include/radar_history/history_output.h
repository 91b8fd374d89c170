// What drive_history writes: the trend, the regressions and the records
// held as CSV, and the history page.
#ifndef RADAR_HISTORY_HISTORY_OUTPUT_H
#define RADAR_HISTORY_HISTORY_OUTPUT_H

#include <ostream>
#include <string>
#include <vector>

#include "radar_history/history.h"

namespace radar_history
{
extern const char kTrendCsvHeader[];
extern const char kRegressionsCsvHeader[];
extern const char kListCsvHeader[];

// The figures as the roll-up writes them (ratio 4 decimals, angles 3,
// positions 4), empty where none.
void writeTrendCsv(std::ostream& out, const std::vector<TrendRow>& rows);
void writeRegressionsCsv(std::ostream& out, const std::vector<Regression>& regressions);
void writeListCsv(std::ostream& out, const std::vector<DriveEntry>& drives);

// A self-contained page (inline SVG): the regressions, then per vehicle and
// radar the pass ratio in view and the yaw and pitch differences over the
// drives with their standard errors, and the drives, each linked to its
// report page (relative to `page_dir`) when that exists.
std::string historyPage(const std::vector<TrendRow>& rows, const std::vector<Regression>& regressions,
                        const std::string& page_dir);

// `v` with `decimals` decimals ("%.*f").
std::string withDecimals(double v, int decimals);
std::string htmlEscape(const std::string& text);
// A path as a URL path: every byte but unreserved ones and "/" as %XX.
std::string urlEncodePath(const std::string& path);
}  // namespace radar_history

#endif  // RADAR_HISTORY_HISTORY_OUTPUT_H
