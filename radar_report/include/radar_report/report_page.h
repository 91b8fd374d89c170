// The report pages drive_report writes: report.html per bag and index.html
// over several bags. Each page is one self-contained file (styles inline and
// every picture an inline SVG drawing), so that it can be mailed.
#ifndef RADAR_REPORT_REPORT_PAGE_H
#define RADAR_REPORT_REPORT_PAGE_H

#include <string>
#include <vector>

#include "radar_report/judging.h"
#include "radar_report/report_columns.h"

namespace radar_report
{
// What the page says about how the bag was processed.
struct PageSetup
{
  std::string bag;                   // as given on the command line
  std::vector<std::string> changed;  // "name=value" of every gate parameter off its default
  std::string params_file;           // empty: the gate's defaults
  std::string sensors_file;          // empty: the default field of view and range
  std::vector<std::string> notes;    // the set-up recorded in the bag, and what differs from it
};

// The page of one bag: the summary per radar and pass, per radar and pass
// the kept targets and pass/fail along the distance, the kept targets'
// offsets from the area's centre against the distance, the mounting, the
// set-up and the drive on a map of the local plane.
std::string reportPage(const BagReport& report, const GateSetup& setup, const PageSetup& page);

// The page over several bags: the roll-up table with a link to each bag's
// report.html (the folder URL-encoded + "/report.html").
std::string indexPage(const std::vector<RollupRow>& rows);

// One segment of a relative link's path: every byte but ASCII letters,
// digits and "-._~" written as %XX, so that no name becomes a scheme
// ("javascript:"), a fragment ("#"), a query ("?") or an escape ("%").
std::string urlEncode(const std::string& segment);

// `text` with &, <, > and " written as HTML entities.
std::string htmlEscape(const std::string& text);
}  // namespace radar_report

#endif  // RADAR_REPORT_REPORT_PAGE_H
