// drive_report's mounting estimate on the simulator's drives (written to
// bags by the radar_sim program): with radars mounted otherwise than the
// calibration file says, the table, mounting.csv, the residuals and the
// page's mounting section appear, the corrected file (--write-calib) is
// within the targets of the true mounting
// and keeps every other line, and with it the mis-mounted radars pass as
// often as with their true mountings on the same drive; with the nominal file
// and correct mountings the table shows no difference.
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>

#include "area_gate/radar_calib_config.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::develProgram;
using radar_test_tools::NodeProcess;
using radar_test_tools::readFile;
using radar_test_tools::writeFile;

namespace
{
const double kTimeout = 120;
const double kDeg = 3.141592653589793 / 180;
const double kYawToleranceDeg = 0.1, kPitchToleranceDeg = 0.2, kPositionTolerance = 0.05;

// The demo's site: the object at 121, 31 in the check rectangle.
const char kSite[] =
    "target_longitude: 121.0\ntarget_latitude: 31.0\npolygon_method: 0\n"
    "dis_x_far: 2.0\ndis_x_close: 2.0\ndis_y_left: 1.5\ndis_y_right: 1.5\n"
    "tolerantV: 0.3\ncheck_frame_count: 3\ncheck_frame_number: 5\n";

std::string nominalCalibration() { return ros::package::getPath("area_gate") + "/config/radars.conf"; }

RadarCalibConfigSet readSet(const std::string& path)
{
  RadarCalibConfigSet set = {};
  EXPECT_EQ(readRadarCalibrationConfig(path.c_str(), &set), 0) << path;
  return set;
}

// Passing frames of radar `n` in a report folder.
int passes(const std::string& dir, int n)
{
  std::istringstream csv(readFile(dir + "/verdicts_" + std::to_string(n) + ".csv"));
  std::string row;
  std::getline(csv, row);  // the header
  int count = 0;
  while (std::getline(csv, row))
  {
    // The pass column is the eighth.
    std::istringstream fields(row);
    std::string field;
    for (int i = 0; i < 8; ++i)
      std::getline(fields, field, ',');
    count += field == "1" ? 1 : 0;
  }
  return count;
}

// Each radar of `got` within the targets of `want`; height and roll alike.
void expectWithinTargets(const RadarCalibConfigSet& got, const RadarCalibConfigSet& want)
{
  for (int n = 0; n < 6; ++n)
  {
    SCOPED_TRACE("radar " + std::to_string(n));
    EXPECT_NEAR(std::remainder(got[n].yaw - want[n].yaw, 2 * 3.141592653589793) / kDeg, 0, kYawToleranceDeg);
    EXPECT_NEAR((got[n].pitch - want[n].pitch) / kDeg, 0, kPitchToleranceDeg);
    EXPECT_NEAR(got[n].pos_x, want[n].pos_x, kPositionTolerance);
    EXPECT_NEAR(got[n].pos_y, want[n].pos_y, kPositionTolerance);
    EXPECT_EQ(got[n].pos_z, want[n].pos_z);
    EXPECT_EQ(got[n].roll, want[n].roll);
  }
}

class ReportMounting : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("report_mounting_");
    writeFile(dir + "/site.yaml", kSite);
    // The simulator writes bags without a master: none is asked.
    setenv("ROS_MASTER_URI", "http://127.0.0.1:1", 1);
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  // The default drive past the object with the true mountings of `truth`.
  std::string drive(const std::string& name, const std::string& truth)
  {
    const std::string bag = dir + "/" + name;
    NodeProcess sim(develProgram("radar_sim", "radar_sim"),
                    {"_bag:=" + bag, "_radars:=0,1,2,3,4,5", "_calib_file_path:=" + truth, "_target_longitude:=121.0",
                     "_target_latitude:=31.0"});
    EXPECT_EQ(0, sim.wait(kTimeout)) << sim.err();
    return bag;
  }

  int report(const std::string& bag, const std::string& calib, const std::string& out,
             const std::vector<std::string>& more = {})
  {
    std::vector<std::string> args = {"--params", dir + "/site.yaml", "--calib", calib, "--out", out};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(bag);
    program.reset(new NodeProcess(develProgram("radar_report", "drive_report"), args, dir));
    return program->wait(kTimeout);
  }

  std::string dir;
  std::unique_ptr<NodeProcess> program;
};
}  // namespace

TEST_F(ReportMounting, CorrectedFileFromAMisMountedDrive)
{
  // Radar 1 yawed, pitched and moved; radar 4 (rear) yawed and pitched.
  std::string truth = readFile(nominalCalibration());
  const std::string line1 = "Radar4D_1 = 3.4,0.8,0.5,45.0,0.0,0.0", line4 = "Radar4D_4 = -0.9,-0.8,0.5,-135.0,0.0,0.0";
  ASSERT_NE(truth.find(line1), std::string::npos);
  ASSERT_NE(truth.find(line4), std::string::npos);
  truth.replace(truth.find(line1), line1.size(), "Radar4D_1 = 3.65,0.55,0.5,48.5,-2.5,0.0");
  truth.replace(truth.find(line4), line4.size(), "Radar4D_4 = -0.9,-0.8,0.5,-139.0,3.0,0.0");
  writeFile(dir + "/truth.conf", truth);
  const std::string bag = drive("mis.bag", dir + "/truth.conf");
  const std::string nominal_bag = drive("nominal.bag", nominalCalibration());

  ASSERT_EQ(0, report(bag, nominalCalibration(), dir + "/before", {"--write-calib", dir + "/corrected.conf"}))
      << program->err();
  const std::string summary = readFile(dir + "/before/summary.txt");
  EXPECT_NE(summary.find("Mounting estimate"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Radar_point_1   yaw_deg"), std::string::npos) << summary;
  EXPECT_NE(readFile(dir + "/before/mounting.csv").find("Radar_point_4,yaw_radial_speed_deg,"), std::string::npos);
  for (int n = 0; n < 6; ++n)
    EXPECT_EQ(readFile(dir + "/before/mounting_residuals_" + std::to_string(n) + ".csv")
                  .rfind("azimuth_deg,before,after\n", 0),
              0u)
        << n;
  // The roll-up row of each radar: the estimate minus the calibration.
  const std::string rollup = readFile(dir + "/before/rollup.csv");
  EXPECT_EQ(0u, rollup.find("bag,radar,passes,frames,in_view,pass_ratio_in_view,yaw_difference_deg,"
                            "pitch_difference_deg,x_difference_m,y_difference_m,setup_problems\n"))
      << rollup;
  const std::map<int, std::vector<double>> differences = {{0, {0, 0, 0, 0}}, {1, {3.5, -2.5, 0.25, -0.25}}};
  for (const auto& d : differences)
  {
    SCOPED_TRACE("roll-up of radar " + std::to_string(d.first));
    const std::string key = ",Radar_point_" + std::to_string(d.first) + ",";
    const size_t at = rollup.find(key);
    ASSERT_NE(std::string::npos, at) << rollup;
    std::vector<std::string> fields;
    std::istringstream line(rollup.substr(at + 1, rollup.find('\n', at) - at - 1));
    for (std::string f; std::getline(line, f, ',');)
      fields.push_back(f);
    ASSERT_EQ(9u, fields.size()) << rollup;  // from the radar on
    for (size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(d.second[i], std::stod(fields[5 + i]), i < 2 ? 0.2 : 0.05) << fields[5 + i];
  }
  const std::string page = readFile(dir + "/before/report.html");
  EXPECT_NE(page.find("<h2>Mounting estimate</h2><pre>Mounting estimate ("), std::string::npos);

  // Every radar's corrected line within the targets of its true mounting;
  // comments and roll as they were.
  const std::string corrected = readFile(dir + "/corrected.conf");
  EXPECT_NE(corrected.find("# front left corner\n"), std::string::npos) << corrected;
  expectWithinTargets(readSet(dir + "/corrected.conf"), readSet(dir + "/truth.conf"));

  // With the corrected file the mis-mounted radars pass as often as they do
  // with their true mountings on the same drive.
  ASSERT_EQ(0, report(bag, dir + "/corrected.conf", dir + "/after")) << program->err();
  ASSERT_EQ(0, report(bag, dir + "/truth.conf", dir + "/truth")) << program->err();
  for (int n = 0; n < 6; ++n)
  {
    SCOPED_TRACE("radar " + std::to_string(n));
    const int before = passes(dir + "/before", n), after = passes(dir + "/after", n),
              true_file = passes(dir + "/truth", n);
    if (n == 1 || n == 4)
    {
      EXPECT_LT(before, true_file - 20);  // the fault shows with the nominal file
    }
    EXPECT_NEAR(after, true_file, 1);
  }

  // The nominal drive with the nominal file: nothing to correct.
  SCOPED_TRACE("the nominal drive");
  ASSERT_EQ(0, report(nominal_bag, nominalCalibration(), dir + "/nominal", {"--write-calib", dir + "/same.conf"}))
      << program->err();
  expectWithinTargets(readSet(dir + "/same.conf"), readSet(nominalCalibration()));
}

TEST_F(ReportMounting, WriteCalibTakesOneBag)
{
  EXPECT_EQ(2, report("a.bag", nominalCalibration(), dir + "/out", {"--write-calib", dir + "/c.conf", "b.bag"}));
  EXPECT_NE(program->err().find("--write-calib takes exactly one bag"), std::string::npos) << program->err();
}
