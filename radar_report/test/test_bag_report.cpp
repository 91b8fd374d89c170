// Bags processed without a master: pairing in recorded order, the verdicts
// and lines of every radar, the mounting check's offsets, and the reasons a
// bag is refused.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <radar_msgs/ChassisMsg.h>
#include <rosbag/bag.h>
#include <rosbag/view.h>
#include <std_msgs/String.h>

#include "area_gate/params_yaml.h"
#include "drive_bags.h"
#include "judged_verdicts.h"
#include "radar_report/bag_report.h"
#include "radar_report/gate_setup.h"
#include "radar_report/recorded_order.h"
#include "radar_report/report_files.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/raw_message.h"

using namespace radar_report;

namespace
{
class BagReportTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("bag_report_");
    radar_test_tools::writeFile(dir + "/radars.conf", "Radar4D_0 = 0,0,0,0,0,0\nRadar4D_2 = 0,0,0,0,0,0\n");
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  // The gate configured for the scene's object (plus `extra` YAML), with
  // the fixture's calibration.
  GateSetup setupFor(const drive_bags::Scene& scene, const std::string& extra = "")
  {
    XmlRpc::XmlRpcValue params;
    EXPECT_EQ("", yamlToXmlRpc(drive_bags::objectParams(scene) + extra, params));
    GateSetup setup;
    std::vector<std::string> changed;
    configureGate(params, dir + "/radars.conf", "", setup, changed);
    return setup;
  }

  // Writes the scene, configures the gate for its object (plus `extra` YAML)
  // and processes the bag, its verdicts into `judged`.
  std::string run(const drive_bags::Scene& scene, BagReport& report, JudgedVerdicts& judged,
                  const std::vector<int>& radars = {}, const std::string& extra = "")
  {
    const std::string bag = dir + "/drive.bag";
    drive_bags::writeDrive(bag, scene);
    const GateSetup setup = setupFor(scene, extra);
    return processBag(bag, setup, radars, report, nullptr, judged.sinks());
  }

  std::string dir;
};
}  // namespace

TEST_F(BagReportTest, VerdictsLinesAndOffsetsOfOneRadar)
{
  drive_bags::Scene scene;
  scene.dx = 0.5f;
  scene.dy = -0.25f;
  scene.speed_factor = 1.04f;
  scene.seen = {true, false, true, true, false, true, false, false, true, true};
  scene.frames = static_cast<int>(scene.seen.size());
  BagReport report;
  JudgedVerdicts judged;
  ASSERT_EQ("", run(scene, report, judged));
  EXPECT_EQ(10u, report.frames);
  ASSERT_EQ(1u, report.radars.size());
  const RadarRun& run = report.radars[0];
  EXPECT_EQ("/Radar_point_0", run.topic);
  EXPECT_EQ("0", run.radar_num);

  // The chassis samples after the last frame settle its pairing: no frame
  // is held back.
  const std::vector<std::string> want = {
      "Radar_point_0,0,1,30,30.5,30.5,fail",  "Radar_point_0,1,0,29.75,-999,999,fail",
      "Radar_point_0,2,1,29.5,30,30,fail",    "Radar_point_0,3,1,29.25,29.75,29.75,pass",
      "Radar_point_0,4,0,29,-999,999,pass",   "Radar_point_0,5,1,28.75,29.25,29.25,pass",
      "Radar_point_0,6,0,28.5,-999,999,pass", "Radar_point_0,7,0,28.25,-999,999,fail",
      "Radar_point_0,8,1,28,28.5,28.5,fail",  "Radar_point_0,9,1,27.75,28.25,28.25,pass",
  };
  EXPECT_EQ(want, judged.lines("0"));
  const std::vector<radar_check_msgs::Verdict>& verdicts = judged.verdicts["0"];
  ASSERT_EQ(want.size(), verdicts.size());
  EXPECT_EQ(want.size(), run.verdicts);
  for (size_t i = 0; i < verdicts.size(); ++i)
  {
    SCOPED_TRACE(want[i]);
    const radar_check_msgs::Verdict& v = verdicts[i];
    EXPECT_EQ(i, v.seq);
    EXPECT_EQ(ros::Time(drive_bags::kStart + 0.05 * i + 0.003), v.header.stamp);
    EXPECT_EQ(ros::Time(drive_bags::kStart + 0.05 * i), v.chassis_stamp);
    EXPECT_EQ(want[i].find(",pass") != std::string::npos, v.passed);
    EXPECT_EQ(3, v.window_needed);
  }

  EXPECT_NEAR(0.003, run.pairing_offsets.spread().median, 1e-6);
  ASSERT_EQ(6u, run.kept_dx.size());  // the clutter target is never kept
  EXPECT_NEAR(0.5, run.kept_dx.spread().median, 1e-4);
  EXPECT_NEAR(-0.25, run.kept_dy.spread().median, 1e-4);
  EXPECT_NEAR(0.2, run.kept_dv.spread().median, 1e-5);
}

// Frames stamped out of line put into a recorded drive (at the record time
// of the honest frame before them): every honest frame keeps its verdict,
// and the summary's counts name what was lost and why.
TEST_F(BagReportTest, FramesOutOfLineCostOnlyThemselves)
{
  drive_bags::Scene scene;
  scene.frames = 40;
  BagReport clean;
  JudgedVerdicts clean_judged, judged;
  ASSERT_EQ("", run(scene, clean, clean_judged));
  ASSERT_EQ(40u, clean.radars[0].counts.judged);

  const std::string bag = dir + "/hostile.bag";
  {
    rosbag::Bag in(dir + "/drive.bag", rosbag::bagmode::Read), out(bag, rosbag::bagmode::Write);
    uint32_t seq = 1000;
    for (const rosbag::MessageInstance& m : rosbag::View(in))
    {
      const radar_msgs::RadarTarget::ConstPtr frame = m.instantiate<radar_msgs::RadarTarget>();
      if (!frame)
      {
        out.write(m.getTopic(), m.getTime(), m);
        continue;
      }
      out.write(m.getTopic(), m.getTime(), *frame);
      // After every frame one stamped 9.9 s ahead; after every fourth
      // another 0.5 s back and one whose arrays are short.
      radar_msgs::RadarTarget hostile = *frame;
      hostile.header.seq = seq++;
      hostile.header.stamp += ros::Duration(9.9);
      out.write(m.getTopic(), m.getTime(), hostile);
      if (frame->header.seq % 4 != 3)
        continue;
      hostile.header.stamp = frame->header.stamp - ros::Duration(0.5);
      out.write(m.getTopic(), m.getTime(), hostile);
      hostile.header.stamp = frame->header.stamp + ros::Duration(0.025);
      hostile.intensity.clear();
      out.write(m.getTopic(), m.getTime(), hostile);
    }
  }
  const GateSetup setup = setupFor(scene);
  BagReport report;
  ASSERT_EQ("", processBag(bag, setup, {}, report, nullptr, judged.sinks()));
  const RadarRun& run = report.radars[0];
  EXPECT_EQ(clean_judged.lines("0"), judged.lines("0"));
  ASSERT_EQ(clean_judged.verdicts["0"].size(), judged.verdicts["0"].size());
  for (size_t i = 0; i < judged.verdicts["0"].size(); ++i)
    EXPECT_EQ(clean_judged.verdicts["0"][i].chassis_stamp, judged.verdicts["0"][i].chassis_stamp) << "frame " << i;
  EXPECT_EQ(100u, run.counts.received);
  EXPECT_EQ(40u, run.counts.judged);
  EXPECT_EQ(40u, run.counts.far_stamp);
  EXPECT_EQ(10u, run.counts.out_of_line);
  EXPECT_EQ(10u, run.counts.short_arrays);
  EXPECT_EQ(60u, run.counts.lost());
}

TEST_F(BagReportTest, EveryRadarTopicOrTheNamedOnes)
{
  drive_bags::Scene scene;
  scene.radar_topics = {"/Radar_point_2", "/Radar_point_0", "/Radar_point_9", "/Radar_point_00"};
  BagReport all, two;
  JudgedVerdicts all_judged, two_judged;
  ASSERT_EQ("", run(scene, all, all_judged));
  ASSERT_EQ(3u, all.radars.size());  // radar 9 is no radar the gate serves
  EXPECT_EQ("/Radar_point_0", all.radars[0].topic);
  EXPECT_EQ("/Radar_point_00", all.radars[1].topic);
  EXPECT_EQ("/Radar_point_2", all.radars[2].topic);
  EXPECT_EQ(0u, all_judged.lines("00").at(0).find("Radar_point_00,0,1,30,"));
  EXPECT_EQ(0u, all_judged.lines("2").at(0).find("Radar_point_2,0,1,30,"));
  EXPECT_EQ(all_judged.lines("0").size(), all_judged.lines("2").size());

  // The simulator's truth about the processed radars comes along.
  rosbag::Bag bag(dir + "/drive.bag", rosbag::bagmode::Append);
  for (const char* topic : {"/sim_truth_2", "/sim_truth_0", "/sim_truth_5"})
  {
    radar_check_msgs::SimTruth truth;
    truth.radar_topic = std::string("Radar_point_") + topic[11];
    bag.write(topic, ros::Time(drive_bags::kStart), truth);
  }
  bag.close();
  GateSetup setup;
  setup.calib_file = dir + "/radars.conf";
  ASSERT_EQ("", processBag(dir + "/drive.bag", setup, {2}, two));
  EXPECT_EQ(1u, two.truth);
  EXPECT_EQ(1u, two.summary.radars.at("Radar_point_2").truth_frames);
  EXPECT_EQ(0u, two.summary.radars.count("Radar_point_0"));
  EXPECT_EQ(static_cast<size_t>(scene.frames), two.frames);  // the truth is no frame

  ASSERT_EQ("", run(scene, two, two_judged, {2}));
  ASSERT_EQ(1u, two.radars.size());
  EXPECT_EQ(all_judged.lines("2"), two_judged.lines("2"));
  EXPECT_EQ(static_cast<size_t>(scene.frames), two.frames);
}

TEST_F(BagReportTest, WhatIfWiderSpeedBand)
{
  drive_bags::Scene scene;
  scene.speed_factor = 1.4f;  // 40 % faster than a standing object would show
  BagReport narrow, wide;
  JudgedVerdicts narrow_judged, wide_judged;
  ASSERT_EQ("", run(scene, narrow, narrow_judged, {}, "tolerantV: 0.3\n"));
  ASSERT_EQ("", run(scene, wide, wide_judged, {}, "tolerantV: 0.5\n"));
  for (const radar_check_msgs::Verdict& v : narrow_judged.verdicts["0"])
    EXPECT_FALSE(v.passed) << v.seq;
  size_t passes = 0;
  for (const radar_check_msgs::Verdict& v : wide_judged.verdicts["0"])
    passes += v.passed;
  EXPECT_EQ(wide_judged.verdicts["0"].size() - 2, passes);  // all but the first two, while the window fills
}

// A pass far longer than a chart keeps points for, with more kept targets
// than the spreads hold in memory and more chassis samples than the track
// keeps: every verdict still reaches the sink, the spreads are those of
// every value, and each point of the pass's chart stands for a run of
// consecutive verdicts, failing when any of them failed.
TEST_F(BagReportTest, ALongPassInBoundedSeries)
{
  drive_bags::Scene scene;
  scene.frames = 70000;  // 58 minutes at 20 Hz
  scene.speed = 0.02f;   // m/s: from 30 m before the object to 40 m past it, one pass
  scene.seen.assign(scene.frames, true);
  for (int i = 0; i < scene.frames; i += 997)
    scene.seen[i] = false;
  for (int i = 40000; i < 40012; ++i)  // long enough to fail the window
    scene.seen[i] = false;
  BagReport report;
  JudgedVerdicts judged;
  ASSERT_EQ("", run(scene, report, judged));
  const RadarRun& run = report.radars.at(0);
  const std::vector<radar_check_msgs::Verdict>& verdicts = judged.verdicts["0"];
  ASSERT_EQ(static_cast<size_t>(scene.frames), verdicts.size());
  EXPECT_EQ(verdicts.size(), run.verdicts);

  // The spreads of every value, as if held in memory.
  std::vector<double> offsets;
  for (const radar_check_msgs::Verdict& v : verdicts)
    offsets.push_back((v.header.stamp - v.chassis_stamp).toSec());
  const Spread all = spreadOf(offsets), spilled = run.pairing_offsets.spread();
  EXPECT_EQ(all.count, spilled.count);
  EXPECT_EQ(all.median, spilled.median);
  EXPECT_EQ(all.largest, spilled.largest);
  EXPECT_GT(run.kept_dx.size(), SpilledValues::kBufferedValues);
  EXPECT_NEAR(0, run.kept_dx.spread().median, 1e-3);

  // One pass, its chart within bounds, each point a run of its verdicts.
  const radar_summary::RadarRow& row = report.summary.radars.at("Radar_point_0");
  ASSERT_EQ(1u, row.passes.size());
  ASSERT_EQ(1u, run.pass_strips.size());
  const std::vector<ChartFrame>& points = run.pass_strips[0].points();
  EXPECT_LE(points.size(), kPassChartPoints);
  EXPECT_GT(points.size(), kPassChartPoints / 2);
  ASSERT_TRUE(std::any_of(verdicts.begin() + 1000, verdicts.end(),
                          [](const radar_check_msgs::Verdict& v) { return !v.passed; }));
  size_t next = 0, late_failing = 0;  // points failing after the window filled
  for (const ChartFrame& p : points)
  {
    ASSERT_LE(next + p.frames, verdicts.size());
    bool passed = true;
    uint32_t kept = 0;
    for (size_t i = next; i < next + p.frames; ++i)
    {
      passed = passed && verdicts[i].passed;
      kept = std::max(kept, verdicts[i].kept);
    }
    EXPECT_EQ(passed, p.passed) << "the point of verdicts " << next << " to " << next + p.frames - 1;
    EXPECT_EQ(kept, p.kept);
    late_failing += !passed && next > 1000 ? 1 : 0;
    next += p.frames;
  }
  EXPECT_EQ(verdicts.size(), next);
  EXPECT_GT(late_failing, 0u);  // the failing stretch is on the chart
  EXPECT_LE(run.kept_offsets.points().size(), kOffsetChartPoints + 1);
  EXPECT_EQ(5u * scene.frames, report.track.added());
  EXPECT_LE(report.track.points().size(), kTrackPoints + 1);
}

TEST_F(BagReportTest, RefusedBags)
{
  struct Case
  {
    const char* name;
    std::function<void(const std::string&)> write;
    std::vector<int> radars;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"not a bag",
       [](const std::string& p) { radar_test_tools::writeFile(p, "this is no bag\n"); },
       {},
       "cannot be read: "},
      {"missing file", [](const std::string&) {}, {}, "cannot be read: "},
      {"no chassis topic",
       [](const std::string& p)
       {
         drive_bags::Scene s;
         s.chassis = false;
         drive_bags::writeDrive(p, s);
       },
       {},
       "no chassis topic /Chassis_RTK in the bag"},
      {"recording cut off before the index",
       [](const std::string& p)
       {
         // A recorder killed mid-drive: chunks on disk, no index.
         const pid_t child = ::fork();
         if (child == 0)
         {
           rosbag::Bag bag(p, rosbag::bagmode::Write);
           radar_msgs::ChassisMsg c;
           for (int i = 0; i < 20000; ++i)
             bag.write("/Chassis_RTK", ros::Time(drive_bags::kStart + i * 0.01), c);
           ::_exit(0);
         }
         ::waitpid(child, nullptr, 0);
       },
       {},
       "cannot be read: Bag unindexed (a recording cut off before its end: `rosbag reindex "},
      {"no radar topic",
       [](const std::string& p)
       {
         drive_bags::Scene s;
         s.radar_topics = {};
         drive_bags::writeDrive(p, s);
       },
       {},
       "no radar topic Radar_point_<n> in the bag"},
      {"named radar missing",
       [](const std::string& p) { drive_bags::writeDrive(p, drive_bags::Scene()); },
       {0, 3},
       "no topic Radar_point_3 in the bag"},
      {"radar topic of another type",
       [](const std::string& p)
       {
         drive_bags::writeDrive(p, drive_bags::Scene());
         rosbag::Bag bag(p, rosbag::bagmode::Append);
         std_msgs::String s;
         bag.write("/Radar_point_1", ros::Time(drive_bags::kStart), s);
       },
       {},
       "topic /Radar_point_1 holds std_msgs/String (md5 992ce8a1687cec8c8bd883ec73ca41d1), not "
       "radar_msgs/RadarTarget"},
      // Both resolve to /Radar_point_0: judged as one radar, their frames
      // would count twice in one row.
      {"one radar under two names",
       [](const std::string& p)
       {
         drive_bags::Scene s;
         s.radar_topics = {"/Radar_point_0", "Radar_point_0"};
         drive_bags::writeDrive(p, s);
       },
       {},
       "radar /Radar_point_0 is recorded under two names, /Radar_point_0 and Radar_point_0"},
      {"one radar under two names, named",
       [](const std::string& p)
       {
         drive_bags::Scene s;
         s.radar_topics = {"Radar_point_2", "/Radar_point_2"};
         drive_bags::writeDrive(p, s);
       },
       {2},
       "radar /Radar_point_2 is recorded under two names, Radar_point_2 and /Radar_point_2"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string bag = dir + "/" + std::string(c.name) + ".bag";
    c.write(bag);
    BagReport report;
    const std::string error = processBag(bag, GateSetup(), c.radars, report);
    EXPECT_EQ(0u, error.find(c.reason)) << error;
  }
}

// Two radar messages cut short in a six-radar bag (radar 3's at 0.30 s, radar
// 1's at 0.60 s): the bag is refused with the reason of the first in recorded
// order, whether one thread or one per radar instantiates the messages.
TEST_F(BagReportTest, AMessageCutShortRefusesTheBagOnAnyNumberOfCpus)
{
  drive_bags::Scene scene;
  scene.frames = 20;
  scene.radar_topics.clear();
  for (int r = 0; r < 6; ++r)
    scene.radar_topics.push_back("/Radar_point_" + std::to_string(r));
  const std::string bag_path = dir + "/drive.bag";
  drive_bags::writeDrive(bag_path, scene);
  std::vector<std::string> reasons;  // of each cut, as processBag gives it
  {
    rosbag::Bag bag(bag_path, rosbag::bagmode::Append);
    const struct
    {
      const char* topic;
      double at;
      uint32_t cut;  // bytes taken off the end
    } cuts[] = {{"/Radar_point_3", 0.30, 10}, {"/Radar_point_1", 0.60, 30}};
    for (const auto& c : cuts)
    {
      const ros::Time stamp(drive_bags::kStart + c.at);
      const radar_msgs::RadarTarget frame =
          radar_test_tools::makeFrame(99, stamp, std::vector<radar_test_tools::Target>(3));
      radar_test_tools::RawMessage<radar_msgs::RadarTarget> raw;
      raw.bytes.resize(ros::serialization::serializationLength(frame));
      ros::serialization::OStream out(raw.bytes.data(), static_cast<uint32_t>(raw.bytes.size()));
      ros::serialization::serialize(out, frame);
      raw.bytes.resize(raw.bytes.size() - c.cut);
      bag.write(c.topic, stamp, raw);
      try
      {
        radar_msgs::RadarTarget back;
        ros::serialization::IStream in(raw.bytes.data(), static_cast<uint32_t>(raw.bytes.size()));
        ros::serialization::deserialize(in, back);
      }
      catch (const ros::Exception& e)
      {
        reasons.push_back(std::string("holds a message that cannot be read: ") + e.what());
      }
    }
  }
  ASSERT_EQ(2u, reasons.size());
  ASSERT_NE(reasons[0], reasons[1]);  // tells which one was met
  std::string calib;
  for (int r = 0; r < 6; ++r)
    calib += "Radar4D_" + std::to_string(r) + " = 0,0,0,0,0,0\n";
  radar_test_tools::writeFile(dir + "/radars.conf", calib);
  const GateSetup setup = setupFor(scene);

  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(0, sched_getaffinity(0, sizeof allowed, &allowed));
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed))
    {
      CPU_SET(cpu, &one);
      break;
    }
  for (const cpu_set_t* cpus : {&one, &allowed})
  {
    SCOPED_TRACE(CPU_COUNT(cpus) == 1 ? "1 CPU" : std::to_string(CPU_COUNT(cpus)) + " CPUs");
    ASSERT_EQ(0, sched_setaffinity(0, sizeof *cpus, cpus));
    BagReport report;
    const std::string error = processBag(bag_path, setup, {}, report);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof allowed, &allowed));
    EXPECT_EQ(reasons[0], error);
  }
}

// The report files' numbers are what a stream in its default state writes,
// across magnitudes, rounding, signs and values that are not finite.
TEST(ReportNumbers, AsAStreamWritesThem)
{
  const struct
  {
    const char* name;
    double value;
  } cases[] = {
      {"zero", 0.0},
      {"negative zero", -0.0},
      {"integer", 42.0},
      {"six digits", 123456.0},
      {"seven digits turn exponent", 1234567.0},
      {"rounds up to a power of ten", 999999.5},
      {"small", 0.000123456789},
      {"smaller turns exponent", 0.0000123456789},
      {"float's own digits", static_cast<double>(0.1f)},
      {"negative float", static_cast<double>(-93.75f)},
      {"tie rounding", 2.5e-7},
      {"large", 6.02214076e23},
      {"tiny", 4.9e-324},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"negative infinity", -std::numeric_limits<double>::infinity()},
      {"not a number", std::numeric_limits<double>::quiet_NaN()},
      {"negative not a number", -std::numeric_limits<double>::quiet_NaN()},
  };
  const auto check = [](double value, const std::string& name)
  {
    std::ostringstream stream;
    stream << value;
    std::string text = "x";
    radar_report::appendNumber(text, value);
    EXPECT_EQ("x" + stream.str(), text) << name;
  };
  for (const auto& c : cases)
    check(c.value, c.name);
  // Values that round up through every digit, and the halves between six
  // digits of every magnitude the files hold, then a spread of doubles and
  // floats over many magnitudes.
  for (int e = -12; e <= 12; ++e)
  {
    const double scale = std::pow(10.0, e);
    for (const double mantissa : {9.999995, 9.9999949, 1.234565, 1.0000005, 5.000005, 2.5, 1.0})
    {
      check(mantissa * scale, "mantissa " + std::to_string(mantissa) + " at 1e" + std::to_string(e));
      check(-mantissa * scale, "minus mantissa " + std::to_string(mantissa) + " at 1e" + std::to_string(e));
    }
  }
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> power(-20, 20);
  std::uniform_int_distribution<int> seven(100000, 999999);
  for (int i = 0; i < 200000; ++i)
  {
    const double value = unit(rng) * std::pow(10.0, power(rng));
    check(value, "double " + std::to_string(i));
    check(static_cast<float>(value), "float " + std::to_string(i));
    // Seven digits ending in 5: halfway between six, as far as the shortest
    // digits tell.
    check((seven(rng) * 10 + 5) * std::pow(10.0, power(rng)), "half " + std::to_string(i));
    check(unit(rng) * 1e-310, "subnormal " + std::to_string(i));
  }
}

// Messages come by receipt time; those of one receipt time in the order
// their topics first appear in the bag, however the bag's chunks cut the
// samples, and every message once (a topic named twice too).
TEST(RecordedOrder, ByReceiptTimeThenTopicsInOrderOfAppearance)
{
  const std::string dir = radar_test_tools::makeTempDir("recorded_order_");
  const std::string path = dir + "/order.bag";
  std::vector<std::string> written;
  {
    rosbag::Bag bag(path, rosbag::bagmode::Write);
    bag.setChunkThreshold(300);  // a few messages a chunk: samples span chunks
    auto write = [&](const std::string& topic, double t, const std::string& label)
    {
      std_msgs::String m;
      m.data = label + "|" + std::string(40, '.');
      bag.write(topic, ros::Time(100 + t), m);
    };
    // Samples of "/b", "/c", "/a" at one time each; "/d" only from the
    // third sample on, later on the same time; one message of "/c" arrives
    // out of line, written after a later sample though received before it.
    for (int i = 0; i < 12; ++i)
    {
      for (const std::string topic : {"/b", "/c", "/a"})
        write(topic, i, topic + std::to_string(i));
      if (i >= 2)
        write("/d", i, "/d" + std::to_string(i));
      if (i == 6)
        write("/c", 4.5, "/c4.5");
    }
    bag.write("/ignored", ros::Time(101), std_msgs::String());
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 12; ++i)
  {
    for (const std::string topic : {"/b", "/c", "/a"})
      expected.push_back(topic + std::to_string(i));
    if (i >= 2)
      expected.push_back("/d" + std::to_string(i));
    if (i == 4)
      expected.push_back("/c4.5");
  }
  rosbag::Bag bag(path, rosbag::bagmode::Read);
  RecordedOrder order(bag, {"/a", "/b", "/c", "/d", "/absent", "/b"});
  std::vector<std::string> got;
  while (const rosbag::MessageInstance* m = order.next())
  {
    const std::string data = m->instantiate<std_msgs::String>()->data;
    got.push_back(data.substr(0, data.find('|')));
  }
  EXPECT_EQ(expected, got);
  EXPECT_EQ(nullptr, order.next());
  radar_test_tools::removeTree(dir);
}

// A stamp with nine decimals as the CSV files write it, and with three as the
// page does: the nanoseconds cut, never rounded up into the next second.
TEST(ReportNumbers, StampsCutToTheirDecimals)
{
  const ros::Time stamps[] = {ros::Time(0, 0),  ros::Time(1700000000, 3000000), ros::Time(5, 999999999),
                              ros::Time(12, 1), ros::Time(12, 999500000),       ros::Time(4294967295u, 5)};
  for (const ros::Time& t : stamps)
  {
    char nine[32], three[32];
    std::snprintf(nine, sizeof nine, "%u.%09u", t.sec, t.nsec);
    std::snprintf(three, sizeof three, "%u.%03u", t.sec, t.nsec / 1000000);
    SCOPED_TRACE(nine);
    EXPECT_EQ(nine, radar_report::stampText(t));
    EXPECT_EQ(three, radar_report::stampText(t, 3));
  }
}

// rollup.csv read back by column name: the columns in any order give the
// same rows; a file that is not the roll-up's is refused whole.
TEST(RollupCsv, ReadByColumnName)
{
  std::vector<RollupRow> rows(2);
  rows[0].bag = "day 1/a,\"b\".bag";
  rows[0].radar = "Radar_point_0";
  rows[0].passes = 2;
  rows[0].frames = 480;
  rows[0].in_view = 400;
  rows[0].pass_ratio_in_view = 0.8125;
  rows[0].yaw_difference = "-1.250";
  rows[0].x_difference = "0.0300";
  rows[1].bag = "c.bag";
  rows[1].radar = "Radar_point_3";
  rows[1].frames = 7;
  std::ostringstream csv;
  writeRollupCsv(csv, rows);
  const std::string text = csv.str();
  const auto same = [](const RollupRow& a, const RollupRow& b)
  {
    return a.bag == b.bag && a.radar == b.radar && a.passes == b.passes && a.frames == b.frames &&
           a.in_view == b.in_view && a.pass_ratio_in_view == b.pass_ratio_in_view &&
           a.yaw_difference == b.yaw_difference && a.pitch_difference == b.pitch_difference &&
           a.x_difference == b.x_difference && a.y_difference == b.y_difference && b.folder == "f";
  };
  // Written by hand: the columns in another order, the differences left out
  // (as earlier roll-ups have them).
  const std::string reordered =
      "frames,radar,pass_ratio_in_view,bag,in_view,passes,x_difference_m,yaw_difference_deg\n"
      "480,Radar_point_0,0.8125,\"day 1/a,\"\"b\"\".bag\",400,2,0.0300,-1.250\n"
      "7,Radar_point_3,,c.bag,0,0,,\n";
  for (const std::string& file : {text, reordered})
  {
    std::vector<RollupRow> read;
    ASSERT_TRUE(readRollupCsv(file, "f", read)) << file;
    ASSERT_EQ(2u, read.size());
    EXPECT_TRUE(same(rows[0], read[0]));
    EXPECT_TRUE(same(rows[1], read[1]));
  }
  const size_t end_of_header = text.find('\n');
  const struct
  {
    const char* name;
    std::string text;
  } refused[] = {
      {"empty", ""},
      {"a column of no roll-up", "bag,radar,passes,frames,in_view,pass_ratio_in_view,colour\nc.bag,R,0,7,0,,red\n"},
      {"a column twice", "bag,radar,passes,frames,in_view,pass_ratio_in_view,bag\nc.bag,R,0,7,0,,c.bag\n"},
      {"a needed column missing", "bag,radar,passes,frames,in_view\nc.bag,R,0,7,0\n"},
      {"a record cut short", text.substr(0, text.size() - 5)},
      {"a record too long", text.substr(0, text.size() - 1) + ",x\n"},
      {"a count that is no number", text.substr(0, end_of_header) + "\nc.bag,R,two,7,0,,,,,\n"},
      {"a ratio that is no number", text.substr(0, end_of_header) + "\nc.bag,R,0,7,1,0.5x,,,,\n"},
      {"a difference that is no number", text.substr(0, end_of_header) + "\nc.bag,R,0,7,1,0.5,3 deg,,,\n"},
  };
  for (const auto& r : refused)
  {
    SCOPED_TRACE(r.name);
    std::vector<RollupRow> read;
    EXPECT_FALSE(readRollupCsv(r.text, "f", read));
    EXPECT_TRUE(read.empty());
  }
}
