// The drive_report program on bags this test writes: report files, verdict
// lines, several bags at once with broken ones among them, a folder of its
// own per bag, the roll-up, --resume and --rollup, what-if parameters.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area_gate/drive_setup.h"
#include "area_gate/params_yaml.h"
#include "drive_bags.h"
#include "judged_verdicts.h"
#include "radar_report/bag_report.h"
#include "radar_report/gate_setup.h"
#include "radar_report/report_files.h"
#include "radar_report/report_page.h"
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

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

size_t count(const std::string& text, const std::string& part)
{
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// The pass column of a verdicts CSV.
// The pass column (the eighth) of a verdicts_<n>.csv, one digit a row.
std::string passColumn(const std::string& csv)
{
  std::string passes;
  for (const std::string& row : linesOf(csv))
  {
    std::istringstream fields(row);
    std::string field;
    for (int i = 0; i < 8; ++i)
      std::getline(fields, field, ',');
    passes += field;
  }
  return passes.substr(4);  // without the header's "pass"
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

// A stamp `s` seconds after the drive's start, as the CSV writes it.
std::string csvStamp(double s)
{
  const ros::Time t(drive_bags::kStart + s);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%09u", t.sec, t.nsec);
  return text;
}

// The stamp of radar frame i, and of the chassis sample of its instant.
std::string stampOf(int i) { return csvStamp(0.05 * i + 0.003); }
std::string chassisStampOf(int i) { return csvStamp(0.05 * i); }

// The verdicts of the scene with every target kept: the window of 3 of 5
// fills at frame 3 and empties 2 frames after the object is lost at frame 30.
const std::string kPasses = std::string(3, '0') + std::string(28, '1') + std::string(9, '0');

bool isPage(const std::string& path)
{
  const std::string page = readFile(path);
  return page.compare(0, 15, "<!DOCTYPE html>") == 0 && page.find("</html>") != std::string::npos;
}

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

  ASSERT_EQ(1, run({"--params", params("site.yaml", ""), "--jobs", "2", "--lines", "--out", dir + "/out", good,
                    "junk.bag", lacking, pair}))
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
  ASSERT_EQ("", loadParamsYaml(dir + "/site.yaml", site));
  radar_report::GateSetup setup;
  std::vector<std::string> changed;
  radar_report::configureGate(site, dir + "/radars.conf", "", setup, changed);
  std::vector<std::string> want;
  for (const std::string& b : {good, pair})
  {
    radar_report::BagReport report;
    JudgedVerdicts judged;
    ASSERT_EQ("", radar_report::processBag(b, setup, {}, report, nullptr, judged.sinks()));
    for (const radar_report::RadarRun& r : report.radars)
    {
      const std::vector<std::string> lines = judged.lines(r.radar_num);
      want.insert(want.end(), lines.begin(), lines.end());
    }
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
    EXPECT_EQ(radar_report::csvHeader(radar_report::verdictColumns()), rows[0]);
    // Each row ends with the stamp of the sample the frame was paired with.
    EXPECT_EQ(stampOf(0) + ",0,1,30,30,30,1,0," + chassisStampOf(0), rows[1]);
    EXPECT_EQ(stampOf(2) + ",2,0,29.5,-999,999,2,0," + chassisStampOf(2), rows[3]);
    EXPECT_EQ(stampOf(3) + ",3,1,29.25,29.25,29.25,3,1," + chassisStampOf(3), rows[4]);
    EXPECT_EQ(kPasses, passColumn(readFile(out + "/verdicts_0.csv")));
    const std::string summary = readFile(out + "/summary.txt");
    // The drive summary's row: frames, passes, fails.
    std::istringstream row(summary.substr(summary.find("\nRadar_point_0 ") + 1));
    std::string topic;
    int frames = 0, passes = 0, fails = 0;
    row >> topic >> frames >> passes >> fails;
    EXPECT_EQ(0u, summary.find("Drive summary of " + std::string(sub[5] == 'g' ? good : pair) + "\n")) << summary;
    EXPECT_EQ(40, frames);
    EXPECT_EQ(28, passes);
    EXPECT_EQ(12, fails);
    EXPECT_NE(std::string::npos,
              summary.find("\nRadar_point_0         40          3.00          3.00      24     0.000"))
        << summary;
    // Every frame judged, none lost.
    EXPECT_NE(std::string::npos, summary.find("\nRadar_point_0           40        40         0         0         0"))
        << summary;
    EXPECT_TRUE(isPage(out + "/report.html"));
  }
  EXPECT_EQ(readFile(dir + "/out/pair/verdicts_0.csv"), readFile(dir + "/out/pair/verdicts_2.csv"));
  // The broken bags leave no folder, not even one in the making.
  EXPECT_EQ((std::vector<std::string>{"good", "index.html", "pair", "rollup.csv"}),
            radar_test_tools::entriesOf(dir + "/out"));
  // The summary blocks on standard output name their bags.
  EXPECT_EQ(1u, count(program->out(), "Drive summary of " + good + "\n"));
  EXPECT_EQ(1u, count(program->out(), "Drive summary of " + pair + "\n"));
}

// Bags whose names would give the same folder each get one of their own,
// however many run at once.
TEST_F(DriveReport, EveryBagGetsAFolderOfItsOwn)
{
  ASSERT_EQ(0, ::mkdir((dir + "/x").c_str(), 0777));
  ASSERT_EQ(0, ::mkdir((dir + "/y").c_str(), 0777));
  const std::vector<std::pair<std::string, int>> bags = {{"x/a.bag", 40}, {"y/a.bag", 30}, {"a_2.bag", 20}};
  std::vector<std::string> args = {"--params", params("site.yaml", ""), "--jobs", "3", "--out", dir + "/out"};
  for (const auto& b : bags)
  {
    drive_bags::Scene s = scene;
    s.frames = b.second;
    s.seen.resize(b.second);
    bag(b.first, s);
    args.push_back(b.first);
  }
  ASSERT_EQ(0, run(args)) << program->err();

  std::vector<radar_report::RollupRow> rows;
  ASSERT_TRUE(radar_report::readRollupCsv(readFile(dir + "/out/rollup.csv"), "", rows));
  ASSERT_EQ(3u, rows.size());
  std::set<std::string> folders;
  for (size_t i = 0; i < bags.size(); ++i)
  {
    SCOPED_TRACE(bags[i].first);
    EXPECT_EQ(bags[i].first, rows[i].bag);
    EXPECT_EQ(static_cast<uint64_t>(bags[i].second), rows[i].frames);
    const std::string err = program->err();
    const size_t at = err.find(baseName(bags[i].first) + ": done, " + std::to_string(bags[i].second) +
                               " frames, report in " + dir + "/out/");
    ASSERT_NE(std::string::npos, at) << err;
    const std::string line = err.substr(at, err.find('\n', at) - at);
    const std::string folder = line.substr(line.find(dir + "/out/") + dir.size() + 5);
    folders.insert(folder);
    EXPECT_EQ(static_cast<size_t>(bags[i].second) + 1,
              linesOf(readFile(dir + "/out/" + folder + "/verdicts_0.csv")).size());
    EXPECT_NE(std::string::npos, readFile(dir + "/out/index.html").find("href=\"" + folder + "/report.html\""));
    EXPECT_TRUE(isPage(dir + "/out/" + folder + "/report.html"));
  }
  EXPECT_EQ(3u, folders.size());
  EXPECT_EQ(5u, radar_test_tools::entriesOf(dir + "/out").size());  // the folders, rollup.csv and index.html
}

// Quiet by default: progress, one line per bag and the roll-up; the verdict
// lines and each bag's summary with --lines.
TEST_F(DriveReport, QuietUnlessAskedForLines)
{
  const std::string a = bag("a.bag", scene), b = bag("b.bag", scene);
  const std::string site = params("site.yaml", "");
  ASSERT_EQ(0, run({"--params", site, "--out", dir + "/quiet", a, b})) << program->err();
  const std::string quiet = program->out(), quiet_err = program->err();
  ASSERT_EQ(0, run({"--params", site, "--lines", "--out", dir + "/lines", a, b})) << program->err();
  const std::string lines = program->out();

  EXPECT_EQ(0u, linesOf(quiet, "Radar_point_0,").size()) << quiet;
  EXPECT_EQ(0u, count(quiet, "Drive summary")) << quiet;
  EXPECT_EQ(0u, quiet.find("Roll-up\nbag")) << quiet;
  EXPECT_EQ(1u, count(quiet, "\n" + a + "  Radar_point_0       1      40")) << quiet;
  EXPECT_EQ(1u, count(quiet, "\n" + b + "  Radar_point_0       1      40")) << quiet;
  EXPECT_EQ(4u, linesOf(quiet).size()) << quiet;
  EXPECT_EQ(1u, count(quiet_err, "a.bag: done, ")) << quiet_err;
  EXPECT_EQ(1u, count(quiet_err, "b.bag: done, ")) << quiet_err;

  EXPECT_EQ(80u, linesOf(lines, "Radar_point_0,").size()) << lines;
  EXPECT_EQ(1u, count(lines, "Drive summary of " + a + "\n")) << lines;
  EXPECT_EQ(1u, count(lines, "Drive summary of " + b + "\n")) << lines;
  EXPECT_NE(std::string::npos, lines.find(quiet)) << lines;  // the roll-up as well
}

// --resume skips the complete folders (a folder left in the making by a
// killed run counts for nothing); --rollup rebuilds the roll-up and the
// index from the complete folders alone.
TEST_F(DriveReport, ResumeAndRollup)
{
  const std::string a = bag("a.bag", scene), b = bag("b.bag", scene);
  const std::string site = params("site.yaml", "");
  const std::string out = dir + "/out";
  ASSERT_EQ(0, run({"--params", site, "--out", out, a, b})) << program->err();
  const std::string rollup = readFile(out + "/rollup.csv");
  struct stat before;
  ASSERT_EQ(0, ::stat((out + "/a/report.html").c_str(), &before));
  radar_test_tools::removeTree(out + "/b");
  ASSERT_EQ(0, ::mkdir((out + "/.b.partial-killed").c_str(), 0777));
  writeFile(out + "/.b.partial-killed/verdicts_0.csv", "half\n");

  ASSERT_EQ(0, run({"--params", site, "--resume", "--out", out, a, b})) << program->err();
  EXPECT_EQ(1u, count(program->err(), "a.bag: complete in " + out + "/a, skipped\n")) << program->err();
  EXPECT_EQ(1u, count(program->err(), "b.bag: done, 40 frames")) << program->err();
  struct stat after;
  ASSERT_EQ(0, ::stat((out + "/a/report.html").c_str(), &after));
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(rollup, readFile(out + "/rollup.csv"));

  ::unlink((out + "/rollup.csv").c_str());
  ::unlink((out + "/index.html").c_str());
  ASSERT_EQ(0, run({"--rollup", "--out", out})) << program->err();
  EXPECT_EQ(rollup, readFile(out + "/rollup.csv"));
  EXPECT_TRUE(isPage(out + "/index.html"));
  EXPECT_NE(std::string::npos, program->out().find("\n" + a + "  Radar_point_0")) << program->out();

  ASSERT_EQ(0, ::mkdir((dir + "/empty").c_str(), 0777));
  EXPECT_EQ(1, run({"--rollup", "--out", dir + "/empty"}));
  EXPECT_NE(std::string::npos, program->err().find("no complete bag report folder in " + dir + "/empty"));
}

// --plan says per bag what --resume and the fleet's scripts go by: a
// folder is complete while its completion mark names the bag as it is; a
// folder without the mark, or of a bag replaced since, is to do; a complete
// report of another bag of the same name is never the bag's folder.
TEST_F(DriveReport, PlanFollowsTheCompletionMark)
{
  ASSERT_EQ(0, ::mkdir((dir + "/y").c_str(), 0777));
  const std::string a = bag("a.bag", scene), b = bag("b.bag", scene), c = bag("c.bag", scene);
  const std::string other_a = bag("y/a.bag", scene);
  const std::string site = params("site.yaml", "");
  const std::string out = dir + "/out";
  ASSERT_EQ(0, run({"--params", site, "--out", out, a, b, c})) << program->err();
  const std::string rollup = readFile(out + "/rollup.csv");
  // b's mark gone (a report cut off before its end), c replaced by a longer
  // drive (another size).
  ASSERT_EQ(0, ::unlink((out + "/b/report_complete.txt").c_str()));
  drive_bags::Scene longer = scene;
  longer.frames = 50;
  longer.seen.resize(50);
  bag("c.bag", longer);

  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> lines;  // "" for a folder name that only starts with "a~"
  };
  const std::vector<Case> cases = {
      {"one complete, one unmarked, one changed", {a, b, c}, {"done\ta\t" + a, "todo\tb\t" + b, "changed\tc\t" + c}},
      {"a bag alone keeps its folder", {"--folder-per-bag", a}, {"done\ta\t" + a}},
      {"another bag of the name gets a folder of its own", {"--folder-per-bag", other_a}, {""}},
      {"a bag alone into --out itself, which holds no report", {a}, {"todo\t.\t" + a}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    std::vector<std::string> args = {"--plan", "--out", out};
    args.insert(args.end(), k.args.begin(), k.args.end());
    ASSERT_EQ(0, run(args)) << program->err();
    const std::vector<std::string> got = linesOf(program->out());
    ASSERT_EQ(k.lines.size(), got.size()) << program->out();
    for (size_t i = 0; i < got.size(); ++i)
      if (k.lines[i].empty())
      {
        EXPECT_EQ(0u, got[i].find("todo\ta~")) << got[i];
        EXPECT_EQ(got[i].size() - other_a.size(), got[i].rfind("\t" + other_a) + 1) << got[i];
      }
      else
        EXPECT_EQ(k.lines[i], got[i]);
  }
  // --plan writes nothing.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "index.html", "rollup.csv"}), radar_test_tools::entriesOf(out));

  ASSERT_EQ(0, run({"--params", site, "--resume", "--out", out, a, b, c})) << program->err();
  EXPECT_EQ(1u, count(program->err(), "a.bag: complete in " + out + "/a, skipped\n")) << program->err();
  EXPECT_EQ(1u, count(program->err(), "b.bag: done, 40 frames")) << program->err();
  EXPECT_EQ(1u, count(program->err(), "c.bag: done, 50 frames")) << program->err();
  ASSERT_EQ(0, run({"--plan", "--out", out, a, b, c})) << program->err();
  EXPECT_EQ("done\ta\t" + a + "\ndone\tb\t" + b + "\ndone\tc\t" + c + "\n", program->out());
  EXPECT_NE(rollup, readFile(out + "/rollup.csv"));  // c's rows are the longer drive's
}

// A roll-up part that does not read is an error that names the bag, never a
// bag left out in silence; the other bags are rolled up.
TEST_F(DriveReport, ARollupPartThatDoesNotReadIsAnError)
{
  const std::string a = bag("a.bag", scene), b = bag("b.bag", scene);
  const std::string out = dir + "/out";
  ASSERT_EQ(0, run({"--params", params("site.yaml", ""), "--out", out, a, b})) << program->err();
  const std::string part = readFile(out + "/b/rollup.csv");
  struct Case
  {
    const char* name;
    std::function<void()> damage;
  };
  const std::vector<Case> cases = {
      {"cut in its header", [&] { writeFile(out + "/b/rollup.csv", part.substr(0, 9)); }},
      {"cut in a row", [&] { writeFile(out + "/b/rollup.csv", part.substr(0, part.find('\n') + 12)); }},
      {"not a roll-up", [&] { writeFile(out + "/b/rollup.csv", "<html>\n"); }},
      {"gone", [&] { ::unlink((out + "/b/rollup.csv").c_str()); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    writeFile(out + "/b/rollup.csv", part);
    c.damage();
    EXPECT_EQ(1, run({"--rollup", "--out", out}));
    EXPECT_NE(std::string::npos, program->err().find(b + ": the roll-up part " + out + "/b/rollup.csv"))
        << program->err();
    std::vector<radar_report::RollupRow> rows;
    ASSERT_TRUE(radar_report::readRollupCsv(readFile(out + "/rollup.csv"), "", rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(a, rows[0].bag);
    // --resume takes b's report as complete and names the part too.
    EXPECT_EQ(1, run({"--params", dir + "/site.yaml", "--resume", "--out", out, a, b}));
    EXPECT_NE(std::string::npos, program->err().find(b + ": the roll-up part")) << program->err();
  }
}

// No input is written over: the calibration given being the recorded copy
// the report writes, a file in a bag's folder (replaced whole) or at the top
// of --out where the roll-up goes; a file beside a report is no such file.
TEST_F(DriveReport, NeverWritesOverAFileItReads)
{
  const std::string a = bag("a.bag", scene), b = bag("b.bag", scene);
  const std::string out = dir + "/out";
  const std::string site = drive_bags::objectParams(scene);
  ASSERT_EQ(0, run({"--params", params("site.yaml", ""), "--out", out, a, b})) << program->err();
  writeFile(out + "/recorded_calibration.conf", readFile(dir + "/radars.conf"));
  writeFile(out + "/a/site.yaml", site);
  writeFile(out + "/index.html", site);
  writeFile(out + "/site.yaml", site);
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // "" when the run goes ahead
  };
  const std::vector<Case> cases = {
      {"the calibration as the recorded copy",
       {"--calib", out + "/recorded_calibration.conf", "--out", out, a},
       "the calibration file " + out + "/recorded_calibration.conf"},
      {"parameters in a bag's folder",
       {"--params", out + "/a/site.yaml", "--out", out, a, b},
       "the parameter file " + out + "/a/site.yaml"},
      {"parameters where the index goes",
       {"--params", out + "/index.html", "--out", out, a, b},
       "the parameter file " + out + "/index.html"},
      {"parameters beside the reports", {"--params", out + "/site.yaml", "--out", out, a, b}, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string before = c.input.empty() ? "" : readFile(c.input.substr(c.input.find(out)));
    const int status = run(c.args);
    if (c.input.empty())
    {
      EXPECT_EQ(0, status) << program->err();
      continue;
    }
    EXPECT_EQ(1, status);
    EXPECT_NE(std::string::npos, program->err().find(c.input + " is a file the report writes in " + out +
                                                     ": copy it elsewhere or report into another --out"))
        << program->err();
    EXPECT_EQ(before, readFile(c.input.substr(c.input.find(out))));
  }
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
      // Every frame would fail, or the area would swallow everything.
      {"speed band not a number",
       {"--params", params("nan.yaml", "tolerantV: .nan\n"), "a.bag"},
       1,
       "nan.yaml: tolerantV: .nan is not a finite number"},
      {"infinite area",
       {"--params", params("inf.yaml", "area_times: .inf\n"), "a.bag"},
       1,
       "inf.yaml: area_times: .inf is not a finite number"},
      {"infinite vertex",
       {"--params", params("vertex.yaml", "vertex_list: [0.0, 0.0, -.inf, 0.0, 0.0, 1.0]\n"), "a.bag"},
       1,
       "vertex.yaml: vertex_list: -.inf is not a finite number"},
      {"a folder", {"--params", dir, "a.bag"}, 1, "drive_report: " + dir + ": is a folder, not a parameter file"},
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

TEST_F(DriveReport, NamesSetupProblems)
{
  const std::string drive = bag("drive.bag", scene);
  // The keys below follow the object's lines.
  const std::string first = std::to_string(count(drive_bags::objectParams(scene), "\n") + 1);
  const std::string second = std::to_string(count(drive_bags::objectParams(scene), "\n") + 2);
  const std::string third = std::to_string(count(drive_bags::objectParams(scene), "\n") + 3);
  const std::string fourth = std::to_string(count(drive_bags::objectParams(scene), "\n") + 4);
  const std::string site =
      params("site.yaml", "tolerantv: 0.3\ndis_x_far: \"2.0\"\ncheck_frame_count: 0\ncheck_frame_count: 9\n");
  const std::string calib = dir + "/radars.conf";
  writeFile(calib, "Radar4D_0 = 0,0,0,0,0,0 # front\n");
  ASSERT_EQ(0, run({"--params", site, "--out", dir + "/out", drive})) << program->err();
  const std::string err = program->err();
  EXPECT_EQ(1u, count(err, "drive_report: " + site + ":" + first +
                               ": tolerantv: not a parameter of the gate; did you mean tolerantV?"))
      << err;
  EXPECT_EQ(1u, count(err, "drive_report: " + site + ":" + second +
                               ": dis_x_far: \"2.0\" is a string, not a number; its default (1.0) is used"))
      << err;
  // A key given twice, and a setting that decides every verdict.
  EXPECT_EQ(1u, count(err, "drive_report: " + site + ":" + fourth +
                               ": check_frame_count is given again (first on line " + third + "); the last is used"))
      << err;
  EXPECT_EQ(1u, count(err, "drive_report: " + site + ":" + fourth +
                               ": check_frame_count 9 is more than check_frame_number 5: no frame passes, whatever "
                               "the radar sees"))
      << err;
  EXPECT_EQ(1u, count(err, calib + ":1: Radar4D_0 skipped: the line holds \"#\", which skips a line whole")) << err;
  EXPECT_EQ(1u, count(err, "radar 0: no calibration entry Radar4D_0 loaded from \"" + calib +
                               "\" (line 1 names it but was skipped); using the identity mounting"))
      << err;
}

// A drive recorded with a calibration line the gate's reader skips (the
// radar on the identity mounting) is reported with its set-up problem at
// the top of the page, in the summary and in the roll-up's setup_problems
// column; the radar is SETUP there, not a failing radar. A drive of a sound
// recorded set-up beside it has none.
TEST_F(DriveReport, ARecordedSkippedCalibrationLineIsASetupProblem)
{
  struct Case
  {
    const char* name;
    std::string calib_text;
    bool problem;
  };
  const std::vector<Case> cases = {
      {"skipped", "Radar4D_0 = 0,0,0,0,0,0 # front\n", true},
      {"sound", "Radar4D_0 = 0,0,0,0,0,0\n", false},
  };
  std::vector<std::string> bags;
  for (const Case& c : cases)
  {
    const std::string path = bag(std::string(c.name) + ".bag", scene);
    radar_check_msgs::DriveSetup setup;
    setup.recorded_by = "a test";
    setup.radars = {0};
    setup.gate_parameters = {drive_bags::objectParams(scene)};
    setup.calib_file_path = "/vehicle/radars.conf";
    setup.calib_file_text = c.calib_text;
    rosbag::Bag recording(path, rosbag::bagmode::Append);
    recording.write(kDriveSetupTopic, ros::Time(drive_bags::kStart), setup);
    bags.push_back(path);
  }
  const std::string out = dir + "/out";
  std::vector<std::string> args = {"--out", out};
  args.insert(args.end(), bags.begin(), bags.end());
  // No --calib or --params: each bag is reported with its recorded set-up.
  program.reset(new NodeProcess(radar_test_tools::develProgram("radar_report", "drive_report"), args, dir));
  ASSERT_EQ(0, program->wait(kTimeout)) << program->err();
  std::vector<radar_report::RollupRow> rows;
  ASSERT_TRUE(radar_report::readRollupCsv(readFile(out + "/rollup.csv"), "", rows));
  ASSERT_EQ(cases.size(), rows.size());
  const std::string index = readFile(out + "/index.html");
  for (size_t i = 0; i < cases.size(); ++i)
  {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string folder = out + "/" + c.name;
    const std::string page = readFile(folder + "/report.html");
    const std::string summary = readFile(folder + "/summary.txt");
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const radar_report::RollupRow& r) { return r.bag == bags[i]; });
    ASSERT_NE(rows.end(), row);
    // The reader's own words on the line, as the gate warns at start-up.
    const std::string skipped = "Radar4D_0 skipped: the line holds \"#\", which skips a line whole";
    const std::string missing = "radar 0: no calibration entry Radar4D_0 loaded from";
    if (!c.problem)
    {
      EXPECT_EQ(std::string::npos, page.find("Set-up problems")) << page;
      EXPECT_EQ(std::string::npos, summary.find("SET-UP PROBLEMS")) << summary;
      EXPECT_EQ("", row->setup_problems);
      continue;
    }
    // At the top of the page: before the summary table.
    const size_t block = page.find("<h2>Set-up problems</h2>");
    ASSERT_NE(std::string::npos, block) << page;
    EXPECT_LT(block, page.find("<h2>Summary per radar and pass</h2>"));
    const std::string shown = page.substr(block, page.find("</div>", block) - block);
    EXPECT_NE(std::string::npos, shown.find(radar_report::htmlEscape(skipped))) << shown;
    EXPECT_NE(std::string::npos, shown.find(radar_report::htmlEscape(missing))) << shown;
    EXPECT_NE(std::string::npos, shown.find("Radar_point_0: SETUP")) << shown;
    EXPECT_EQ(0u, summary.find("SET-UP PROBLEMS of " + bags[i])) << summary;
    EXPECT_NE(std::string::npos, summary.find("  Radar_point_0: SETUP")) << summary;
    EXPECT_NE(std::string::npos, row->setup_problems.find(skipped)) << row->setup_problems;
    EXPECT_NE(std::string::npos, row->setup_problems.find(missing)) << row->setup_problems;
    EXPECT_NE(std::string::npos, index.find(radar_report::htmlEscape(row->setup_problems))) << index;
  }
  // The row of the drive with the problem is not coloured as a failing one:
  // its ratio cell carries no class, the sound drive's does.
  EXPECT_EQ(1u, count(index, "class=\"good\"") + count(index, "class=\"fair\"") + count(index, "class=\"bad\""))
      << index;
}

// One pass per approach, end to end: two drives in one recording (the
// first ends 40 m past the object, the next starts 80 m before it at once)
// and laps of a small loop (the object always within the pass distance)
// give a pass each in the summary and passes.csv.
TEST_F(DriveReport, OnePassPerApproach)
{
  const float speed = 10;            // m/s
  const double step = speed * 0.01;  // m per 10 ms pose
  std::vector<drive_bags::Pose> two_drives;
  for (int drive = 0; drive < 2; ++drive)
    for (double north = -80; north <= 40; north += step)
      two_drives.push_back(drive_bags::Pose{0, north, 0, speed});
  std::vector<drive_bags::Pose> loop;
  const double radius = 30, kPi = 3.14159265358979323846;
  const int laps = 3;
  // Counter-clockwise round (0, 0) from the side far from the object at
  // (40, 0): 70 m off at the start of each lap, 10 m at its middle.
  for (double angle = kPi; angle < kPi + laps * 2 * kPi; angle += step / radius)
    loop.push_back(drive_bags::Pose{radius * std::cos(angle), radius * std::sin(angle),
                                    static_cast<float>(std::fmod(360 - angle * 180 / kPi, 360.0)), speed});
  struct Case
  {
    const char* name;
    std::vector<drive_bags::Pose> track;
    double object_east, object_north;
    size_t approaches;
  };
  const std::vector<Case> cases = {{"two_drives", two_drives, 0, 0, 2}, {"loop", loop, 40, 0, laps}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".bag";
    drive_bags::writeTrack(path, c.track);
    std::ostringstream site;
    site.precision(17);
    site << "polygon_method: 0\ntarget_longitude: " << c.object_east / drive_bags::kMetresPerDegree
         << "\ntarget_latitude: " << c.object_north / drive_bags::kMetresPerDegree << "\n";
    writeFile(dir + "/" + c.name + ".yaml", site.str());
    const std::string out = dir + "/" + c.name;
    ASSERT_EQ(0, run({"--params", dir + "/" + c.name + ".yaml", "--out", out, path})) << program->err();
    const std::vector<std::string> passes = linesOf(readFile(out + "/passes.csv"));
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(c.approaches, passes.size() - 1) << readFile(out + "/passes.csv");  // below the header
    for (size_t k = 1; k < passes.size(); ++k)
      EXPECT_EQ(0u, passes[k].find("Radar_point_0," + std::to_string(k) + ",")) << passes[k];
    const std::string summary = readFile(out + "/summary.txt");
    EXPECT_EQ(c.approaches, count(summary, "\n  pass ")) << summary;
    EXPECT_NE(std::string::npos, summary.find("\n  pass " + std::to_string(c.approaches) + " "));
  }
}

// --rollup drops no report silently: a folder without its completion mark,
// or one whose bag has changed since its report, is an error naming the
// folder or the bag (exit status 1) while the complete reports are rolled
// up; --resume redoes the changed bag, and the roll-up is whole again.
TEST_F(DriveReport, RollupErrsOnAFolderThatIsNotComplete)
{
  struct Case
  {
    const char* name;
    std::function<void(const std::string& out, const std::string& b)> spoil;
    std::function<std::string(const std::string& out, const std::string& b)> named;
  };
  drive_bags::Scene longer = scene;
  longer.frames = 60;
  longer.seen.resize(60, false);
  const std::vector<Case> cases = {
      {"no mark",
       [](const std::string& out, const std::string&)
       { ASSERT_EQ(0, ::unlink((out + "/b/report_complete.txt").c_str())); },
       [](const std::string& out, const std::string&) { return out + "/b holds no complete report"; }},
      {"bag changed", [&](const std::string&, const std::string& b) { drive_bags::writeDrive(b, longer); },
       [](const std::string& out, const std::string& b)
       { return b + ": its report in " + out + "/b is of the bag as it was"; }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string a = bag("a.bag", scene), b = bag("b.bag", scene);
    const std::string site = params("site.yaml", "");
    const std::string out = dir + "/out";
    radar_test_tools::removeTree(out);
    ASSERT_EQ(0, run({"--params", site, "--out", out, a, b})) << program->err();
    std::vector<radar_report::RollupRow> whole;
    ASSERT_TRUE(radar_report::readRollupCsv(readFile(out + "/rollup.csv"), "", whole));
    ASSERT_EQ(2u, whole.size());
    c.spoil(out, b);
    EXPECT_EQ(1, run({"--rollup", "--out", out}));
    EXPECT_EQ(1u, count(program->err(), c.named(out, b))) << program->err();
    std::vector<radar_report::RollupRow> rows;
    ASSERT_TRUE(radar_report::readRollupCsv(readFile(out + "/rollup.csv"), "", rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(a, rows[0].bag);
    ASSERT_EQ(0, run({"--params", site, "--resume", "--out", out, a, b})) << program->err();
    EXPECT_EQ(1u, count(program->err(), "a.bag: complete in " + out + "/a, skipped\n")) << program->err();
    ASSERT_EQ(0, run({"--rollup", "--out", out})) << program->err();
    std::vector<radar_report::RollupRow> again;
    ASSERT_TRUE(radar_report::readRollupCsv(readFile(out + "/rollup.csv"), "", again));
    EXPECT_EQ(2u, again.size());
  }
}
