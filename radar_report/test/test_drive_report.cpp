// The drive_report program on bags this test writes: report files, verdict
// lines, several bags at once with broken ones among them, what-if
// parameters.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drive_bags.h"
#include "radar_report/bag_report.h"
#include "radar_report/gate_setup.h"
#include "radar_report/params_yaml.h"
#include "radar_report/report_files.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::NodeProcess;
using radar_test_tools::readFile;
using radar_test_tools::writeFile;

namespace
{
const double kTimeout = 60;

std::vector<std::string> linesOf(const std::string& text, const std::string& prefix = "")
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0)
      lines.push_back(line);
  return lines;
}

size_t count(const std::string& text, const std::string& part)
{
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// The pass column of a verdicts CSV.
std::string passColumn(const std::string& csv)
{
  std::string passes;
  for (const std::string& row : linesOf(csv))
    passes += row.back();
  return passes.substr(1);  // without the header's
}

class DriveReport : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("drive_report_");
    writeFile(dir + "/radars.conf", "Radar4D_0 = 0,0,0,0,0,0\n");
    scene.frames = 40;
    for (int i = 0; i < scene.frames; ++i)
      scene.seen.push_back(i % 5 != 2 && i < 30);
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  std::string bag(const std::string& name, const drive_bags::Scene& s)
  {
    drive_bags::writeDrive(dir + "/" + name, s);
    return dir + "/" + name;
  }

  std::string params(const std::string& name, const std::string& extra)
  {
    writeFile(dir + "/" + name, drive_bags::objectParams(scene) + extra);
    return dir + "/" + name;
  }

  // Runs drive_report with the test's calibration; returns its exit status.
  int run(std::vector<std::string> args)
  {
    args.insert(args.begin(), {"--calib", dir + "/radars.conf"});
    program.reset(new NodeProcess(radar_test_tools::develProgram("radar_report", "drive_report"), args, dir));
    return program->wait(kTimeout);
  }

  std::string dir;
  drive_bags::Scene scene;
  std::unique_ptr<NodeProcess> program;
};

// The stamp of radar frame i as the CSV writes it.
std::string stampOf(int i)
{
  const ros::Time t(drive_bags::kStart + 0.05 * i + 0.003);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%09u", t.sec, t.nsec);
  return text;
}

// The verdicts of the scene with every target kept: the window of 3 of 5
// fills at frame 3 and empties 2 frames after the object is lost at frame 30.
const std::string kPasses = std::string(3, '0') + std::string(28, '1') + std::string(9, '0');

bool isPng(const std::string& path) { return readFile(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }
}  // namespace

TEST_F(DriveReport, BrokenBagsAmongGoodOnes)
{
  const std::string good = bag("good.bag", scene);
  drive_bags::Scene no_chassis = scene;
  no_chassis.chassis = false;
  const std::string lacking = bag("lacking.bag", no_chassis);
  writeFile(dir + "/junk.bag", "not a bag\n");
  drive_bags::Scene two = scene;
  two.radar_topics = {"/Radar_point_0", "/Radar_point_2"};
  writeFile(dir + "/radars.conf", "Radar4D_0 = 0,0,0,0,0,0\nRadar4D_2 = 0,0,0,0,0,0\n");
  const std::string pair = bag("pair.bag", two);

  ASSERT_EQ(1, run({"--params", params("site.yaml", ""), "--jobs", "2", "--out", dir + "/out", good, "junk.bag",
                    lacking, pair}))
      << program->err();
  const std::string err = program->err();
  EXPECT_EQ(1u, count(err, "drive_report: junk.bag: cannot be read: ")) << err;
  EXPECT_EQ(1u, count(err, "drive_report: " + lacking + ": no chassis topic /Chassis_RTK in the bag")) << err;
  EXPECT_EQ(2u, count(err, "drive_report: ")) << err;
  // Standard error is no terminal here: plain progress lines.
  EXPECT_EQ(1u, count(err, "good.bag: 100% (40 of 40 frames)\n")) << err;
  EXPECT_EQ(1u, count(err, "pair.bag: 100% (80 of 80 frames)\n")) << err;
  EXPECT_EQ(1u, count(err, "good.bag: done, 40 frames, report in " + dir + "/out/good\n")) << err;

  // The verdict lines equal the library's, bag by bag.
  XmlRpc::XmlRpcValue site;
  ASSERT_EQ("", radar_report::loadParamsYaml(dir + "/site.yaml", site));
  radar_report::GateSetup setup;
  std::vector<std::string> changed;
  radar_report::configureGate(site, dir + "/radars.conf", "", setup, changed);
  std::vector<std::string> want;
  for (const std::string& b : {good, pair})
  {
    radar_report::BagReport report;
    ASSERT_EQ("", radar_report::processBag(b, setup, {}, report));
    for (const radar_report::RadarRun& r : report.radars)
      want.insert(want.end(), r.lines.begin(), r.lines.end());
  }
  std::vector<std::string> got;
  for (const std::string& line : linesOf(program->out(), "Radar_point_"))
    if (line.find(',') != std::string::npos)  // not a row of the mounting check
      got.push_back(line);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, got);

  for (const char* sub : {"/out/good", "/out/pair"})
  {
    SCOPED_TRACE(sub);
    const std::string out = dir + sub;
    const std::vector<std::string> rows = linesOf(readFile(out + "/verdicts_0.csv"));
    ASSERT_EQ(41u, rows.size());
    EXPECT_EQ(radar_report::kVerdictCsvHeader, rows[0]);
    EXPECT_EQ(stampOf(0) + ",0,1,30,30,30,1,0", rows[1]);
    EXPECT_EQ(stampOf(2) + ",2,0,29.5,-999,999,2,0", rows[3]);
    EXPECT_EQ(stampOf(3) + ",3,1,29.25,29.25,29.25,3,1", rows[4]);
    EXPECT_EQ(kPasses, passColumn(readFile(out + "/verdicts_0.csv")));
    const std::string summary = readFile(out + "/summary.txt");
    // The drive summary's row: frames, passes, fails.
    std::istringstream row(summary.substr(summary.find("\nRadar_point_0 ") + 1));
    std::string topic;
    int frames = 0, passes = 0, fails = 0;
    row >> topic >> frames >> passes >> fails;
    EXPECT_EQ(0u, summary.find("Drive summary\n")) << summary;
    EXPECT_EQ(40, frames);
    EXPECT_EQ(28, passes);
    EXPECT_EQ(12, fails);
    EXPECT_NE(std::string::npos,
              summary.find("\nRadar_point_0         40          3.00          3.00      24     0.000"))
        << summary;
    EXPECT_TRUE(isPng(out + "/report.png"));
  }
  EXPECT_TRUE(isPng(dir + "/out/pair/report.png"));
  EXPECT_EQ(readFile(dir + "/out/pair/verdicts_0.csv"), readFile(dir + "/out/pair/verdicts_2.csv"));
  struct stat st;
  EXPECT_NE(0, ::stat((dir + "/out/junk/report.png").c_str(), &st));
}

TEST_F(DriveReport, WiderSpeedBandTurnsAFailingDriveToPass)
{
  scene.speed_factor = 1.4f;  // the object shows 40 % more than the expected speed
  const std::string drive = bag("fast.bag", scene);
  ASSERT_EQ(0, run({"--params", params("narrow.yaml", "tolerantV: 0.3\n"), "--out", dir + "/narrow", drive}))
      << program->err();
  ASSERT_EQ(0, run({"--params", params("wide.yaml", "tolerantV: 0.5\n"), "--out", dir + "/wide", drive}))
      << program->err();
  EXPECT_EQ(std::string(40, '0'), passColumn(readFile(dir + "/narrow/verdicts_0.csv")));
  EXPECT_EQ(kPasses, passColumn(readFile(dir + "/wide/verdicts_0.csv")));
}

TEST_F(DriveReport, RefusedSettings)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no bag", {}, 2, "drive_report: no bag given"},
      {"unreadable parameters", {"--params", "missing.yaml", "a.bag"}, 1, "drive_report: missing.yaml: cannot be read"},
      {"not YAML", {"--params", params("bad.yaml", "[1, 2\n"), "a.bag"}, 1, "bad.yaml: not YAML: "},
      {"refused by the gate",
       {"--params", params("kind.yaml", "polygon_method: 3\n"), "a.bag"},
       1,
       "kind.yaml: the gate would refuse these parameters"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, run(c.args));
    EXPECT_NE(std::string::npos, program->err().find(c.error)) << program->err();
    EXPECT_EQ("", program->out());
  }
  EXPECT_EQ(1, run({"--calib", dir + "/none.conf", "a.bag"}));  // the later --calib wins
  EXPECT_NE(std::string::npos, program->err().find("the calibration file " + dir + "/none.conf cannot be read"));
}
