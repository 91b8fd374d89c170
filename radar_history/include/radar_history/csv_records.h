// The records of a CSV file as drive_report writes them (RFC 4180 quoting):
// read by drive_report itself (an earlier roll-up) and by the history (a
// report folder's files).
#ifndef RADAR_HISTORY_CSV_RECORDS_H
#define RADAR_HISTORY_CSV_RECORDS_H

#include <string>
#include <vector>

namespace radar_history
{
// The fields of the CSV records of `text`, quoted fields unquoted; a
// trailing empty line is no record.
std::vector<std::vector<std::string>> csvRecords(const std::string& text);
}  // namespace radar_history

#endif  // RADAR_HISTORY_CSV_RECORDS_H
