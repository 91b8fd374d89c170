// drive_report and the history: a bag whose set-up was recorded before the
// vehicle's name was appended to the message is still reported with it; with
// --db each complete report is stored (the same bag once), and drives of one
// vehicle on several days with one radar's yaw drifting show the drift in
// drive_history's trend and that radar alone in its regressions; a database
// that cannot be opened or reached leaves the report written and fails the
// run naming it. No master.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>
#include <rosbag/bag.h>
#include <rosbag/view.h>

#include "area_gate/drive_setup.h"
#include "drive_bags.h"
#include "radar_history/csv_records.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/older_drive_setup.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::develProgram;
using radar_test_tools::NodeProcess;
using radar_test_tools::readFile;
using radar_test_tools::writeFile;

namespace
{
const double kTimeout = 60;
const double kDay = 86400;  // s

using Records = std::vector<std::vector<std::string>>;

// The records of `csv` below its header, as maps of column to field.
std::vector<std::map<std::string, std::string>> rowsOf(const std::string& csv)
{
  const Records records = radar_history::csvRecords(csv);
  std::vector<std::map<std::string, std::string>> rows;
  for (size_t r = 1; r < records.size(); ++r)
  {
    std::map<std::string, std::string> row;
    for (size_t c = 0; c < records[0].size() && c < records[r].size(); ++c)
      row[records[0][c]] = records[r][c];
    rows.push_back(row);
  }
  return rows;
}

class ReportHistory : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("report_history_");
    // The simulator writes bags without a master: none is asked.
    setenv("ROS_MASTER_URI", "http://127.0.0.1:1", 1);
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  int run(const std::string& package, const std::string& program_name, const std::vector<std::string>& args)
  {
    program.reset(new NodeProcess(develProgram(package, program_name), args, dir));
    return program->wait(kTimeout);
  }

  std::string dir;
  std::unique_ptr<NodeProcess> program;
};

TEST_F(ReportHistory, ASetUpRecordedInTheOlderLayoutIsReportedWithIt)
{
  drive_bags::Scene scene;
  radar_check_msgs::DriveSetup setup;
  setup.stamp = ros::Time(drive_bags::kStart);
  setup.version = "0.1.0";
  setup.radars = {0};
  setup.gate_parameters = {drive_bags::objectParams(scene)};
  setup.calib_file_path = "/vehicle/radars.conf";
  setup.calib_file_text = "Radar4D_0 = 0,0,0,0,0,0\n";
  setup.vehicle = "van_7";
  struct Case
  {
    const char* name;
    bool older;
  };
  std::map<bool, Records> rollups;
  for (const Case& c : {Case{"the set-up as recorded now", false}, Case{"the older layout", true}})
  {
    SCOPED_TRACE(c.name);
    const std::string bag = dir + "/" + (c.older ? "older" : "now") + ".bag", out = bag.substr(0, bag.size() - 4);
    setup.recorded_by = c.name;
    drive_bags::writeDrive(bag, scene);
    {
      rosbag::Bag b(bag, rosbag::bagmode::Append);
      if (c.older)
        b.write(kDriveSetupTopic, setup.stamp, radar_test_tools::olderDriveSetup(setup));
      else
        b.write(kDriveSetupTopic, setup.stamp, setup);
    }
    ASSERT_EQ(0, run("radar_report", "drive_report", {"--out", out, bag})) << program->err();
    const std::string summary = readFile(out + "/summary.txt");
    EXPECT_NE(std::string::npos, summary.find(std::string("Set-up: the set-up recorded in the bag by ") + c.name))
        << summary;
    EXPECT_EQ(setup.calib_file_text, readFile(out + "/recorded_calibration.conf"));
    Records rollup = radar_history::csvRecords(readFile(out + "/rollup.csv"));
    ASSERT_GT(rollup.size(), 1u);
    for (auto& record : rollup)
      record.erase(record.begin());  // the bag's name
    rollups[c.older] = rollup;
  }
  // The same recorded set-up, so the same judging.
  EXPECT_EQ(rollups[false], rollups[true]);
}

// The simulated drive at `bag` with the set-up its vehicle's gate had: the
// site's parameters for every radar, the calibration file `calib_text` (not
// the mountings the simulator drove with) and the vehicle van_7.
void recordedAsConfigured(const std::string& bag, const std::string& site, const std::string& calib_text)
{
  const std::string simulated = bag + ".simulated";
  ASSERT_EQ(0, std::rename(bag.c_str(), simulated.c_str()));
  {
    rosbag::Bag in(simulated, rosbag::bagmode::Read), out(bag, rosbag::bagmode::Write);
    for (const rosbag::MessageInstance& m : rosbag::View(in))
    {
      if (m.getTopic() != kDriveSetupTopic)
      {
        out.write(m.getTopic(), m.getTime(), m);
        continue;
      }
      radar_check_msgs::DriveSetup setup = *m.instantiate<radar_check_msgs::DriveSetup>();
      setup.gate_parameters.assign(setup.radars.size(), site);
      setup.calib_file_text = calib_text;
      setup.vehicle = "van_7";
      out.write(m.getTopic(), m.getTime(), setup);
    }
  }
  std::remove(simulated.c_str());
}

// Drives of one vehicle on several days reported into a history.
TEST_F(ReportHistory, DrivesOfSeveralDaysGiveTheDriftOfTheRadarThatMoved)
{
  const std::string nominal = ros::package::getPath("area_gate") + "/config/radars.conf";
  const std::string site =
      "target_longitude: 121.0\ntarget_latitude: 31.0\npolygon_method: 0\n"
      "dis_x_far: 2.0\ndis_x_close: 2.0\ndis_y_left: 1.5\ndis_y_right: 1.5\n";
  // Radar 1's yaw loosens by kStepDeg a day; radar 0 holds.
  const std::string line1 = "Radar4D_1 = 3.4,0.8,0.5,45.0,0.0,0.0";
  const double kNominalYawDeg = 45.0, kStepDeg = 0.4, kToleranceDeg = 0.1;
  const int kDrives = 4;
  std::vector<std::string> bags;
  for (int day = 0; day < kDrives; ++day)
  {
    std::string truth = readFile(nominal);
    ASSERT_NE(truth.find(line1), std::string::npos);
    truth.replace(truth.find(line1), line1.size(),
                  "Radar4D_1 = 3.4,0.8,0.5," + std::to_string(kNominalYawDeg + day * kStepDeg) + ",0.0,0.0");
    const std::string calib = dir + "/truth_" + std::to_string(day) + ".conf";
    writeFile(calib, truth);
    bags.push_back(dir + "/day_" + std::to_string(day) + ".bag");
    ASSERT_EQ(0, run("radar_sim", "radar_sim",
                     {"_bag:=" + bags.back(), "_radars:=0,1", "_calib_file_path:=" + calib, "_target_longitude:=121.0",
                      "_target_latitude:=31.0", "_duration:=9.0",
                      "_start_stamp:=" + std::to_string(static_cast<long>(drive_bags::kStart + day * kDay))}))
        << program->err();
    recordedAsConfigured(bags.back(), site, readFile(nominal));
  }
  const std::string db = "sqlite://" + dir + "/history.db";
  // The vehicle's name and set-up as recorded.
  const std::vector<std::string> common = {"--db", db};
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--jobs", "2", "--out", dir + "/week"});
  args.insert(args.end(), bags.begin(), bags.end());
  ASSERT_EQ(0, run("radar_report", "drive_report", args)) << program->err();
  // The first drive again, alone: still one record of it.
  args = common;
  args.insert(args.end(), {"--out", dir + "/again", bags.front()});
  ASSERT_EQ(0, run("radar_report", "drive_report", args)) << program->err();

  ASSERT_EQ(0, run("radar_history", "drive_history", {"--db", db, "list"})) << program->err();
  const auto drives = rowsOf(program->out());
  ASSERT_EQ(drives.size(), bags.size()) << program->out();
  for (size_t i = 0; i < drives.size(); ++i)
  {
    SCOPED_TRACE(bags[i]);
    EXPECT_EQ(drives[i].at("vehicle"), "van_7");
    EXPECT_EQ(drives[i].at("bag"), bags[i]);
    // The folder the report stays in (the first one's last).
    EXPECT_EQ(drives[i].at("report_folder"), i == 0 ? dir + "/again" : dir + "/week/day_" + std::to_string(i));
  }

  ASSERT_EQ(0, run("radar_history", "drive_history", {"--db", db, "trend"})) << program->err();
  const auto trend = rowsOf(program->out());
  ASSERT_EQ(trend.size(), 2u * kDrives) << program->out();
  for (size_t i = 0; i < trend.size(); ++i)
  {
    const auto& row = trend[i];
    SCOPED_TRACE(row.at("bag") + " " + row.at("radar"));
    EXPECT_EQ(row.at("bag"), bags[i / 2]);
    const double drift_deg = row.at("radar") == "Radar_point_1" ? (i / 2) * kStepDeg : 0;
    ASSERT_FALSE(row.at("yaw_difference_deg").empty());
    EXPECT_NEAR(std::fabs(std::stod(row.at("yaw_difference_deg"))), drift_deg, kToleranceDeg);
  }

  ASSERT_EQ(0, run("radar_history", "drive_history", {"--db", db, "regressions"})) << program->err();
  const std::string regressions = program->out();
  EXPECT_NE(std::string::npos, regressions.find("Radar_point_1")) << regressions;
  EXPECT_EQ(std::string::npos, regressions.find("Radar_point_0")) << regressions;
}

TEST_F(ReportHistory, ADatabaseThatCannotBeReachedLeavesTheReportWritten)
{
  drive_bags::Scene scene;
  const std::string bag = dir + "/a.bag";
  drive_bags::writeDrive(bag, scene);
  writeFile(dir + "/object.yaml", drive_bags::objectParams(scene));
  writeFile(dir + "/radars.conf", "Radar4D_0 = 0,0,0,0,0,0\n");
  struct Case
  {
    const char* name;
    std::string url;
    std::string named;  // as the message names it
    std::string secret;
  };
  const std::vector<Case> cases = {
      {"a server that does not answer", "postgresql://tester:s3cret@127.0.0.1:1/history",
       "postgresql://tester:***@127.0.0.1:1/history", "s3cret"},
      {"a file in a folder that does not exist", "sqlite://" + dir + "/missing/history.db", dir + "/missing/history.db",
       ""},
  };
  for (const Case& c : cases)
    for (const char* jobs : {"1", "2"})
    {
      SCOPED_TRACE(std::string(c.name) + ", --jobs " + jobs);
      const std::string out = dir + "/out_" + jobs;
      EXPECT_EQ(1, run("radar_report", "drive_report",
                       {"--params", dir + "/object.yaml", "--calib", dir + "/radars.conf", "--db", c.url, "--vehicle",
                        "van_7", "--jobs", jobs, "--folder-per-bag", "--out", out, bag}));
      const std::string err = program->err();
      EXPECT_NE(std::string::npos, err.find("a.bag: the report is not stored in the history")) << err;
      EXPECT_NE(std::string::npos, err.find(c.named)) << err;
      if (!c.secret.empty())
      {
        EXPECT_EQ(std::string::npos, err.find(c.secret)) << err;
      }
      // The report is written and complete.
      EXPECT_NE(std::string::npos, readFile(out + "/a/report.html").find("</html>"));
      EXPECT_EQ(2u, radar_history::csvRecords(readFile(out + "/rollup.csv")).size());
    }
}
}  // namespace
