// Storing a bag's record and the history's questions.
#include "radar_history/history.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "radar_history/schema.h"

namespace radar_history
{
namespace
{
// Stores one bag's record in the tables bags, radars, passes and mounting, and reads it back as
// trend rows, regressions and drive entries. Values cross the Connection as optional text, so the
// helpers at the top turn numbers into text on the way in and back on the way out, with null for
// an absent figure. The constructor runs migrate on the connection before any query of this class.
// Storing replaces the record with the same content and set-up hashes within one write
// transaction. The regressions question hands the rows of trend to findRegressions, which works on
// those rows alone.
Value number(double v)
{
  // Seventeen significant digits let a double read back as the same value. The longest such text,
  // like -1.7976931348623157e+308, has 24 characters and fits.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return std::string(text);
}
Value number(int64_t v) { return std::to_string(v); }
// An empty optional becomes null and not "0", so a figure that was not measured stays distinct
// from a measured zero.
template <typename T>
Value number(const std::optional<T>& v)
{
  return v ? number(*v) : Value();
}

// Null stays absent; text that is no number makes std::stod throw.
std::optional<double> real(const Value& v) { return v ? std::optional<double>(std::stod(*v)) : std::nullopt; }
// Null reads as 0 here, so the caller cannot tell it from a stored 0, unlike with real().
int64_t integer(const Value& v) { return v ? std::stoll(*v) : 0; }

// The rows of earlier records of the bag and set-up `record` names, gone.
// True when there was one.
bool removeRecord(Connection& c, const BagRecord& record)
{
  // Both hashes must match: the same bag reported with another set-up keeps its own record.
  const std::vector<Row> ids = c.query("SELECT id FROM bags WHERE content_hash = ? AND setup_hash = ?",
                                       {record.content_hash, record.setup.setup_hash});
  for (const Row& id : ids)
  {
    // The rows that carry the bag's id go before the bags row they point to. Table names come from
    // this fixed list because a placeholder can stand for a value but not for a table.
    for (const char* table : {"mounting", "passes", "radars"})
      c.query(std::string("DELETE FROM ") + table + " WHERE bag_id = ?", {id[0]});
    c.query("DELETE FROM bags WHERE id = ?", {id[0]});
  }
  return !ids.empty();
}
}  // namespace

History::History(const std::string& url, Missing missing) : History(connect(url, missing)) {}

// The parameter is empty after the move, so migrate has to use the member.
History::History(std::unique_ptr<Connection> connection) : c_(std::move(connection)) { migrate(*c_); }

// Returns true when an earlier record of the same bag and set-up was replaced. A statement that
// throws leaves before the commit at the end.
bool History::store(const BagRecord& r)
{
  // Opened before the old record is looked up, so that finding it, deleting it and inserting the
  // new one belong to one transaction.
  WriteTransaction t(*c_);
  const bool replaced = removeRecord(*c_, r);
  const SetupRecord& s = r.setup;
  // RETURNING hands back the new row's key as the single cell of the single row; the rows of the
  // other three tables need it as their bag_id.
  const Value id =
      c_->query(
            "INSERT INTO bags (bag_path, content_hash, start_stamp_s, end_stamp_s, drive_date, vehicle, parameters, "
            "calibration, parameters_hash, calibration_hash, setup_used, setup_hash, what_if, setup_notes, "
            "report_folder, stored_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            {r.bag_path, r.content_hash, number(r.start_stamp_s), number(r.end_stamp_s), r.drive_date, r.vehicle,
             s.parameters, s.calibration, s.parameters_hash, s.calibration_hash, s.used, s.setup_hash,
             std::string(s.what_if ? "1" : "0"), s.notes, r.report_folder,
             isoTimeOf(static_cast<double>(std::time(nullptr)))})
          .at(0)
          .at(0);
  // The index is stored as position, which lets trend() and drives() give the radars back in the
  // record's order.
  for (size_t i = 0; i < r.radars.size(); ++i)
  {
    const RadarFigures& f = r.radars[i];
    c_->query(
        "INSERT INTO radars (bag_id, position, radar, passes, frames, in_view, pass_ratio_in_view, "
        "yaw_difference_deg, pitch_difference_deg, x_difference_m, y_difference_m) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, number(static_cast<int64_t>(i)), f.radar, number(f.passes), number(f.frames), number(f.in_view),
         number(f.pass_ratio_in_view), number(f.yaw_difference_deg), number(f.pitch_difference_deg),
         number(f.x_difference_m), number(f.y_difference_m)});
    // Pass and mounting rows are tied to their radar by bag_id and radar name together, not by a
    // key of the radars row.
    for (const PassFigures& p : f.pass_rows)
      c_->query(
          "INSERT INTO passes (bag_id, radar, pass, start_stamp_s, end_stamp_s, closest_m, frames, in_view, "
          "passed_frames, pass_ratio_in_view, nearest_pass_m, farthest_pass_m) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {id, f.radar, number(p.pass), number(p.start_stamp_s), number(p.end_stamp_s), number(p.closest_m),
           number(p.frames), number(p.in_view), number(p.passed_frames), number(p.pass_ratio_in_view),
           number(p.nearest_pass_m), number(p.farthest_pass_m)});
    for (const MountingFigure& m : f.mounting)
      c_->query(
          "INSERT INTO mounting (bag_id, radar, figure, estimate, std_err, calib, difference, detections) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {id, f.radar, m.figure, number(m.estimate), number(m.std_err), number(m.calib), number(m.difference),
           number(m.detections)});
  }
  t.commit();
  return replaced;
}

// One row per radar and drive, what-if records left out. An empty filter field sets no condition;
// since and until both include the day they name.
std::vector<TrendRow> History::trend(const TrendFilter& filter) const
{
  // The order of the selected columns is the order of the indexes 0 to 14 read below, so a column
  // added in the middle shifts those after it. The two subqueries give null where the radar has no
  // mounting row for that figure.
  std::string sql =
      "SELECT b.start_stamp_s, b.vehicle, b.bag_path, r.radar, b.report_folder, r.passes, r.frames, r.in_view, "
      "r.pass_ratio_in_view, r.yaw_difference_deg, r.pitch_difference_deg, r.x_difference_m, r.y_difference_m, "
      "(SELECT std_err FROM mounting m WHERE m.bag_id = b.id AND m.radar = r.radar AND m.figure = 'yaw_deg'), "
      "(SELECT std_err FROM mounting m WHERE m.bag_id = b.id AND m.radar = r.radar AND m.figure = 'pitch_deg') "
      "FROM bags b JOIN radars r ON r.bag_id = b.id WHERE b.what_if = 0 "
      // one record per drive: of a bag reported with several set-ups, none a
      // what-if, the one stored last
      "AND NOT EXISTS (SELECT 1 FROM bags n WHERE n.content_hash = b.content_hash AND n.what_if = 0 AND n.id > b.id)";
  std::vector<Value> params;
  // Appends a condition and its value together, which keeps the n-th "?" matched with the n-th
  // parameter whichever filters are set.
  const auto where = [&](const std::string& value, const char* condition)
  {
    if (value.empty())
      return;
    sql += condition;
    params.push_back(value);
  };
  where(filter.vehicle, " AND b.vehicle = ?");
  where(filter.radar, " AND r.radar = ?");
  where(filter.since, " AND b.drive_date >= ?");
  where(filter.until, " AND b.drive_date <= ?");
  // The id before the position keeps one record's radars together even when two records share
  // start, vehicle and path.
  sql += " ORDER BY b.start_stamp_s, b.vehicle, b.bag_path, b.id, r.position";
  std::vector<TrendRow> rows;
  for (const Row& v : c_->query(sql, params))
  {
    TrendRow t;
    // The columns read with value() must not be null, or it throws; the figures further down may
    // be null and go through real().
    t.drive_start_s = std::stod(v.at(0).value());
    t.vehicle = v[1].value();
    t.bag = v[2].value();
    t.radar = v[3].value();
    t.report_folder = v[4].value();
    t.passes = integer(v[5]);
    t.frames = integer(v[6]);
    t.in_view = integer(v[7]);
    t.pass_ratio_in_view = real(v[8]);
    t.yaw_difference_deg = real(v[9]);
    t.pitch_difference_deg = real(v[10]);
    t.x_difference_m = real(v[11]);
    t.y_difference_m = real(v[12]);
    t.yaw_std_err_deg = real(v[13]);
    t.pitch_std_err_deg = real(v[14]);
    rows.push_back(t);
  }
  return rows;
}

std::vector<Regression> findRegressions(const std::vector<TrendRow>& rows, const RegressionLimits& limits)
{
  // Each vehicle's radar's drives, oldest first, in the order the radars first appear.
  std::vector<std::pair<std::string, std::string>> order;
  // The lists hold pointers into `rows`, which stays unchanged for the whole call.
  std::map<std::pair<std::string, std::string>, std::vector<const TrendRow*>> drives;
  for (const TrendRow& r : rows)
  {
    auto& list = drives[{r.vehicle, r.radar}];
    // An empty list means the key was just created, so each vehicle and radar enters `order` once.
    if (list.empty())
      order.emplace_back(r.vehicle, r.radar);
    list.push_back(&r);
  }
  std::vector<Regression> found;
  for (const auto& key : order)
  {
    std::vector<const TrendRow*> list = drives[key];
    // Rows may come in any order; drives with the same start keep the order they came in.
    std::stable_sort(list.begin(), list.end(),
                     [](const TrendRow* a, const TrendRow* b) { return a->drive_start_s < b->drive_start_s; });
    const auto regression = [&](const char* figure, const TrendRow& from, const TrendRow& to, double a, double b)
    {
      Regression g;
      g.vehicle = key.first;
      g.radar = key.second;
      g.figure = figure;
      g.from = a;
      g.to = b;
      g.change = b - a;
      g.from_drive_s = from.drive_start_s;
      g.to_drive_s = to.drive_start_s;
      g.from_bag = from.bag;
      g.to_bag = to.bag;
      found.push_back(g);
    };
    // The yaw difference: its smallest and largest over the drives, the
    // earlier of the two drives first.
    const TrendRow *low = nullptr, *high = nullptr;
    // The strict comparisons keep the earliest drive among equal extremes. Drives without a yaw
    // difference are passed over.
    for (const TrendRow* r : list)
      if (r->yaw_difference_deg)
      {
        if (!low || *r->yaw_difference_deg < *low->yaw_difference_deg)
          low = r;
        if (!high || *r->yaw_difference_deg > *high->yaw_difference_deg)
          high = r;
      }
    // low and high are set by the same first drive, so testing one is enough. With differences
    // 0.1, 0.5 and 0.2 and a limit of 0.3, the spread of 0.4 is reported as 0.1 to 0.5, change
    // 0.4; had 0.5 come first, the change would be -0.4.
    if (low && *high->yaw_difference_deg - *low->yaw_difference_deg > limits.yaw_limit_deg)
    {
      const TrendRow* first = low->drive_start_s <= high->drive_start_s ? low : high;
      const TrendRow* last = first == low ? high : low;
      regression("yaw_difference_deg", *first, *last, *first->yaw_difference_deg, *last->yaw_difference_deg);
    }
    // The pass ratio in view: the latest drive against the mean of the
    // earlier ones (drives with a frame in view).
    std::vector<const TrendRow*> seen;
    for (const TrendRow* r : list)
      if (r->pass_ratio_in_view)
        seen.push_back(r);
    // One drive has no earlier ones to compare with, and the mean would divide by zero.
    if (seen.size() >= 2)
    {
      double sum = 0;
      for (size_t i = 0; i + 1 < seen.size(); ++i)
        sum += *seen[i]->pass_ratio_in_view;
      // Ratios 0.9, 0.8 and 0.6 give an earlier mean of 0.85 and a drop of 0.25, reported at a
      // limit of 0.2. The figure's `from` is then this mean, while the drive named beside it is
      // the first one. A rise gives a negative drop.
      const double earlier = sum / static_cast<double>(seen.size() - 1);
      if (earlier - *seen.back()->pass_ratio_in_view > limits.ratio_drop)
        regression("pass_ratio_in_view", *seen.front(), *seen.back(), earlier, *seen.back()->pass_ratio_in_view);
    }
  }
  return found;
}

// An empty vehicle asks about all of them; each is still judged by its own drives.
std::vector<Regression> History::regressions(const std::string& vehicle, const RegressionLimits& limits) const
{
  TrendFilter filter;
  filter.vehicle = vehicle;
  return findRegressions(trend(filter), limits);
}

// Lists what-if records too, and every set-up of a bag, unlike trend(). The LEFT JOIN keeps a
// record that has no radar.
std::vector<DriveEntry> History::drives(const std::string& vehicle) const
{
  std::string sql =
      "SELECT b.id, b.start_stamp_s, b.vehicle, b.bag_path, b.content_hash, b.setup_hash, b.report_folder, "
      "b.what_if, r.radar FROM bags b LEFT JOIN radars r ON r.bag_id = b.id";
  std::vector<Value> params;
  if (!vehicle.empty())
  {
    sql += " WHERE b.vehicle = ?";
    params.push_back(vehicle);
  }
  sql += " ORDER BY b.start_stamp_s, b.vehicle, b.bag_path, b.id, r.position";
  std::vector<DriveEntry> entries;
  // Starts as null, which no record's id equals, so the first row opens an entry.
  Value last_id;
  for (const Row& v : c_->query(sql, params))
  {
    // The sort keeps rows of one id adjacent, so a changed id marks the next record and the other
    // rows only add a radar.
    if (v.at(0) != last_id)
    {
      last_id = v[0];
      DriveEntry e;
      e.drive_start_s = std::stod(v[1].value());
      e.vehicle = v[2].value();
      e.bag = v[3].value();
      e.content_hash = v[4].value();
      e.setup_hash = v[5].value();
      e.report_folder = v[6].value();
      e.what_if = v[7].value() != "0";
      entries.push_back(e);
    }
    // Null is the LEFT JOIN's row for a record without radars; its list stays empty.
    if (v[8])
      entries.back().radars.push_back(*v[8]);
  }
  return entries;
}
}  // namespace radar_history
