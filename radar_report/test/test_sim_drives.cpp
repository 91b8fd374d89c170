// The report on drives the simulator writes: a loop past the object twice
// gives two passes per radar, the in-view decision of the sensor model
// agrees with the simulator's truth, the truth joins every verdict of a long
// drive, and the report does not depend on how many CPUs judge the radars.
#include <sched.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>
#include <rosbag/bag.h>
#include <rosbag/view.h>

#include "radar_report/bag_report.h"
#include "radar_report/gate_setup.h"
#include "radar_report/report_files.h"
#include "area_gate/params_yaml.h"
#include "judged_verdicts.h"
#include "radar_sim/radar_sim.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using namespace radar_report;

namespace
{
class SimDrives : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ros::Time::init();  // the simulator stamps the bag's set-up with the wall clock
    dir = radar_test_tools::makeTempDir("sim_drives_");
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  // Writes the drive of `config` and processes it with the gate's
  // rectangle around the simulator's object, the verdicts to `sinks`.
  void report(radar_sim::SimConfig config, double pass_distance, BagReport& out, GateSetup* used = nullptr,
              const SinkFn& sinks = nullptr)
  {
    const std::string calib = ros::package::getPath("area_gate") + "/config/radars.conf";
    config.bag = dir + "/drive.bag";
    config.overwrite = true;  // each case writes the same path
    std::vector<radar_sim::Mounting> mountings;
    std::string error;
    ASSERT_TRUE(radar_sim::loadMountings(calib, config.radars, mountings, error)) << error;
    ASSERT_TRUE(radar_sim::writeBag(config, radar_sim::makeDrive(config, mountings), error)) << error;
    XmlRpc::XmlRpcValue params;
    std::ostringstream yaml;
    yaml.precision(17);
    yaml << "polygon_method: 0\ntarget_longitude: " << config.drive.target_longitude
         << "\ntarget_latitude: " << config.drive.target_latitude << "\n";
    ASSERT_EQ("", yamlToXmlRpc(yaml.str(), params));
    GateSetup setup;
    std::vector<std::string> changed;
    ASSERT_EQ("", configureGate(params, calib, "", setup, changed));
    setup.pass_distance = pass_distance;
    ASSERT_EQ("", processBag(config.bag, setup, {}, out, nullptr, sinks));
    if (used)
      *used = setup;
  }

  // The simulator's truth in the bag at `path`: in view, by radar topic and
  // frame seq.
  static std::map<std::pair<std::string, uint32_t>, bool> truthOf(const std::string& path)
  {
    std::map<std::pair<std::string, uint32_t>, bool> truth;
    rosbag::Bag bag(path, rosbag::bagmode::Read);
    for (const rosbag::MessageInstance& m : rosbag::View(bag))
      if (const radar_check_msgs::SimTruth::ConstPtr t = m.instantiate<radar_check_msgs::SimTruth>())
        truth[{t->radar_topic, t->seq}] = t->in_view;
    return truth;
  }

  std::string dir;
};
}  // namespace

// A loop of 20 s (10 m/s turning 18 degrees a second) that starts 10 m
// before the object: the object comes by at the start and once more a lap
// later; between the two it is farther than the pass distance.
TEST_F(SimDrives, TwoDrivesPastTheObjectAreTwoPassesPerRadar)
{
  radar_sim::SimConfig config;
  config.radars = {0, 2, 4};
  config.drive.start_distance = 10;
  config.drive.turn_rate = 18;
  config.drive.duration = 30;
  BagReport r;
  JudgedVerdicts judged;
  report(config, 30, r, nullptr, judged.sinks());
  ASSERT_EQ(3u, r.radars.size());
  for (const RadarRun& run : r.radars)
  {
    SCOPED_TRACE(run.topic);
    const radar_summary::RadarRow& row = r.summary.radars.at("Radar_point_" + run.radar_num);
    ASSERT_EQ(2u, row.passes.size());
    const radar_summary::PassRow& first = row.passes[0];
    const radar_summary::PassRow& second = row.passes[1];
    // The first starts with the drive, the second when the object is 30 m
    // ahead again; both end a lap (20 s) apart.
    EXPECT_EQ(judged.verdicts.at(run.radar_num).front().header.stamp, first.start_stamp);
    EXPECT_NEAR(20, (second.end_stamp - first.end_stamp).toSec(), 0.1);
    EXPECT_GT(second.frames, first.frames);
    EXPECT_LT(first.closest_m, 4);
    EXPECT_LT(second.closest_m, 4);
    EXPECT_LT(first.frames + second.frames, row.frames);  // the frames between are in no pass
  }
  // Radar 0 looks ahead: it sees the object on both passes (the first from
  // 10 m ahead only, its window filling first) and passes there.
  const radar_summary::RadarRow& front = r.summary.radars.at("Radar_point_0");
  EXPECT_GT(front.passes[0].in_view, 5u);
  EXPECT_GT(front.passes[0].passed_in_view, 5u);
  EXPECT_GT(front.passes[1].in_view, 20u);
  EXPECT_GT(front.passes[1].passRatioInView(), 0.9);
}

// The default drive with every radar: the sensor model with the simulator's
// defaults says "in view" where the simulator's truth does, frame by frame.
TEST_F(SimDrives, InViewAgreesWithTheSimulatorsTruth)
{
  radar_sim::SimConfig config;
  config.radars = {0, 1, 2, 3, 4, 5};
  BagReport r;
  JudgedVerdicts judged;
  report(config, 100, r, nullptr, judged.sinks());
  const std::map<std::pair<std::string, uint32_t>, bool> truth = truthOf(dir + "/drive.bag");
  size_t frames = 0, agree = 0, in_view = 0;
  for (const RadarRun& run : r.radars)
  {
    SCOPED_TRACE(run.topic);
    const std::vector<radar_check_msgs::Verdict>& verdicts = judged.verdicts.at(run.radar_num);
    const std::vector<radar_summary::FrameFacts>& facts = judged.facts.at(run.radar_num);
    ASSERT_EQ(verdicts.size(), facts.size());
    size_t radar_agree = 0;
    for (size_t i = 0; i < verdicts.size(); ++i)
    {
      const auto it = truth.find({verdicts[i].radar_topic, verdicts[i].seq});
      ASSERT_NE(truth.end(), it);
      radar_agree += (facts[i].in_view == 1) == it->second ? 1 : 0;
      in_view += it->second ? 1 : 0;
    }
    EXPECT_GE(radar_agree, 0.98 * verdicts.size());
    frames += verdicts.size();
    agree += radar_agree;
  }
  EXPECT_EQ(6u * 241, frames);
  EXPECT_GE(agree, 0.98 * frames);
  // Both answers occur: the object is in view of some radars some of the time.
  EXPECT_GT(in_view, frames / 5);
  EXPECT_LT(in_view, frames);
}

// A drive of far more frames than the summary keeps waiting for their
// partners: the truth of every frame is joined to its verdict, so the
// summary's in-view counts by the truth are those of every frame.
TEST_F(SimDrives, TheTruthJoinsEveryVerdictOfALongDrive)
{
  radar_sim::SimConfig config;
  config.radars = {0, 3};
  config.drive.duration = 75;  // 1,500 frames a radar
  config.drive.start_distance = 300;
  BagReport r;
  JudgedVerdicts judged;
  report(config, 100, r, nullptr, judged.sinks());
  const std::map<std::pair<std::string, uint32_t>, bool> truth = truthOf(dir + "/drive.bag");
  for (const RadarRun& run : r.radars)
  {
    SCOPED_TRACE(run.topic);
    uint64_t in_view = 0, passed_in_view = 0;
    const std::vector<radar_check_msgs::Verdict>& verdicts = judged.verdicts.at(run.radar_num);
    ASSERT_GT(verdicts.size(), 1400u);
    for (const radar_check_msgs::Verdict& v : verdicts)
      if (truth.at({v.radar_topic, v.seq}))
      {
        ++in_view;
        passed_in_view += v.passed ? 1 : 0;
      }
    const radar_summary::RadarRow& row = r.summary.radars.at("Radar_point_" + run.radar_num);
    EXPECT_EQ(verdicts.size(), row.truth_frames);
    EXPECT_GT(in_view, 0u);
    EXPECT_EQ(in_view, row.truth_in_view_verdicts);
    EXPECT_EQ(passed_in_view, row.truth_passed_in_view);
  }
}

// The six radars of a turning drive judged on one thread (one CPU: the
// bag's reader and one gate thread share it), on two (three CPUs) and on as
// many as there are radars (seven or all): every file of the report is the same, byte for byte
// (verdicts in each radar's order, the summary, the map's nearest area).
TEST_F(SimDrives, TheReportDoesNotDependOnHowManyCpusJudgeTheRadars)
{
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(0, sched_getaffinity(0, sizeof allowed, &allowed));
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed))
      cpus.push_back(cpu);
  if (cpus.size() < 3)
    GTEST_SKIP() << "needs 3 CPUs, has " << cpus.size();
  radar_sim::SimConfig config;
  config.radars = {0, 1, 2, 3, 4, 5};
  config.drive.start_distance = 60;
  config.drive.turn_rate = 6;
  config.drive.duration = 20;
  std::map<std::string, std::string> first;
  for (size_t count : {size_t{1}, size_t{3}, std::min<size_t>(cpus.size(), 7)})
  {
    SCOPED_TRACE(std::to_string(count) + " CPUs");
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t i = 0; i < count; ++i)
      CPU_SET(cpus[i], &some);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof some, &some));
    BagReport r;
    GateSetup setup;
    const std::string out = dir + "/report_" + std::to_string(count);
    VerdictFiles verdict_files(out, false);
    report(config, 100, r, &setup, [&](const RadarRun& run) { return verdict_files.sinkFor(run); });
    ASSERT_EQ(0, sched_setaffinity(0, sizeof allowed, &allowed));
    ASSERT_EQ(6u, r.radars.size());
    ASSERT_FALSE(r.area_outline.empty());
    PageSetup page;
    page.bag = config.bag;
    ASSERT_EQ("", verdict_files.commit());
    ASSERT_EQ("", writeReportFiles(r, out, setup, page, ""));
    std::map<std::string, std::string> files;
    for (const char* name : {"verdicts_0.csv", "verdicts_3.csv", "verdicts_5.csv", "passes.csv", "summary.txt",
                             "rollup.csv", "report.html"})
    {
      std::ifstream in(out + "/" + name);
      std::stringstream text;
      text << in.rdbuf();
      ASSERT_TRUE(in) << name;
      files[name] = text.str();
    }
    if (first.empty())
      first = files;
    for (const auto& f : files)
      EXPECT_TRUE(f.second == first[f.first]) << f.first << " differs from the one of 1 CPU";
  }
}
