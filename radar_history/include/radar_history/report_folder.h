// A finished bag report folder of drive_report read into a BagRecord: its
// rollup.csv, passes.csv, mounting.csv and summary.txt (columns by name),
// the set-up section of report.html, and from the bag it names the content
// hash, the first and last stamps and the recorded set-up.
#ifndef RADAR_HISTORY_REPORT_FOLDER_H
#define RADAR_HISTORY_REPORT_FOLDER_H

#include <string>

#include "radar_history/bag_record.h"

namespace radar_history
{
// Reads the report folder `folder`; `vehicle` names the vehicle, else the
// one recorded in the bag's set-up. Throws HistoryError naming the file and
// the reason when the folder is incomplete, a file is not what
// drive_report writes, the bag cannot be read or no vehicle is known.
BagRecord readReportFolder(const std::string& folder, const std::string& vehicle);
}  // namespace radar_history

#endif  // RADAR_HISTORY_REPORT_FOLDER_H
