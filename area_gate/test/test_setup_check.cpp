// The set-up problems of the gate and the check of a site file and a
// calibration file, on values and temporary files; no master.
#include <glob.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/setup_check.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "xmlrpc_values.h"

using XmlRpc::XmlRpcValue;

namespace
{
// A struct holding `name` = `value`.
XmlRpcValue holding(const std::string& name, const XmlRpcValue& value)
{
  // A new XmlRpcValue has no type yet; the first access by a string key makes it a struct.
  XmlRpcValue params;
  params[name] = value;
  return params;
}

// The destructor removes the directory, also when a failed ASSERT leaves the test early. A copy
// would remove the same directory a second time, so keep one object per test and pass it by
// reference.
class TempDir
{
public:
  TempDir() : path(radar_test_tools::makeTempDir("area_gate_setup_")) {}
  ~TempDir() { radar_test_tools::removeTree(path); }
  std::string write(const std::string& name, const std::string& text) const
  {
    // The full path comes back because the expected problem lines begin with it.
    radar_test_tools::writeFile(path + "/" + name, text);
    return path + "/" + name;
  }
  std::string path;
};

// The demo's calibration file: every radar on the car.
const std::string kExampleCalibration = std::string(SOURCE_DIR) + "/config/radars.conf";
}  // namespace

TEST(SetupCheck, NearestParameter)
{
  // An empty second name means that no parameter is near enough to suggest. Sharing the beginning
  // is not sufficient by itself: target_lat and vertex both lack five letters of a parameter's
  // name, but target_lat has 10 of 15 and gets a suggestion, while vertex has 6 of 11 and gets
  // none.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tolerantv", "tolerantV"},
      {"TOLERANTV", "tolerantV"},
      {"target_longitute", "target_longitude"},
      {"target_lat", "target_latitude"},
      {"dis_x_farr", "dis_x_far"},
      {"calib_file", "calib_file_path"},
      {"radar_number", "radar_num"},
      {"vertex", ""},
      {"diagnostic_period", ""},
      {"x", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.second, nearestGateParameter(c.first)) << c.first;
}

TEST(SetupCheck, ParameterProblems)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* name;
    XmlRpcValue params;
    std::vector<std::string> problems;
  };
  // The ending tells what the gate goes on with. A value of the wrong type, or one that an int
  // cannot hold, is replaced, and the line names the default. A NaN for a double has the right
  // type and is taken, so its line names no default; an infinite value for an int is refused and
  // does. One bad element costs the whole list, and elements are counted from 1.
  const std::vector<Case> cases = {
      {"misspelt, letter case",
       holding("tolerantv", 0.3),
       {"tolerantv: not a parameter of this node; did you mean tolerantV?"}},
      {"misspelt, a letter",
       holding("target_longitute", 121.0),
       {"target_longitute: not a parameter of this node; did you mean target_longitude?"}},
      {"unknown, nothing near", holding("colour", text("red")), {"colour: not a parameter of this node"}},
      {"number as a string",
       holding("dis_x_far", text("2.0")),
       {"dis_x_far: \"2.0\" is a string, not a number; its default (1.0) is used"}},
      {"radar number as a double",
       holding("radar_num", 2.5),
       {"radar_num: 2.5 is a floating-point number, not a string or an integer; its default (\"1\") is used"}},
      {"text as an integer",
       holding("pub_name", 3),
       {"pub_name: 3 is an integer, not a string; its default (\"pcl_\" + "
        "radar_num) is used"}},
      {"integer as a boolean",
       holding("check_frame_count", true),
       {"check_frame_count: true is a boolean, not an integer; its default (3) is used"}},
      {"integer too large",
       holding("check_frame_number", 1e10),
       {"check_frame_number: 1e+10 does not fit an integer; its default (5) is used"}},
      {"list with a string",
       holding("vertex_list", list({121.0, text("31.0"), 121.5})),
       {"vertex_list: element 2 (\"31.0\") is a string, not a number; its default (empty) is used"}},
      {"list as a number",
       holding("vertex_list", 121.0),
       {"vertex_list: 121 is a floating-point number, not a list of numbers; its default (empty) is used"}},
      {"mapping for a number",
       holding("area_times", holding("x", 1)),
       {"area_times: a mapping, not a number; its default (1.0) is used"}},
      {"not a number, taken", holding("tolerantV", nan), {"tolerantV: .nan is not a finite number"}},
      {"infinite integer, refused",
       holding("check_frame_count", -inf),
       {"check_frame_count: -.inf is not a finite number; its default (3) is used"}},
      {"infinite in a list", holding("vertex_list", list({121.0, inf})), {"vertex_list: .inf is not a finite number"}},
      {"every parameter well typed",
       []
       {
         // A struct has no initialiser of its own, so a lambda called on the spot builds it. The
         // values cover the mixtures that are accepted without a word: an int for radar_num's
         // text, ints for doubles, also within a list, and doubles for ints, even 2.4 with its
         // fraction.
         XmlRpcValue p;
         p["radar_num"] = 2;
         p["pub_name"] = text("front");
         p["area_times"] = 2;
         p["target_longitude"] = 121.0;
         p["tolerantV"] = 0.3;
         p["polygon_method"] = 0.0;
         p["vertex_list"] = list({121, 31.0});
         p["check_frame_count"] = 2.4;
         p["calib_file_path"] = text("radars.conf");
         return p;
       }(),
       {}},
      {"no struct", XmlRpcValue(3), {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // An empty source stands for the node's own parameters: no file leads the line, and the
    // wording is "of this node" instead of "of the gate".
    EXPECT_EQ(c.problems, parameterProblems(c.params, ParameterSource()));
  }

  // From a file: each line led by the file and the key's line, in the order
  // of the lines.
  XmlRpcValue params = holding("tolerantv", 0.3);
  // The struct keeps its members sorted by name, which puts dis_x_far before tolerantv. The key
  // lines below are in the opposite order, so the expected result shows that the lines decide.
  params["dis_x_far"] = text("2.0");
  ParameterSource source;
  source.file = "site.yaml";
  source.key_lines = {{"tolerantv", 3}, {"dis_x_far", 7}};
  EXPECT_EQ((std::vector<std::string>{
                "site.yaml:3: tolerantv: not a parameter of the gate; did you mean tolerantV?",
                "site.yaml:7: dis_x_far: \"2.0\" is a string, not a number; its default (1.0) is used"}),
            parameterProblems(params, source));
}

TEST(SetupCheck, UnusablePolygon)
{
  struct Case
  {
    const char* name;
    // Each case sets just this and the vertex list; the other settings keep their defaults.
    int polygon_method;
    std::vector<double> vertex_list;
    std::map<std::string, int> key_lines;
    // Empty when the settings are usable.
    std::string problem;
  };
  const std::string fails = ": nothing is inside the check area and every frame fails";
  // The line named is the one of the key to blame, as far as the file has it: vertex_list's before
  // polygon_method's, and the file alone when neither key is in it. A polygon needs 6 values.
  // Seven would be enough for three vertices but leave half a pair, so they are refused too; the
  // triangle holds exactly the least that passes.
  const std::vector<Case> cases = {
      {"the defaults: polygon mode, no vertices",
       1,
       {},
       {},
       "site.yaml: polygon_method 1 (polygon), but vertex_list holds 0 values, fewer than the 3 longitude, latitude "
       "pairs of a polygon" +
           fails},
      {"two vertices, at polygon_method's line",
       1,
       {1, 2, 3, 4},
       {{"polygon_method", 4}},
       "site.yaml:4: polygon_method 1 (polygon), but vertex_list holds 4 values, fewer than the 3 longitude, "
       "latitude pairs of a polygon" +
           fails},
      {"a half pair, at vertex_list's line",
       1,
       {1, 2, 3, 4, 5, 6, 7},
       {{"polygon_method", 4}, {"vertex_list", 9}},
       "site.yaml:9: polygon_method 1 (polygon), but vertex_list holds 7 values, an odd number: not whole longitude, "
       "latitude pairs" +
           fails},
      {"a triangle", 1, {1, 2, 3, 4, 5, 2}, {}, ""},
      {"rectangle mode needs no vertices", 0, {}, {}, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    area_gate::GateParameters gate;
    gate.polygon_method = c.polygon_method;
    gate.vertex_list = c.vertex_list;
    ParameterSource source;
    source.file = "site.yaml";
    source.key_lines = c.key_lines;
    // An empty problem has to become an empty list, not a list holding one empty string.
    EXPECT_EQ(c.problem.empty() ? std::vector<std::string>() : std::vector<std::string>{c.problem},
              settingProblems(gate, source));
  }
  // The node's parameters come from no file.
  const std::vector<std::string> defaults = settingProblems(area_gate::GateParameters(), ParameterSource());
  // The defaults alone are a problem, since they select the polygon and give it no vertices. With
  // no file the line starts with the parameter's name, hence position 0.
  ASSERT_EQ(1u, defaults.size());
  EXPECT_EQ(0u, defaults[0].find("polygon_method 1 (polygon), but"));
}

TEST(SetupCheck, CalibrationProblems)
{
  TempDir dir;
  const std::string calib = dir.write("radars.conf",
                                      "# the car\n"
                                      "Radar4D_0 = 3.6,0,0.5,0,0,0\n"
                                      "Radar4D_2 = 3.4,-0.8,0.5,-45,0,0 # new bracket\n"
                                      "radar4d_3 = 1,2,3,4,5,6\n"
                                      "Radar4D_4 = 1,2,3,4,5\n"
                                      "notes\n");
  RadarCalibConfigSet set = {};
  CalibrationFileReport report;
  // Skipped lines do not make the read fail: four of the six lines are reported below and the
  // result is still 0. -1 is for a file that cannot be read.
  ASSERT_EQ(0, readRadarCalibrationFile(calib.c_str(), &set, report));
  const std::string hash = "skipped: the line holds \"#\", which skips a line whole; put the note on a line of its own";
  const std::string lower = calib + ":4: radar4d_3 skipped: the key must be written Radar4D_ (this case)";
  const std::string five = calib + ":5: Radar4D_4 parameter format abnormal: only 5 of the six values read";
  const std::string notes = calib + ":6: skipped: no Radar4D_ key";
  // Radar -1 asks for the problems of every radar.
  EXPECT_EQ((std::vector<std::string>{calib + ":3: Radar4D_2 " + hash, lower, five, notes}),
            calibrationLineProblems(calib, report, -1));
  // A gate hears of the lines of its own radar and of those that name none.
  EXPECT_EQ((std::vector<std::string>{lower, notes}), calibrationLineProblems(calib, report, 3));
  EXPECT_EQ((std::vector<std::string>{notes}), calibrationLineProblems(calib, report, 0));

  const std::string identity = "; using the identity mounting (all six values 0)";
  // An empty string means that the entry was loaded.
  EXPECT_EQ("", missingEntryProblem(calib, report, 0));
  EXPECT_EQ("radar 2: no calibration entry Radar4D_2 loaded from \"" + calib + "\" (line 3 names it but was skipped)" +
                identity,
            missingEntryProblem(calib, report, 2));
  EXPECT_EQ("radar 5: no calibration entry Radar4D_5 loaded from \"" + calib + "\" (no line names it)" + identity,
            missingEntryProblem(calib, report, 5));

  // Neither line loads, the first for want of values and the second for its "#", so both numbers
  // are listed and the wording turns to the plural.
  const std::string twice = dir.write("twice.conf", "Radar4D_1 = 1,2\nRadar4D_1 = 1,2,3 # x\n");
  // The set and the report are used again for each file. The expectations name lines of the new
  // file alone, so a read must not leave anything of the earlier report behind.
  ASSERT_EQ(0, readRadarCalibrationFile(twice.c_str(), &set, report));
  EXPECT_EQ("radar 1: no calibration entry Radar4D_1 loaded from \"" + twice +
                "\" (lines 1, 2 name it but were skipped)" + identity,
            missingEntryProblem(twice, report, 1));

  // Warnings on lines that load, in line order among the skipped lines; a
  // gate hears of those that load its own radar.
  const std::string warned = dir.write("warned.conf",
                                       "Radar4D_1 = 1,2,3,4,5,6 cm\n"
                                       "Radar4D_0 = 1,2\n"
                                       "Radar4D_0 = 1,2,3,4,5,6\n"
                                       "Radar4D_1 = 1,2,3,4,5,6\n");
  ASSERT_EQ(0, readRadarCalibrationFile(warned.c_str(), &set, report));
  const std::string text_behind =
      warned + ":1: Radar4D_1 has text behind its sixth value, which the reader passes over: \"cm\"";
  const std::string too_few = warned + ":2: Radar4D_0 parameter format abnormal: only 2 of the six values read";
  const std::string again = warned + ":4: Radar4D_1 loaded again: this line replaces line 1";
  EXPECT_EQ((std::vector<std::string>{text_behind, too_few, again}), calibrationLineProblems(warned, report, -1));
  EXPECT_EQ((std::vector<std::string>{text_behind, again}), calibrationLineProblems(warned, report, 1));
  EXPECT_EQ((std::vector<std::string>{too_few}), calibrationLineProblems(warned, report, 0));
  EXPECT_EQ("", missingEntryProblem(warned, report, 1));

  const std::string missing = dir.path + "/missing.conf";
  // The report is of use after a failed read as well: the reason given below comes from it.
  EXPECT_EQ(-1, readRadarCalibrationFile(missing.c_str(), &set, report));
  EXPECT_EQ("radar 1: no calibration entry Radar4D_1 loaded from \"" + missing +
                "\" (the file cannot be read: no such file, or no permission)" + identity,
            missingEntryProblem(missing, report, 1));
}

TEST(SetupCheck, SiteAndCalibrationFiles)
{
  TempDir dir;
  const std::string site = dir.write("site.yaml",
                                     "# test site\n"
                                     "target_longitude: 121.5\n"
                                     "target_longitute: 121.5\n"
                                     "target_latitude: 31.25\n"
                                     "polygon_method: 0\n"
                                     "dis_x_far: \"2.0\"\n"
                                     "tolerantv: 0.3\n");
  const std::string calib = dir.write("radars.conf",
                                      "Radar4D_0 = 3.6,0.5,0.5,10,2,1\n"
                                      "Radar4D_2 = 3.4,-0.8,0.5,-45,0,0 # new bracket\n");
  // Only radars 0 and 2 are asked for, so the absence of entries for the others is no problem.
  const SetupCheck check = checkSetup(site, calib, {0, 2});
  // The order is fixed: the site file's lines first, then the calibration file's, then the radars
  // left without an entry. Radar 2 thus appears twice, once for its skipped line and once for the
  // mounting used in its place.
  EXPECT_EQ((std::vector<std::string>{
                site + ":3: target_longitute: not a parameter of the gate; did you mean target_longitude?",
                site + ":6: dis_x_far: \"2.0\" is a string, not a number; its default (1.0) is used",
                site + ":7: tolerantv: not a parameter of the gate; did you mean tolerantV?",
                calib + ":2: Radar4D_2 skipped: the line holds \"#\", which skips a line whole; put the note on a "
                        "line of its own",
                "radar 2: no calibration entry Radar4D_2 loaded from \"" + calib +
                    "\" (line 2 names it but was skipped); using the identity mounting (all six values 0)"}),
            check.problems);
  // The refused dis_x_far leaves 1 m beyond, and the misspelt tolerantv leaves the band at 100 %
  // instead of 30 %. Both radars share this text, since the area comes from the site file alone.
  const std::string area =
      "; check area: rectangle around 121.5000000, 31.2500000, 1 m beyond, 1 m short, 1 m "
      "left, 1 m right, times 1; speed band 100 %; pass when 3 of the last 5 frames keep a "
      "target";
  // A radar without an entry still gets its line, with the identity mounting that will be used.
  EXPECT_EQ((std::vector<std::string>{
                "radar 0: mounting " + calib + ":1 at x 3.6 y 0.5 z 0.5 m, yaw 10 pitch 2 roll 1 degrees" + area,
                "radar 2: identity mounting (no entry)" + area}),
            check.radars);

  // A polygon, the window and the band as given.
  const std::string polygon = dir.write("polygon.yaml",
                                        "vertex_list: [121.0, 31.0, 121.002, 31.0, 121.002, 31.001, 121.0, 31.001]\n"
                                        "area_times: 1.5\nenlarge_times: 2\nenlarge_angle: 30\ntolerantV: 0.25\n"
                                        "check_frame_count: 2\ncheck_frame_number: 4\n");
  // The file gives no polygon_method, as polygon is the default, and no target: the centre comes
  // from the vertices, halfway between 121.0 and 121.002 and between 31.0 and 31.001. A tolerantV
  // of 0.25 reads as 25 %.
  const SetupCheck shaped = checkSetup(polygon, kExampleCalibration, {0});
  // The text behind << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(shaped.problems.empty()) << shaped.problems.front();
  ASSERT_EQ(1u, shaped.radars.size());
  EXPECT_NE(std::string::npos,
            shaped.radars[0].find("; check area: polygon of 4 vertices around 121.0010000, 31.0005000, times 1.5, "
                                  "stretched 2 times along 30 degrees; speed band 25 %; pass when 2 of the last 4 "
                                  "frames keep a target"))
      << shaped.radars[0];
}

TEST(SetupCheck, FilesThatCannotBeRead)
{
  TempDir dir;
  const std::string missing_site = dir.path + "/missing.yaml";
  const std::string missing_calib = dir.path + "/missing.conf";
  const SetupCheck check = checkSetup(missing_site, missing_calib, {1});
  // One unreadable file does not end the check: each file gives its own line and then the problem
  // that follows from it. The count is asserted first because the lines below index the list.
  ASSERT_EQ(4u, check.problems.size());
  EXPECT_EQ(missing_site + ": cannot be read", check.problems[0]);
  // The gate's defaults then: polygon mode without a polygon.
  EXPECT_EQ(0u, check.problems[1].find(missing_site + ": polygon_method 1 (polygon), but vertex_list holds 0"));
  EXPECT_EQ(missing_calib + ": cannot be read: no such file, or no permission", check.problems[2]);
  EXPECT_EQ(0u, check.problems[3].find("radar 1: no calibration entry Radar4D_1 loaded from \"" + missing_calib +
                                       "\" (the file cannot be read"));
  // Even with nothing read there is a line for the radar, which describes what the gate would do
  // on its defaults.
  EXPECT_EQ(
      "radar 1: identity mounting (no entry); check area: none (polygon mode without a polygon); speed band "
      "100 %; pass when 3 of the last 5 frames keep a target",
      check.radars.at(0));

  // The bracket is left open, so the parser gives up.
  const std::string broken = dir.write("broken.yaml", "tolerantV: [0.3\n");
  const SetupCheck not_yaml = checkSetup(broken, kExampleCalibration, {0});
  ASSERT_FALSE(not_yaml.problems.empty());
  // Only the beginning is compared; what follows is the parser's own message.
  EXPECT_EQ(0u, not_yaml.problems[0].find(broken + ": not YAML: ")) << not_yaml.problems[0];

  // An unknown kind gives this one problem, at the key's line, and no complaint about the vertices
  // that are absent too.
  const std::string kind = dir.write("kind.yaml", "target_latitude: 31.0\npolygon_method: 2\n");
  EXPECT_EQ((std::vector<std::string>{kind + ":2: polygon_method 2 is not a check area kind: it must be 0 "
                                             "(rectangle) or 1 (polygon)"}),
            checkSetup(kind, kExampleCalibration, {0}).problems);
}

TEST(SetupCheck, TheDemosFilesAreSound)
{
  glob_t found;
  // glob returns an error when nothing matches, so a moved or emptied directory fails here instead
  // of passing with nothing checked.
  ASSERT_EQ(0, glob((std::string(SOURCE_DIR) + "/../radar_demo/config/sites/*.yaml").c_str(), 0, nullptr, &found));
  ASSERT_GT(found.gl_pathc, 0u);
  for (size_t i = 0; i < found.gl_pathc; ++i)
  {
    const std::string site = found.gl_pathv[i];
    SCOPED_TRACE(site);
    const SetupCheck check = checkSetup(site, kExampleCalibration, {0, 1, 2, 3, 4, 5});
    EXPECT_TRUE(check.problems.empty()) << check.problems.front();
    // The loop below indexes six entries, so a shorter list has to stop the test first.
    ASSERT_EQ(6u, check.radars.size());
    // "mounting" followed by the file shows that the radar has an entry of its own; without one
    // the line would say "identity mounting".
    for (int radar = 0; radar < 6; ++radar)
      EXPECT_EQ(0u,
                check.radars[radar].find("radar " + std::to_string(radar) + ": mounting " + kExampleCalibration + ":"))
          << check.radars[radar];
  }
  // The list of paths was allocated by glob and has to be given back.
  globfree(&found);
}

TEST(SetupCheck, CommandLine)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    std::string error;
    // Compared only when error is empty; for the cases that fail it has no effect.
    std::vector<int> radars;
  };
  const std::vector<int> all = {0, 1, 2, 3, 4, 5};
  const std::vector<std::string> files = {"--site", "s.yaml", "--calib", "r.conf"};
  // Puts the two needed files in front of the arguments given, so a case shows only what it is
  // about. The list is taken by value and can be changed.
  auto with = [&](std::vector<std::string> more)
  {
    more.insert(more.begin(), files.begin(), files.end());
    return more;
  };
  // Without --radars all six are checked. Items are read as numbers, so "01" is radar 1, while an
  // empty item, a repeated radar and one above 5 are each refused with a message of their own. The
  // message for an empty item also quotes the whole list, as "" alone would not show where to
  // look.
  const std::vector<Case> cases = {
      {"both files, every radar", files, "", all},
      {"a list", with({"--radars", "0,2,5"}), "", {0, 2, 5}},
      {"all", with({"--radars", "all"}), "", all},
      {"a leading zero", with({"--radars", "01"}), "", {1}},
      {"radar 6", with({"--radars", "0,6"}), "--radars: radar 6 is not a radar number: each must be 0 to 5", {}},
      {"a radar twice", with({"--radars", "1,1"}), "--radars: radar 1 is given twice", {}},
      {"an empty item", with({"--radars", "1,,2"}), "--radars: radars \"1,,2\": \"\" is not a radar number 0 to 5", {}},
      {"no site", {"--calib", "r.conf"}, "--site FILE.yaml is needed", all},
      {"no calibration", {"--site", "s.yaml"}, "--calib FILE is needed", all},
      {"a value missing", {"--site"}, "--site needs a value", all},
      {"an unknown argument", with({"s.yaml"}), "unknown argument \"s.yaml\"", all},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // New for each case, so that nothing parsed for the one before is left in it.
    CheckSetupOptions options;
    EXPECT_EQ(c.error, parseCheckSetupArguments(c.args, options));
    EXPECT_FALSE(options.help);
    if (c.error.empty())
    {
      EXPECT_EQ("s.yaml", options.site);
      EXPECT_EQ("r.conf", options.calib);
      EXPECT_EQ(c.radars, options.radars);
    }
  }
  CheckSetupOptions options;
  // Parsing stops at the first argument it cannot take, so the --help behind it does not count.
  EXPECT_EQ("unknown argument \"--bogus\"", parseCheckSetupArguments({"--bogus", "--help"}, options));
  EXPECT_FALSE(options.help);
  // A request for help needs neither of the files.
  EXPECT_EQ("", parseCheckSetupArguments({"--help"}, options));
  EXPECT_TRUE(options.help);
}

TEST(SetupCheck, Run)
{
  TempDir dir;
  // One problem on purpose: the misspelt tolerantv. Rectangle mode needs no vertices, and radar 1
  // has its entry in the calibration file.
  const std::string site = dir.write("site.yaml", "polygon_method: 0\ntolerantv: 0.3\n");
  const std::string calib = dir.write("radars.conf", "Radar4D_1 = 1,0,0,0,0,0\n");
  CheckSetupOptions options;
  options.site = site;
  options.calib = calib;
  options.radars = {1};
  std::ostringstream out;
  // The result is 1 when there are problems and 0 when there are none, so a script can tell by the
  // exit status.
  EXPECT_EQ(1, runCheckSetup(options, out));
  const SetupCheck check = checkSetup(site, calib, {1});
  ASSERT_EQ(1u, check.problems.size());
  // The expected text is put together from checkSetup itself: the radars' lines, then the
  // problems, then the closing line with the count. The wording is tested above; here it is the
  // order and the frame.
  EXPECT_EQ(check.radars[0] + "\n" + check.problems[0] + "\ncheck_setup: " + site + " and " + calib + ": 1 problem\n",
            out.str());

  // The calibration file and the radar stay as set above; only the site file changes.
  options.site = dir.write("sound.yaml", "polygon_method: 0\n");
  std::ostringstream sound;
  EXPECT_EQ(0, runCheckSetup(options, sound));
  // The leading newline shows that the verdict starts a line of its own after the radar's line.
  EXPECT_NE(std::string::npos, sound.str().find("\ncheck_setup: " + options.site + " and " + calib + ": sound\n"))
      << sound.str();
}
