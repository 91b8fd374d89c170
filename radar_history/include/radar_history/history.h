// The history of drives in a database: storing one bag's record, and the
// questions drive_history answers (trends, regressions, what is held).
#ifndef RADAR_HISTORY_HISTORY_H
#define RADAR_HISTORY_HISTORY_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "radar_history/bag_record.h"
#include "radar_history/connection.h"

namespace radar_history
{
// One drive and radar of the trend.
struct TrendRow
{
  double drive_start_s = 0;
  std::string vehicle, bag, radar, report_folder;
  int64_t passes = 0, frames = 0, in_view = 0;
  std::optional<double> pass_ratio_in_view;
  std::optional<double> yaw_difference_deg, pitch_difference_deg, x_difference_m, y_difference_m;
  // Standard errors of the yaw and pitch estimates (none from a database of
  // schema version 1 or where not observable).
  std::optional<double> yaw_std_err_deg, pitch_std_err_deg;
};

struct TrendFilter
{
  std::string vehicle;       // empty: every vehicle
  std::string radar;         // Radar_point_<n>; empty: every radar
  std::string since, until;  // YYYY-MM-DD, drive dates inclusive; empty: open
};

// A radar that got worse across its drives.
struct Regression
{
  std::string vehicle, radar;
  std::string figure;                       // yaw_difference_deg or pass_ratio_in_view
  double from = 0, to = 0;                  // the figure before and after
  double change = 0;                        // to - from
  double from_drive_s = 0, to_drive_s = 0;  // the drives that show it (drive starts)
  std::string from_bag, to_bag;
};

struct RegressionLimits
{
  // Yaw difference (deg): a radar whose yaw differences over its drives
  // spread wider than this moved.
  double yaw_limit_deg = 0.5;
  // A radar whose latest pass ratio in view lies more than this below the
  // mean of its earlier drives fell.
  double ratio_drop = 0.2;
};

// A record held: one bag and set-up.
struct DriveEntry
{
  double drive_start_s = 0;
  std::string vehicle, bag, content_hash, setup_hash, report_folder;
  bool what_if = false;
  std::vector<std::string> radars;
};

class History
{
public:
  // Opens the database (connect()) and brings its schema to this version.
  explicit History(const std::string& url, Missing missing = Missing::create);
  explicit History(std::unique_ptr<Connection> connection);

  // Stores the record in one transaction, replacing the rows of an earlier
  // record of the same bag (content hash) and set-up (set-up hash). True
  // when it replaced one.
  bool store(const BagRecord& record);

  // Per drive and radar, oldest drive first, radars in the report's order;
  // what-if records are not drives and are left out, and of a bag stored
  // with several other set-ups (another sensors file, a bag without a
  // recorded set-up reported with other files) the record stored last.
  std::vector<TrendRow> trend(const TrendFilter& filter) const;
  // Per vehicle and radar, the figures that moved beyond the limits.
  std::vector<Regression> regressions(const std::string& vehicle, const RegressionLimits& limits) const;
  // Every record held, oldest drive first.
  std::vector<DriveEntry> drives(const std::string& vehicle) const;

  Connection& connection() const { return *c_; }

private:
  std::unique_ptr<Connection> c_;
};

// The regressions among trend rows (any order; what-if rows already left
// out), by vehicle and radar in the order they first appear.
std::vector<Regression> findRegressions(const std::vector<TrendRow>& rows, const RegressionLimits& limits);
}  // namespace radar_history

#endif  // RADAR_HISTORY_HISTORY_H
