// The history on SQLite and on a PostgreSQL server of the test's own:
// drives stored through drive_history and read back as trends and
// regressions, one record per bag and set-up, many writers at once, the
// schema's versions, and the databases that cannot be used.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include <radar_check_msgs/DriveSetup.h>

#include "history_fixtures.h"
#include "postgres_server.h"
#include "radar_history/history.h"
#include "radar_history/schema.h"
#include "radar_test_tools/older_drive_setup.h"

using namespace history_test;
namespace fs = std::filesystem;

namespace
{
const double kDay = 86400;
const double kFirstDrive = 1767000000;  // s, the first drive's start

// YYYY-MM-DDTHH:MM:SSZ, as drive_history writes a drive's start.
std::string iso(double stamp_s)
{
  const std::time_t t = static_cast<std::time_t>(stamp_s);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
  return text;
}

// Six weekly drives of one vehicle with three radars; radar 1's yaw
// drifts by `drift_deg` a drive, the others hold.
std::vector<FixtureDrive> driftingDrives(double drift_deg)
{
  std::vector<FixtureDrive> drives;
  for (int k = 0; k < 6; ++k)
  {
    FixtureDrive d;
    d.name = "drive_" + std::to_string(k);
    d.start_s = kFirstDrive + 7 * kDay * k + 3600 * (k % 3);
    for (int n : {0, 1, 2})
    {
      FixtureRadar r;
      r.number = n;
      r.frames = 400 + 10 * k;
      r.passed = 260 + (k % 2) * 10;
      r.yaw_difference_deg = n == 1 ? 0.05 + drift_deg * k : 0.05 - 0.02 * (k % 2);
      if (n == 2 && k == 3)
        r.yaw_difference_deg.reset();  // not observable on that drive
      d.radars.push_back(r);
    }
    drives.push_back(d);
  }
  return drives;
}

enum class Backend
{
  sqlite,
  postgresql
};

std::string backendName(const testing::TestParamInfo<Backend>& info)
{
  return info.param == Backend::sqlite ? "sqlite" : "postgresql";
}

// A temporary folder for the drives' bags and folders, and new databases.
class HistoryFolders : public testing::Test
{
protected:
  void SetUp() override
  {
    dir_ = temporaryFolder();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A new empty database of the backend; skips the test without a server.
  std::string newDatabase(Backend b)
  {
    if (b == Backend::sqlite)
      return "sqlite://" + dir_ + "/history_" + std::to_string(++databases_) + ".db";
    std::string why;
    PostgresServer* server = sharedServer(why);
    if (!server)
    {
      skipped_ = "no PostgreSQL server of the test's own: " + why;
      return "";
    }
    return server->newDatabase();
  }

  // Stores the drives' folders (written first), in the order given.
  std::vector<std::string> storeDrives(const std::vector<FixtureDrive>& drives, const std::string& db,
                                       const std::string& vehicle = "van_7")
  {
    std::vector<std::string> folders;
    for (const FixtureDrive& d : drives)
      folders.push_back(writeDrive(dir_, d));
    std::vector<std::string> args = {"--db", db, "store", "--vehicle", vehicle};
    args.insert(args.end(), folders.begin(), folders.end());
    const Outcome run = driveHistory(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return folders;
  }

  std::string dir_, skipped_;
  int databases_ = 0;
};

// Each case on each backend, a new database of it in db_.
class HistoryTest : public HistoryFolders, public testing::WithParamInterface<Backend>
{
protected:
  void SetUp() override
  {
    HistoryFolders::SetUp();
    db_ = newDatabase(GetParam());
  }

  std::string db_;
};

#define SKIP_WITHOUT_SERVER() \
  if (!skipped_.empty())      \
  {                           \
    GTEST_SKIP() << skipped_; \
  }

TEST_P(HistoryTest, DriftingYawShowsInTheTrendAndAsTheOneRegression)
{
  SKIP_WITHOUT_SERVER();
  const std::vector<FixtureDrive> drives = driftingDrives(0.15);
  // Stored newest first: the trend orders by the drive, not by storing.
  const std::vector<FixtureDrive> reversed(drives.rbegin(), drives.rend());
  const std::vector<std::string> folders = storeDrives(reversed, db_);

  const Outcome trend = driveHistory({"--db", db_, "trend", "--vehicle", "van_7"});
  ASSERT_EQ(trend.status, 0) << trend.err;
  const auto rows = csv(trend.out);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(trend.out.substr(0, trend.out.find('\n')),
            "drive_start,vehicle,bag,radar,passes,frames,in_view,pass_ratio_in_view,yaw_difference_deg,"
            "pitch_difference_deg,x_difference_m,y_difference_m");
  // Every drive's roll-up rows, oldest drive first, with its start and vehicle before them.
  std::vector<std::vector<std::string>> expected;
  for (const FixtureDrive& d : drives)
  {
    const auto rollup = csv(readFile(dir_ + "/" + d.name + "/rollup.csv"));
    for (size_t i = 1; i < rollup.size(); ++i)
    {
      std::vector<std::string> row = {iso(d.start_s), "van_7"};
      row.insert(row.end(), rollup[i].begin(), rollup[i].end());
      expected.push_back(row);
    }
  }
  EXPECT_EQ(std::vector<std::vector<std::string>>(rows.begin() + 1, rows.end()), expected);

  // Radar 1 alone: its yaw difference grows by the drift drive by drive.
  const Outcome one = driveHistory({"--db", db_, "trend", "--radar", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  const auto radar1 = csv(one.out);
  ASSERT_EQ(radar1.size(), drives.size() + 1);
  for (size_t k = 1; k < radar1.size(); ++k)
  {
    SCOPED_TRACE(radar1[k][0]);
    EXPECT_EQ(radar1[k][3], "Radar_point_1");
    EXPECT_NEAR(std::stod(radar1[k][8]), 0.05 + 0.15 * (k - 1), 1e-9);
  }

  const Outcome regressions = driveHistory({"--db", db_, "regressions", "--yaw-limit", "0.5"});
  ASSERT_EQ(regressions.status, 0) << regressions.err;
  const auto found = csv(regressions.out);
  ASSERT_EQ(found.size(), 2u) << regressions.out;
  EXPECT_EQ(found[1][0], "van_7");
  EXPECT_EQ(found[1][1], "Radar_point_1");
  EXPECT_EQ(found[1][2], "yaw_difference_deg");
  EXPECT_EQ(found[1][3], "0.050");
  EXPECT_EQ(found[1][4], "0.800");
  EXPECT_EQ(found[1][6], iso(drives.front().start_s));
  EXPECT_EQ(found[1][7], iso(drives.back().start_s));
  // Within a limit wider than the drift, nothing.
  const Outcome wide = driveHistory({"--db", db_, "regressions", "--yaw-limit", "0.8"});
  EXPECT_EQ(csv(wide.out).size(), 1u) << wide.out;
}

TEST_P(HistoryTest, TrendFiltersByVehicleAndDates)
{
  SKIP_WITHOUT_SERVER();
  const std::vector<FixtureDrive> drives = driftingDrives(0.1);
  storeDrives({drives[0], drives[1], drives[2]}, db_, "van_7");
  storeDrives({drives[3], drives[4], drives[5]}, db_, "truck 3");
  struct Case
  {
    const char* name;
    std::vector<std::string> options;
    std::vector<size_t> drives;  // the drives whose rows are expected
  };
  const auto date = [&](size_t k, double shift) { return iso(drives[k].start_s + shift).substr(0, 10); };
  const std::vector<Case> cases = {
      {"every drive", {}, {0, 1, 2, 3, 4, 5}},
      {"one vehicle", {"--vehicle", "van_7"}, {0, 1, 2}},
      {"the other, with a space", {"--vehicle", "truck 3"}, {3, 4, 5}},
      {"a vehicle not held", {"--vehicle", "bus"}, {}},
      {"since a drive's date", {"--since", date(2, 0)}, {2, 3, 4, 5}},
      {"until a drive's date", {"--until", date(1, 0)}, {0, 1}},
      {"between two drives", {"--since", date(1, kDay), "--until", date(4, -kDay)}, {2, 3}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--db", db_, "trend"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = driveHistory(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> bags;
    for (const auto& row : csv(run.out))
      if (row.at(0) != "drive_start" && (bags.empty() || bags.back() != row.at(2)))
        bags.push_back(row.at(2));
    std::vector<std::string> expected;
    for (size_t k : c.drives)
      expected.push_back(dir_ + "/" + drives[k].name + ".bag");
    EXPECT_EQ(bags, expected);
  }
}

TEST_P(HistoryTest, TheSameBagAndSetUpIsOneRecordAWhatIfItsOwn)
{
  SKIP_WITHOUT_SERVER();
  FixtureDrive d = driftingDrives(0.1)[0];
  const std::string folder = writeDrive(dir_, d);
  for (int i = 0; i < 3; ++i)
  {
    const Outcome run = driveHistory({"--db", db_, "store", "--vehicle", "van_7", folder});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(i == 0 ? "stored " : "replaced "), std::string::npos) << run.err;
  }
  // The same bag judged with another tolerantV, into another folder.
  FixtureDrive what_if = d;
  what_if.name = "drive_0_wider";
  what_if.what_if = true;
  what_if.tolerantV = "0.5";
  const std::string wider = writeDrive(dir_, what_if);
  fs::copy_file(dir_ + "/" + d.name + ".bag", dir_ + "/" + what_if.name + ".bag", fs::copy_options::overwrite_existing);
  ASSERT_EQ(driveHistory({"--db", db_, "store", "--vehicle", "van_7", wider}).status, 0);

  const auto list = csv(driveHistory({"--db", db_, "list"}).out);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1][5], list[2][5]) << "one bag's content";
  EXPECT_NE(list[1][6], list[2][6]) << "two set-ups";
  std::multiset<std::string> marks = {list[1][3], list[2][3]};
  EXPECT_EQ(marks, (std::multiset<std::string>{"0", "1"}));
  // A what-if is not a drive: the trend holds the recorded set-up's rows once.
  const auto trend = csv(driveHistory({"--db", db_, "trend"}).out);
  EXPECT_EQ(trend.size(), d.radars.size() + 1);
  for (size_t i = 1; i < trend.size(); ++i)
    EXPECT_EQ(trend[i][2], dir_ + "/" + d.name + ".bag");

  radar_history::History history(db_);
  EXPECT_EQ(history.connection().query("SELECT count(*) FROM radars").at(0).at(0), std::to_string(2 * d.radars.size()));

  EXPECT_EQ(history.connection().query("SELECT count(*) FROM passes").at(0).at(0),
            std::to_string(2 * d.radars.size() * d.radars[0].passes));
  EXPECT_EQ(history.connection().query("SELECT count(*) FROM mounting").at(0).at(0),
            std::to_string(2 * d.radars.size() * 2));
}

TEST_P(HistoryTest, ABagReportedWithAnotherSetUpIsOneDriveTheLastStored)
{
  SKIP_WITHOUT_SERVER();
  const FixtureDrive d = driftingDrives(0.1)[0];
  const std::string first = writeDrive(dir_, d);
  // The same bag reported with another sensor model: another set-up on the
  // page, no what-if, other figures.
  FixtureDrive other = d;
  other.name = "drive_0_sensors";
  other.tolerantV = "0.4";
  for (FixtureRadar& r : other.radars)
    r.passed -= 50;
  const std::string second = writeDrive(dir_, other);
  fs::copy_file(dir_ + "/" + d.name + ".bag", dir_ + "/" + other.name + ".bag", fs::copy_options::overwrite_existing);
  const auto ratios = [&]
  {
    std::vector<std::string> found;
    for (const auto& row : csv(driveHistory({"--db", db_, "trend"}).out))
      found.push_back(row.at(7));
    return found;
  };
  const auto rollupRatios = [&](const std::string& folder)
  {
    std::vector<std::string> found;
    for (const auto& row : csv(readFile(folder + "/rollup.csv")))
      found.push_back(row.at(5));
    found[0] = "pass_ratio_in_view";
    return found;
  };
  for (const std::string& folder : {first, second, first})
  {
    SCOPED_TRACE(folder);
    ASSERT_EQ(driveHistory({"--db", db_, "store", "--vehicle", "van_7", folder}).status, 0);
    EXPECT_EQ(ratios(), rollupRatios(folder));
  }
  EXPECT_EQ(csv(driveHistory({"--db", db_, "list"}).out).size(), 3u) << "both records held";
}

TEST_P(HistoryTest, ManyWritersAtOnceLoseNothingAndDoubleNothing)
{
  SKIP_WITHOUT_SERVER();
  std::vector<std::string> folders;
  for (int k = 0; k < 10; ++k)
  {
    FixtureDrive d;
    d.name = "day_" + std::to_string(k);
    d.start_s = kFirstDrive + kDay * k;
    for (int n = 0; n < 6; ++n)
    {
      FixtureRadar r;
      r.number = n;
      d.radars.push_back(r);
    }
    folders.push_back(writeDrive(dir_, d));
  }
  // Each folder by a writer of its own, the first three by two writers
  // each, all at once on a database that holds no table yet.
  std::vector<int> pids;
  for (size_t i = 0; i < folders.size() + 3; ++i)
    pids.push_back(startDriveHistory({"--db", db_, "store", "--vehicle", "van_7", folders[i % folders.size()]},
                                     dir_ + "/writer_" + std::to_string(i)));
  for (size_t i = 0; i < pids.size(); ++i)
    EXPECT_EQ(waitFor(pids[i]), 0) << readFile(dir_ + "/writer_" + std::to_string(i) + ".err");

  const auto list = csv(driveHistory({"--db", db_, "list"}).out);
  ASSERT_EQ(list.size(), folders.size() + 1);
  std::set<std::string> bags;
  for (size_t i = 1; i < list.size(); ++i)
  {
    bags.insert(list[i][2]);
    EXPECT_EQ(list[i][4], "Radar_point_0 Radar_point_1 Radar_point_2 Radar_point_3 Radar_point_4 Radar_point_5");
  }
  EXPECT_EQ(bags.size(), folders.size());
  EXPECT_EQ(csv(driveHistory({"--db", db_, "trend"}).out).size(), folders.size() * 6 + 1);
}

TEST_P(HistoryTest, AnOlderSchemaIsUpgradedANewerRefused)
{
  SKIP_WITHOUT_SERVER();
  {
    // A database an earlier radar_history made: version 1, one bag in it.
    const std::unique_ptr<radar_history::Connection> c = radar_history::connect(db_);
    radar_history::migrate(*c, 1);
    c->query(
        "INSERT INTO bags (bag_path, content_hash, start_stamp_s, end_stamp_s, drive_date, vehicle, parameters, "
        "calibration, parameters_hash, calibration_hash, setup_used, setup_hash, what_if, setup_notes, "
        "report_folder, stored_at) VALUES ('/old.bag', 'c0', 1700000000, 1700000600, '2023-11-14', 'van_7', '', '', "
        "'', '', '', 's0', 0, '', '/reports/old', '2023-11-15T08:00:00Z')");
    c->query(
        "INSERT INTO radars (bag_id, position, radar, passes, frames, in_view, pass_ratio_in_view, "
        "yaw_difference_deg) VALUES ((SELECT id FROM bags), 0, 'Radar_point_0', 1, 200, 150, 0.9, 0.25)");
    EXPECT_EQ(radar_history::schemaVersion(*c), 1);
  }
  const Outcome trend = driveHistory({"--db", db_, "trend"});
  ASSERT_EQ(trend.status, 0) << trend.err;
  EXPECT_EQ(trend.out.substr(trend.out.find('\n') + 1),
            "2023-11-14T22:13:20Z,van_7,/old.bag,Radar_point_0,1,200,150,0.9000,0.250,,,\n");
  storeDrives({driftingDrives(0.1)[0]}, db_);
  {
    const std::unique_ptr<radar_history::Connection> c = radar_history::connect(db_);
    EXPECT_EQ(radar_history::schemaVersion(*c), radar_history::kSchemaVersion);
    EXPECT_EQ(c->query("SELECT count(*) FROM mounting").at(0).at(0), "6");
    c->query("UPDATE schema_version SET version = ?", {std::to_string(radar_history::kSchemaVersion + 1)});
  }
  for (const char* verb : {"list", "trend"})
  {
    SCOPED_TRACE(verb);
    const Outcome refused = driveHistory({"--db", db_, verb});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("newer"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(GetParam() == Backend::sqlite ? db_ : "postgresql:///"), std::string::npos)
        << refused.err;
  }
  const std::unique_ptr<radar_history::Connection> c = radar_history::connect(db_);
  EXPECT_EQ(c->query("SELECT count(*) FROM bags").at(0).at(0), "2") << "nothing of it changed";
}

TEST_P(HistoryTest, AnEmptyDatabaseAnswersWithTheHeaderAlone)
{
  SKIP_WITHOUT_SERVER();
  radar_history::History made(db_);  // as the first store makes it
  const std::vector<std::pair<std::string, std::string>> verbs = {
      {"trend",
       "drive_start,vehicle,bag,radar,passes,frames,in_view,pass_ratio_in_view,yaw_difference_deg,"
       "pitch_difference_deg,x_difference_m,y_difference_m\n"},
      {"regressions", "vehicle,radar,figure,from,to,change,from_drive,to_drive,from_bag,to_bag\n"},
      {"list", "drive_start,vehicle,bag,what_if,radars,content_hash,setup_hash,report_folder\n"},
  };
  for (const auto& v : verbs)
  {
    SCOPED_TRACE(v.first);
    const Outcome run = driveHistory({"--db", db_, v.first});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, v.second);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, HistoryTest, testing::Values(Backend::sqlite, Backend::postgresql), backendName);

using BothBackends = HistoryFolders;

TEST_F(BothBackends, GiveTheSameAnswers)
{
  std::string why;
  if (!sharedServer(why))
    GTEST_SKIP() << "no PostgreSQL server of the test's own: " << why;
  const std::string sqlite = newDatabase(Backend::sqlite), postgres = newDatabase(Backend::postgresql);
  const std::vector<FixtureDrive> drives = driftingDrives(0.2);
  storeDrives(drives, sqlite);
  storeDrives(drives, postgres);
  FixtureDrive dropping = drives.back();
  dropping.name = "dropping";
  dropping.start_s += 7 * kDay;
  dropping.radars[0].passed = 100;  // radar 0's pass ratio in view falls
  storeDrives({dropping}, sqlite);
  storeDrives({dropping}, postgres);
  for (const std::vector<std::string>& query :
       std::vector<std::vector<std::string>>{{"trend"},
                                             {"trend", "--radar", "2", "--since", "2026-01-01"},
                                             {"regressions"},
                                             {"list"},
                                             {"regressions", "--ratio-drop", "0.9"}})
  {
    SCOPED_TRACE(query[0]);
    std::vector<std::string> a = {"--db", sqlite}, b = {"--db", postgres};
    a.insert(a.end(), query.begin(), query.end());
    b.insert(b.end(), query.begin(), query.end());
    const Outcome from_sqlite = driveHistory(a), from_postgres = driveHistory(b);
    EXPECT_EQ(from_sqlite.status, 0) << from_sqlite.err;
    EXPECT_GT(csv(from_sqlite.out).size(), 0u);
    EXPECT_EQ(from_sqlite.out, from_postgres.out);
  }
  const auto regressions = csv(driveHistory({"--db", sqlite, "regressions"}).out);
  std::set<std::pair<std::string, std::string>> named;
  for (size_t i = 1; i < regressions.size(); ++i)
    named.insert({regressions[i][1], regressions[i][2]});
  EXPECT_EQ(named, (std::set<std::pair<std::string, std::string>>{{"Radar_point_0", "pass_ratio_in_view"},
                                                                  {"Radar_point_1", "yaw_difference_deg"}}));
}

TEST_F(BothBackends, ADatabaseThatCannotBeUsedIsNamed)
{
  const std::string corrupt = dir_ + "/corrupt.db";
  const std::string garbage(5000, 'x');
  {
    std::ofstream(corrupt, std::ios::binary) << garbage;
  }
  struct Case
  {
    const char* name;
    std::string url, named;
  };
  const std::vector<Case> cases = {
      {"a file that is not a database", corrupt, corrupt},
      {"as an sqlite URL", "sqlite://" + corrupt, corrupt},
      {"a folder that does not exist", "sqlite://" + dir_ + "/missing/history.db", dir_ + "/missing/history.db"},
      {"a file that does not exist: no empty history made", "sqlite://" + dir_ + "/none.db", dir_ + "/none.db"},
      {"a server that is not there", "postgresql:///history?host=" + dir_ + "/nowhere&port=5432",
       "postgresql:///history?host=" + dir_ + "/nowhere"},
      {"a password not shown", "postgresql://me:secret@127.0.0.1:1/history", "postgresql://me:***@127.0.0.1:1"},
      {"a password in the query not shown", "postgresql:///history?host=" + dir_ + "/nowhere&password=secret&user=me",
       "password=***&user=me"},
      {"not a database URL", "history.txt", "history.txt"},
  };
  for (const Case& c : cases)
    for (const char* verb : {"list", "trend"})
    {
      SCOPED_TRACE(std::string(c.name) + ", " + verb);
      const Outcome run = driveHistory({"--db", c.url, verb});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
    }
  EXPECT_EQ(readFile(corrupt), garbage) << "nothing of it overwritten";
  EXPECT_FALSE(fs::exists(corrupt + "-wal"));
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
  EXPECT_FALSE(fs::exists(dir_ + "/none.db"));
}
}  // namespace

namespace
{
TEST(Regressions, NamedCases)
{
  struct Drive
  {
    std::optional<double> yaw_deg, ratio;
  };
  struct Case
  {
    const char* name;
    std::vector<Drive> drives;         // one radar's, oldest first
    std::vector<std::string> figures;  // the regressions expected
  };
  const std::vector<Case> cases = {
      {"holds", {{0.1, 0.9}, {0.12, 0.92}, {0.08, 0.88}}, {}},
      {"yaw drifts beyond the limit", {{0.1, 0.9}, {0.4, 0.9}, {0.7, 0.9}}, {"yaw_difference_deg"}},
      {"yaw jumps back", {{0.6, 0.9}, {0.0, 0.9}}, {"yaw_difference_deg"}},
      {"yaw within the limit", {{0.1, 0.9}, {0.3, 0.9}, {0.55, 0.9}}, {}},
      {"yaw not observable", {{std::nullopt, 0.9}, {std::nullopt, 0.9}}, {}},
      {"the ratio falls", {{0.1, 0.95}, {0.1, 0.9}, {0.1, 0.6}}, {"pass_ratio_in_view"}},
      {"the ratio dips less", {{0.1, 0.95}, {0.1, 0.9}, {0.1, 0.75}}, {}},
      {"the ratio fell earlier and recovered", {{0.1, 0.95}, {0.1, 0.4}, {0.1, 0.9}}, {}},
      {"a drive without a frame in view", {{0.1, 0.95}, {0.1, std::nullopt}}, {}},
      {"both", {{0.0, 0.95}, {1.0, 0.5}}, {"yaw_difference_deg", "pass_ratio_in_view"}},
  };
  radar_history::RegressionLimits limits;
  limits.yaw_limit_deg = 0.5;
  limits.ratio_drop = 0.2;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<radar_history::TrendRow> rows;
    for (size_t k = 0; k < c.drives.size(); ++k)
      for (const char* radar : {"Radar_point_4", "Radar_point_5"})
      {
        radar_history::TrendRow r;
        r.vehicle = "van_7";
        r.radar = radar;
        r.drive_start_s = kFirstDrive + kDay * k;
        r.bag = "/d" + std::to_string(k) + ".bag";
        if (r.radar == "Radar_point_4")
        {
          r.yaw_difference_deg = c.drives[k].yaw_deg;
          r.pass_ratio_in_view = c.drives[k].ratio;
        }
        else  // a radar that holds beside it
        {
          r.yaw_difference_deg = 0.1;
          r.pass_ratio_in_view = 0.9;
        }
        rows.push_back(r);
      }
    std::vector<std::string> figures;
    for (const radar_history::Regression& g : radar_history::findRegressions(rows, limits))
    {
      EXPECT_EQ(g.radar, "Radar_point_4");
      EXPECT_NEAR(g.change, g.to - g.from, 1e-12);
      figures.push_back(g.figure);
    }
    EXPECT_EQ(figures, c.figures);
  }
}

TEST_F(BothBackends, ThePageShowsTheRegressionsFirstAndLinksTheReports)
{
  const std::string db = newDatabase(Backend::sqlite);
  std::vector<FixtureDrive> drives = driftingDrives(0.2);
  drives[1].name = "drive 1 & <more>";
  const std::vector<std::string> folders = storeDrives(drives, db, "van <7> & co");
  fs::remove_all(folders[2]);  // a report folder no longer there
  fs::create_directories(dir_ + "/pages");
  const std::string page_path = dir_ + "/pages/history.html";
  const Outcome run = driveHistory({"--db", db, "page", "--out", page_path});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = readFile(page_path);
  const size_t regression = page.find("Radar_point_1</td><td class=\"l\">yaw_difference_deg");
  ASSERT_NE(regression, std::string::npos);
  EXPECT_LT(regression, page.find("<svg"));
  EXPECT_NE(page.find("Vehicle van &lt;7&gt; &amp; co"), std::string::npos);
  EXPECT_EQ(page.find("<7>"), std::string::npos);
  EXPECT_EQ(page.find("<more>"), std::string::npos);
  EXPECT_NE(page.find("href=\"../drive_0/report.html\""), std::string::npos);
  EXPECT_NE(page.find("href=\"../drive%201%20%26%20%3Cmore%3E/report.html\""), std::string::npos);
  EXPECT_EQ(page.find("drive_2/report.html"), std::string::npos) << "no link to a report that is gone";
  // Three charts per radar, nothing fetched from elsewhere.
  size_t charts = 0;
  for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1))
    ++charts;
  EXPECT_EQ(charts, 3u * drives[0].radars.size());
  EXPECT_EQ(page.find("src="), std::string::npos);
}
}  // namespace

namespace
{
TEST(RecordedSetUp, TheChecksumsOfTheTwoDefinitions)
{
  // The way ROS hashes a definition gives the generated type's checksum: the
  // older one is what bags recorded before the vehicle's name carry.
  EXPECT_EQ(radar_test_tools::md5Hex(radar_test_tools::kDriveSetupDefinition),
            ros::message_traits::MD5Sum<radar_check_msgs::DriveSetup>::value());
  EXPECT_NE(radar_test_tools::md5Hex(radar_test_tools::kOlderDriveSetupDefinition),
            radar_test_tools::md5Hex(radar_test_tools::kDriveSetupDefinition));
}

TEST_F(BothBackends, TheVehicleIsGivenOrRecordedInTheSetUp)
{
  struct Case
  {
    const char* name;
    std::string recorded;
    bool older;
    std::string given;
    std::string vehicle;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"recorded", "van_9", false, "", "van_9"},
      {"given over the recorded one", "van_9", false, "truck_1", "truck_1"},
      {"an older set-up, given", "", true, "van_3", "van_3"},
      {"an older set-up, none given", "", true, "", ""},
      {"none recorded, none given", "", false, "", ""},
  };
  for (size_t i = 0; i < cases.size(); ++i)
  {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string db = newDatabase(Backend::sqlite);
    FixtureDrive d = driftingDrives(0.1)[0];
    d.name = "drive_" + std::to_string(i);
    d.recorded_vehicle = c.recorded;
    d.older_setup = c.older;
    const std::string folder = writeDrive(dir_, d);
    std::vector<std::string> args = {"--db", db, "store", folder};
    if (!c.given.empty())
      args.insert(args.begin() + 3, {"--vehicle", c.given});
    const Outcome stored = driveHistory(args);
    const auto list = csv(driveHistory({"--db", db, "list"}).out);
    if (c.vehicle.empty())
    {
      EXPECT_EQ(stored.status, 1);
      EXPECT_NE(stored.err.find("give --vehicle NAME"), std::string::npos) << stored.err;
      EXPECT_EQ(list.size(), 1u);
      continue;
    }
    EXPECT_EQ(stored.status, 0) << stored.err;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1][1], c.vehicle);
    // The recorded parameters and calibration, of either version of the message.
    radar_history::History history(db);
    const auto setup = history.connection().query("SELECT parameters, calibration FROM bags");
    EXPECT_NE(setup.at(0).at(0).value().find("# radar 1\nradar_num: \"1\"\ntolerantV: 0.3\n"), std::string::npos);
    EXPECT_EQ(setup[0][1].value(), "Radar4D_0=3.6,0,0.5,0,0,0\n");
  }
}
}  // namespace

namespace
{
TEST_F(BothBackends, WrongOptionsAreRefusedWithTheUsage)
{
  const std::string db = newDatabase(Backend::sqlite);
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    std::string named;  // in the message
  };
  const std::vector<Case> cases = {
      {"no database", {"trend"}, "--db"},
      {"no verb", {"--db", db}, "no verb"},
      {"an unknown verb", {"--db", db, "drift"}, "drift"},
      {"an option of another verb", {"--db", db, "trend", "--yaw-limit", "1"}, "yaw-limit"},
      {"a date that is none", {"--db", db, "trend", "--since", "last week"}, "last week"},
      {"a radar that is none", {"--db", db, "trend", "--radar", "front"}, "front"},
      {"a limit that is no number", {"--db", db, "regressions", "--yaw-limit", "wide"}, "yaw-limit"},
      {"a page without its file", {"--db", db, "page"}, "--out"},
      {"nothing to store", {"--db", db, "store", "--vehicle", "van_7"}, "no report folder"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Outcome run = driveHistory(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: drive_history"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(db.substr(9))) << "no database made for a wrong command";
}

TEST_F(BothBackends, FoldersAreReadByColumnNameAndAnIncompleteOneIsRefused)
{
  const std::string db = newDatabase(Backend::sqlite);
  FixtureDrive d = driftingDrives(0.1)[2];
  const std::string folder = writeDrive(dir_, d);
  const auto rollup = csv(readFile(folder + "/rollup.csv"));
  const auto passes = csv(readFile(folder + "/passes.csv"));
  // The same files with their columns in another order, as an older
  // roll-up without the mounting differences.
  const auto rewrite = [](const std::string& path, const std::vector<std::vector<std::string>>& records,
                          const std::vector<std::string>& columns)
  {
    std::string text;
    for (const auto& r : records)
    {
      for (size_t c = 0; c < columns.size(); ++c)
      {
        const size_t at = std::find(records[0].begin(), records[0].end(), columns[c]) - records[0].begin();
        text += (c ? "," : "") + r.at(at);
      }
      text += "\n";
    }
    std::ofstream(path, std::ios::binary) << text;
  };
  rewrite(folder + "/rollup.csv", rollup, {"radar", "pass_ratio_in_view", "in_view", "frames", "passes", "bag"});
  rewrite(folder + "/passes.csv", passes,
          {"farthest_pass_m", "nearest_pass_m", "pass_ratio_in_view", "passed_frames", "in_view", "frames", "closest_m",
           "end_stamp", "start_stamp", "pass", "radar"});
  // A second folder whose run has not finished: no report.html yet.
  FixtureDrive unfinished = d;
  unfinished.name = "unfinished";
  const std::string partial = writeDrive(dir_, unfinished);
  fs::remove(partial + "/report.html");

  const Outcome stored = driveHistory({"--db", db, "store", "--vehicle", "van_7", partial, folder});
  EXPECT_EQ(stored.status, 1);
  EXPECT_NE(stored.err.find(partial + "/report.html"), std::string::npos) << stored.err;
  const auto trend = csv(driveHistory({"--db", db, "trend"}).out);
  ASSERT_EQ(trend.size(), rollup.size());
  for (size_t i = 1; i < trend.size(); ++i)
  {
    SCOPED_TRACE(trend[i][3]);
    EXPECT_EQ(trend[i][2], rollup[i][0]);
    // radar, passes, frames, in_view, ratio as the roll-up had them; no differences.
    EXPECT_EQ(std::vector<std::string>(trend[i].begin() + 3, trend[i].begin() + 8),
              std::vector<std::string>(rollup[i].begin() + 1, rollup[i].begin() + 6));
    EXPECT_EQ(std::vector<std::string>(trend[i].begin() + 8, trend[i].end()), std::vector<std::string>(4, ""));
  }
  radar_history::History history(db);
  const auto stored_passes = history.connection().query(
      "SELECT radar, pass, passed_frames, pass_ratio_in_view FROM passes ORDER BY radar, pass");
  ASSERT_EQ(stored_passes.size(), passes.size() - 1);
  for (size_t i = 0; i < stored_passes.size(); ++i)
  {
    EXPECT_EQ(stored_passes[i][0].value(), passes[i + 1][0]);
    EXPECT_EQ(stored_passes[i][1].value(), passes[i + 1][1]);
    EXPECT_EQ(stored_passes[i][2].value(), passes[i + 1][7]);
    EXPECT_NEAR(std::stod(stored_passes[i][3].value()), std::stod(passes[i + 1][8]), 1e-12);
  }
}
}  // namespace
