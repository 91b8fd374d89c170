// Each table of a report declared once, as a list of columns: the name
// (with its unit) that the CSV file's header gives and readers find the
// column by, and how a row's cell is written (each column its precision).
// The verdict, passes and roll-up files are written from these lists; the
// roll-up is read back by column name, printed as a text table and drawn on
// the index page from its list too.
#ifndef RADAR_REPORT_REPORT_COLUMNS_H
#define RADAR_REPORT_REPORT_COLUMNS_H

#include <cstdint>
#include <string>
#include <vector>

#include <radar_check_msgs/Verdict.h>

#include "radar_summary/drive_summary.h"

namespace radar_report
{
// A column of a CSV file of rows of type Row.
template <typename Row>
struct CsvColumn
{
  const char* name;
  void (*append)(std::string& out, const Row& row);
};

// The header line of `columns` (without its line end).
template <typename Row>
std::string csvHeader(const std::vector<CsvColumn<Row>>& columns)
{
  std::string header;
  for (const CsvColumn<Row>& c : columns)
    header += (header.empty() ? "" : ",") + std::string(c.name);
  return header;
}

// Appends a row of `columns` with its line end.
template <typename Row>
void appendCsvRow(std::string& out, const std::vector<CsvColumn<Row>>& columns, const Row& row)
{
  for (size_t i = 0; i < columns.size(); ++i)
  {
    if (i)
      out += ',';
    columns[i].append(out, row);
  }
  out += '\n';
}

// verdicts_<n>.csv: a row per verdict.
const std::vector<CsvColumn<radar_check_msgs::Verdict>>& verdictColumns();

// passes.csv: a row per radar and pass.
struct PassesRow
{
  const radar_summary::RadarRow& radar;
  const radar_summary::PassRow& pass;
};
const std::vector<CsvColumn<PassesRow>>& passesColumns();

// One row of a roll-up: a bag's radar.
struct RollupRow
{
  std::string bag;     // as given on the command line
  std::string folder;  // the bag's report folder, relative to the roll-up's
  std::string radar;   // "Radar_point_<n>"
  uint64_t passes = 0, frames = 0, in_view = 0;
  double pass_ratio_in_view = 0;  // passing frames among those in view; meaningful when in_view > 0
  // The mounting estimate minus the calibration, as rollup.csv writes it
  // (degrees, m); empty where the figure is not observable.
  std::string yaw_difference, pitch_difference, x_difference, y_difference;
  // The radar's set-up problems (RadarRun::setup_problems), "; " between
  // them; empty for a sound set-up.
  std::string setup_problems;
};

// A column of the roll-up: in rollup.csv, in the text table on standard
// output and on index.html.
struct RollupColumn
{
  CsvColumn<RollupRow> csv;
  // Takes the column's text of rollup.csv into the row; false when it is no
  // such value.
  bool (*read)(RollupRow& row, const std::string& text);
  const char* table_heading;
  int table_width;  // right-aligned in this many characters; 0: left-aligned, as wide as the widest cell
  std::string (*table_text)(const RollupRow& row);  // also the page's cell
  const char* page_heading;
  enum PageCell
  {
    kText,
    kLink,   // to the bag's report.html
    kRatio,  // coloured by the pass ratio in view, unless the row has set-up problems
  };
  PageCell page_cell;
};
const std::vector<RollupColumn>& rollupColumns();
// The roll-up's columns as the CSV file's.
const std::vector<CsvColumn<RollupRow>>& rollupCsvColumns();
}  // namespace radar_report

#endif  // RADAR_REPORT_REPORT_COLUMNS_H
