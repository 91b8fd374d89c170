// The history's tables, version by version. Each version's statements take
// a database from the version before it; the types differ between the two
// dialects only in the names below.
#include "radar_history/schema.h"

#include <string>
#include <vector>

namespace radar_history
{
namespace
{
// The statements of version 1, 2, ...; {id}, {int} and {real} stand for
// the dialect's key, 64-bit integer and double types.
const std::vector<std::vector<std::string>> kMigrations = {
    {
        "CREATE TABLE schema_version (version {int} NOT NULL)",
        "INSERT INTO schema_version (version) VALUES (0)",
        "CREATE TABLE bags (id {id}, bag_path TEXT NOT NULL, content_hash TEXT NOT NULL, "
        "start_stamp_s {real} NOT NULL, end_stamp_s {real} NOT NULL, drive_date TEXT NOT NULL, "
        "vehicle TEXT NOT NULL, parameters TEXT NOT NULL, calibration TEXT NOT NULL, "
        "parameters_hash TEXT NOT NULL, calibration_hash TEXT NOT NULL, setup_used TEXT NOT NULL, "
        "setup_hash TEXT NOT NULL, what_if {int} NOT NULL, setup_notes TEXT NOT NULL, "
        "report_folder TEXT NOT NULL, stored_at TEXT NOT NULL, UNIQUE (content_hash, setup_hash))",
        "CREATE INDEX bags_by_vehicle ON bags (vehicle, start_stamp_s)",
        "CREATE TABLE radars (bag_id {int} NOT NULL REFERENCES bags (id), position {int} NOT NULL, "
        "radar TEXT NOT NULL, passes {int} NOT NULL, frames {int} NOT NULL, in_view {int} NOT NULL, "
        "pass_ratio_in_view {real}, yaw_difference_deg {real}, pitch_difference_deg {real}, "
        "x_difference_m {real}, y_difference_m {real}, PRIMARY KEY (bag_id, radar))",
        "CREATE TABLE passes (bag_id {int} NOT NULL REFERENCES bags (id), radar TEXT NOT NULL, "
        "pass {int} NOT NULL, start_stamp_s {real} NOT NULL, end_stamp_s {real} NOT NULL, "
        "closest_m {real} NOT NULL, frames {int} NOT NULL, in_view {int} NOT NULL, passed_frames {int} NOT NULL, "
        "pass_ratio_in_view {real}, nearest_pass_m {real}, farthest_pass_m {real}, "
        "PRIMARY KEY (bag_id, radar, pass))",
    },
    {
        "CREATE TABLE mounting (bag_id {int} NOT NULL REFERENCES bags (id), radar TEXT NOT NULL, "
        "figure TEXT NOT NULL, estimate {real}, std_err {real}, calib {real}, difference {real}, "
        "detections {int}, PRIMARY KEY (bag_id, radar, figure))",
    },
};

// Works on its own copy of the statement, so the templates in kMigrations stay as they are and can
// serve both dialects in one process.
std::string inDialect(std::string sql, Dialect d)
{
  const bool pg = d == Dialect::postgresql;
  // The key types let the database assign the id when an INSERT leaves it out: SQLite through its
  // rowid, PostgreSQL through a sequence. PostgreSQL's own REAL has only four bytes, so doubles
  // need DOUBLE PRECISION there.
  const std::pair<const char*, const char*> names[] = {
      {"{id}", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY"},
      {"{int}", pg ? "BIGINT" : "INTEGER"},
      {"{real}", pg ? "DOUBLE PRECISION" : "REAL"},
  };
  // The search resumes where the last replacement was put. This ends because no replacement
  // contains a placeholder itself. "version {int} NOT NULL" becomes "version BIGINT NOT NULL" for
  // PostgreSQL.
  for (const auto& n : names)
    for (size_t at = sql.find(n.first); at != std::string::npos; at = sql.find(n.first, at))
      sql.replace(at, std::string(n.first).size(), n.second);
  return sql;
}
}  // namespace

// Looks for the table before reading it, because selecting from a missing table is an error, and
// in PostgreSQL an error would spoil the transaction in which migrate() calls this. A result of 0
// means that no migration has been applied.
int schemaVersion(Connection& c)
{
  const std::string has_table =
      c.dialect() == Dialect::sqlite
          ? "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"
          : "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
            "AND table_name = 'schema_version'";
  // Values arrive as text, so the count is compared with "0" and not with a number.
  if (c.query(has_table).at(0).at(0).value_or("0") == "0")
    return 0;
  const std::vector<Row> rows = c.query("SELECT version FROM schema_version");
  return rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
}

// Brings the database from the version found up to `target` in one transaction; a database already
// there is left alone. `target` must not exceed the number of entries in kMigrations, which the
// loop indexes without a check.
void migrate(Connection& c, int target)
{
  const auto refuseNewer = [&](int found)
  {
    if (found > kSchemaVersion)
      throw HistoryError("the database " + c.name() + " holds the history's schema version " + std::to_string(found) +
                         ", newer than this radar_history's version " + std::to_string(kSchemaVersion) +
                         ": use a newer drive_history; the database is left as it is");
  };
  // This first look takes no write lock, so opening an up-to-date history does not queue behind
  // writers.
  int found = schemaVersion(c);
  refuseNewer(found);
  if (found >= target)
    return;
  WriteTransaction t(c);
  found = schemaVersion(c);  // another writer may have brought it up meanwhile
  refuseNewer(found);
  // Version v is entry v - 1. With version 1 found and target 2, only kMigrations[1] runs and adds
  // the mounting table; if another writer has already reached the target, the loop does nothing.
  for (int v = found + 1; v <= target; ++v)
  {
    for (const std::string& sql : kMigrations[v - 1])
      c.query(inDialect(sql, c.dialect()));
    // Needs no WHERE: the table has a single row, inserted as 0 by version 1's own statements,
    // which have run by the time this is reached.
    c.query("UPDATE schema_version SET version = ?", {std::to_string(v)});
  }
  t.commit();
}
}  // namespace radar_history
