// Start-up of the real area_gate program against a master of the test's own:
// parameters, calibration entry, topic names and exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/ros_graph.h"
#include "radar_test_tools/wait_until.h"

using namespace radar_test_tools;

namespace
{
// Each test runs the area_gate program as a child process and judges it from outside: by the
// topics it registers with the ROS master, by what it prints and by its exit status. Parameters
// reach the node on its command line, through the launch file, or by being set on the master
// before the child starts. The fixture keeps one temporary folder for all tests, and a directly
// started node gets a new working folder below it. The master outlives the children, so a finished
// run deletes its node's parameters; otherwise the next run would inherit them.
const double kTimeout = 20.0;

// Entries 0, 1 and 3 only; each moves by its own pos_x.
const char kCalibration[] =
    "# test mounting\n"
    "Radar4D_0 = 0.5,0,0,0,0,0\n"
    "Radar4D_1 = 1.5,0,0,0,0,0\n"
    "Radar4D_3 = 3.5,0.25,-1,0,0,0\n";

// Asks the master for its state anew on each poll, so a node that registers late is still seen. A
// false result means the time ran out, which the callers turn into a failed assertion together
// with the node's error output.
bool waitForAdvertised(const std::string& node, const std::string& topic, double timeout_s)
{
  return waitUntil([&] { return systemState().publishes(node, topic); }, timeout_s, 0.02);
}

// Everything here is static because gtest builds a new fixture object for each test, while the
// folder has to last from the first test to the last.
class Startup : public testing::Test
{
public:
  // The node logs its mounting at level Debug; the children print it.
  static void SetUpTestCase()
  {
    dir = makeTempDir("area_gate_startup_");
    writeFile(dir + "/rosconsole.config", "log4j.logger.ros.area_gate=DEBUG\n");
    // Set in the test's own environment, so it has to happen before the first child is started.
    // The final 1 replaces a value that the caller's environment may already hold.
    setenv("ROSCONSOLE_CONFIG_FILE", (dir + "/rosconsole.config").c_str(), 1);
  }
  static void TearDownTestCase() { removeTree(dir); }

  // A fresh working folder, with default.conf when `calibration` is given.
  static std::string workdir(const char* calibration)
  {
    // Counts on across all tests and is not reset, so the folders are work1, work2 and so on, and
    // a default.conf written for one case cannot be picked up by a later one.
    static int count = 0;
    const std::string w = dir + "/work" + std::to_string(++count);
    mkdir(w.c_str(), 0755);
    if (calibration != nullptr)
      writeFile(w + "/default.conf", calibration);
    return w;
  }

  static std::string dir;
};
std::string Startup::dir;

// One row of the table below, brace-initialised in member order. A member added later belongs at
// the end with a default, as reader_output has, or the existing rows would shift or need editing.
struct ServedCase
{
  const char* name;
  std::vector<std::string> args;                     // command line of the node
  std::map<std::string, std::string> string_params;  // set on the master, relative to the node's private namespace
  const char* calibration;                           // default.conf in the working folder; none when null
  std::string node;
  std::string suffix;                 // radar number as the topics end in it
  std::string ns;                     // namespace the topics resolve in
  std::string mounting;               // expected on standard output
  std::vector<std::string> warnings;  // expected on standard error, the only warnings there
  std::string reader_output = "";     // the calibration reader's own lines on standard output
};

// The gate's defaults: polygon mode without a vertex list.
const char kNoPolygon[] =
    "polygon_method 1 (polygon), but vertex_list holds 0 values, fewer than the 3 longitude, latitude pairs of a "
    "polygon: nothing is inside the check area and every frame fails";

// The search resumes one character after the last hit, so overlapping hits count too: "aa" occurs
// twice in "aaa". An empty part matches at each position and gives text.size() + 1, so callers
// have to sort that case out first.
size_t count(const std::string& text, const std::string& part)
{
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// How often rosconsole printed `message` as a whole message: after the
// stamp, and before the line break or the colour's end.
size_t countMessage(const std::string& err, const std::string& message)
{
  // A message ends in only one of the two ways, so the sum counts none twice. Without these
  // anchors a message would also be counted when it is merely the beginning of a longer one.
  return count(err, "]: " + message + "\n") + count(err, "]: " + message + "\033[0m");
}
}  // namespace

TEST_F(Startup, ServesTheRadarItIsGiven)
{
  const std::string identity = "; using the identity mounting (all six values 0)";
  // Joined as no_entry, reason in brackets, identity to make one full warning; the trailing space
  // belongs to the message. It names radar 2, so only rows with radar_num 2 can use it.
  const std::string no_entry = "radar 2: no calibration entry Radar4D_2 loaded from \"default.conf\" ";
  // Each row but the first passes _polygon_method:=0, which keeps the missing-polygon warning out
  // of its expected list. Text values go through string_params because roscpp turns a command-line
  // value that reads as a number into a number: _radar_num:=01 would arrive as the integer 1 and
  // lose its zero.
  const std::vector<ServedCase> cases = {
      {"no parameters",
       {},
       {},
       kCalibration,
       "/show_RadarTargets",
       "1",
       "",
       "radar 1 mounting: 1.5 0 0 0 0 0, cloud frame id \"pcl_1\"",
       {kNoPolygon}},
      {"radar_num 3 as text",
       {"_polygon_method:=0"},
       {{"radar_num", "3"}},
       kCalibration,
       "/show_RadarTargets",
       "3",
       "",
       "radar 3 mounting: 3.5 0.25 -1 0 0 0, cloud frame id \"pcl_3\"",
       {}},
      {"radar_num 01 keeps its text",
       {"_polygon_method:=0"},
       {{"radar_num", "01"}},
       kCalibration,
       "/show_RadarTargets",
       "01",
       "",
       "radar 01 mounting: 1.5 0 0 0 0 0, cloud frame id \"pcl_01\"",
       {}},
      {"radar_num 3 as an integer, pub_name set",
       {"_radar_num:=3", "_pub_name:=front_right", "_polygon_method:=0"},
       {},
       kCalibration,
       "/show_RadarTargets",
       "3",
       "",
       "radar 3 mounting: 3.5 0.25 -1 0 0 0, cloud frame id \"front_right\"",
       {}},
      {"in a namespace",
       {"__ns:=/car", "_polygon_method:=0"},
       {},
       kCalibration,
       "/car/show_RadarTargets",
       "1",
       "/car",
       "radar 1 mounting: 1.5 0 0 0 0 0, cloud frame id \"pcl_1\"",
       {}},
      {"misspelt key, wrong type",
       {"_polygon_method:=0", "_tolerantv:=0.3", "_target_longitute:=121.5"},
       {{"dis_x_far", "2.0"}},
       kCalibration,
       "/show_RadarTargets",
       "1",
       "",
       "radar 1 mounting: 1.5 0 0 0 0 0, cloud frame id \"pcl_1\"",
       {"dis_x_far: \"2.0\" is a string, not a number; its default (1.0) is used",
        "target_longitute: not a parameter of this node; did you mean target_longitude?",
        "tolerantv: not a parameter of this node; did you mean tolerantV?"}},
      {"one gate of several, named by its node",
       {"__name:=show_RadarTargets_2", "_polygon_method:=0", "_tolerantv:=0.3"},
       {},
       kCalibration,
       "/show_RadarTargets_2",
       "1",
       "",
       "radar 1 mounting: 1.5 0 0 0 0 0, cloud frame id \"pcl_1\"",
       {"tolerantv: not a parameter of this node; did you mean tolerantV?"}},
      {"no entry for the radar",
       {"_radar_num:=2", "_polygon_method:=0"},
       {},
       kCalibration,
       "/show_RadarTargets",
       "2",
       "",
       "radar 2 mounting: 0 0 0 0 0 0, cloud frame id \"pcl_2\"",
       {no_entry + "(no line names it)" + identity}},
      {"trailing comment on the radar's line",
       {"_radar_num:=2", "_polygon_method:=0"},
       {},
       "Radar4D_1 = 1,2,3,0,0,0\nRadar4D_2 = 1,2,3,0,0,0 # new bracket\n",
       "/show_RadarTargets",
       "2",
       "",
       "radar 2 mounting: 0 0 0 0 0 0, cloud frame id \"pcl_2\"",
       {"default.conf:2: Radar4D_2 skipped: the line holds \"#\", which skips a line whole; put the note on a line "
        "of its own",
        no_entry + "(line 2 names it but was skipped)" + identity}},
      {"another radar's bad line is not this gate's",
       {"_polygon_method:=0"},
       {},
       "Radar4D_1 = 1,2,3,0,0,0\nradar4d_2 = 1,2,3,0,0,0\n",
       "/show_RadarTargets",
       "1",
       "",
       "radar 1 mounting: 1 2 3 0 0 0, cloud frame id \"pcl_1\"",
       {}},
      {"non-finite calibration value",
       {"_radar_num:=2", "_polygon_method:=0"},
       {},
       "Radar4D_2 = 1,2,3,nan,0,0\n",
       "/show_RadarTargets",
       "2",
       "",
       "radar 2 mounting: 0 0 0 0 0 0, cloud frame id \"pcl_2\"",
       {"default.conf:1: Radar4D_2 parameter format abnormal: a value is not a finite number",
        no_entry + "(line 1 names it but was skipped)" + identity},
       "Radar4D_2 parameter format abnormal\n"},
      {"no calibration file",
       {"_radar_num:=2", "_polygon_method:=0"},
       {},
       nullptr,
       "/show_RadarTargets",
       "2",
       "",
       "radar 2 mounting: 0 0 0 0 0 0, cloud frame id \"pcl_2\"",
       {no_entry + "(the file cannot be read: no such file, or no permission)" + identity},
       "can not access default.conf\n"},
  };
  for (const ServedCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string private_ns = c.node + "/";
    // Has to come before the process is started, since the node reads its parameters while
    // starting. A row's "radar_num" becomes "/show_RadarTargets/radar_num".
    for (const auto& p : c.string_params)
      ros::param::set(private_ns + p.first, p.second);
    NodeProcess node(develProgram("area_gate", "area_gate"), c.args, workdir(c.calibration));
    const std::string n = c.suffix;
    // This topic is the last one the node advertises, so once it is there the others can be
    // checked without further waiting. A failure ends the whole test, remaining rows included.
    ASSERT_TRUE(waitForAdvertised(c.node, c.ns + "/enlarge_area_" + n, kTimeout)) << node.err();

    const SystemState state = systemState();
    EXPECT_TRUE(state.subscribes(c.node, c.ns + "/Radar_point_" + n));
    // Expected without the row's namespace: a gate in /car still listens to the global
    // /Chassis_RTK, while its other topics move to names such as /car/pcl_1.
    EXPECT_TRUE(state.subscribes(c.node, "/Chassis_RTK"));
    for (const char* topic : {"/pcl_", "/check_area_", "/ori_area_", "/enlarge_area_"})
      EXPECT_TRUE(state.publishes(c.node, c.ns + topic + n)) << topic;
    // rosconsole buffers standard output when it is a file: read it once the
    // node has ended.
    EXPECT_EQ(0, node.interrupt(kTimeout));
    EXPECT_NE(std::string::npos, node.out().find(c.mounting)) << node.out();
    // The empty case needs its own branch, because count() with an empty part would not give 1.
    // There the word "abnormal", which the reader prints for a bad value, must be absent
    // altogether.
    if (c.reader_output.empty())
      EXPECT_EQ(std::string::npos, node.out().find("abnormal")) << node.out();
    else
      EXPECT_EQ(1u, count(node.out(), c.reader_output)) << node.out();
    // Each problem once, as a warning naming the gate, and nothing else.
    const std::string err = node.err();
    // substr(1) drops the leading slash, since the messages begin with the bare node name:
    // "/show_RadarTargets_2" is looked for as "show_RadarTargets_2: ".
    for (const std::string& warning : c.warnings)
      EXPECT_EQ(1u, countMessage(err, c.node.substr(1) + ": " + warning)) << warning << "\n" << err;
    // Each expected warning was found exactly once above, so an equal total proves that no other
    // warning was printed.
    EXPECT_EQ(c.warnings.size(), count(err, "[ WARN]")) << err;
    // Parameters given on a command line stay on the master.
    ros::param::del(c.node);
  }
}

// The working folder also holds a default.conf with an entry for radar 1, so the printed mounting
// tells which file was read: -2 4 0.5 from the given one, 1.5 0 0 from the default.
TEST_F(Startup, ReadsTheCalibrationFileItIsGiven)
{
  const std::string file = dir + "/front.conf";
  writeFile(file, "Radar4D_1 = -2,4,0.5,0,0,0\n");
  NodeProcess node(develProgram("area_gate", "area_gate"), {"_calib_file_path:=" + file}, workdir(kCalibration));
  ASSERT_TRUE(waitForAdvertised("/show_RadarTargets", "/enlarge_area_1", kTimeout)) << node.err();
  EXPECT_EQ(0, node.interrupt(kTimeout));
  EXPECT_NE(std::string::npos, node.out().find("radar 1 mounting: -2 4 0.5 0 0 0")) << node.out();
  ros::param::del("/show_RadarTargets");
}

TEST_F(Startup, RefusesUnusableRadarNumberAreaKindOrPairBound)
{
  struct Case
  {
    std::vector<std::string> args;
    const char* radar_num;  // set as text on the master unless null
    std::string message;
  };
  const std::string range = "it must be a decimal number from 0 to 5";
  const std::string kinds = "it must be 0 (rectangle) or 1 (polygon)";
  const std::string bound = "it must be 0 (no bound) or more seconds";
  // The texts cover more than range: "1a" and " 1" hold a character that is no digit, "" holds
  // none, and "0009" is all digits but stands for 9, above the limit of 5. Leading zeros alone are
  // no reason to refuse, as the accepted "01" in the first test shows.
  const std::vector<Case> cases = {
      {{"_radar_num:=6"}, nullptr, "radar_num \"6\" is not a radar number: " + range},
      {{"_radar_num:=-1"}, nullptr, "radar_num \"-1\" is not a radar number: " + range},
      {{"_radar_num:=front"}, nullptr, "radar_num \"front\" is not a radar number: " + range},
      {{}, "1a", "radar_num \"1a\" is not a radar number: " + range},
      {{}, " 1", "radar_num \" 1\" is not a radar number: " + range},
      {{}, "", "radar_num \"\" is not a radar number: " + range},
      {{}, "0009", "radar_num \"0009\" is not a radar number: " + range},
      {{"_polygon_method:=2"}, nullptr, "polygon_method 2 is not a check area kind: " + kinds},
      {{"_polygon_method:=-1"}, nullptr, "polygon_method -1 is not a check area kind: " + kinds},
      {{"_max_pair_offset:=-0.5"}, nullptr, "max_pair_offset -0.5 is not a time bound: " + bound},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.message);
    // Null and "" are different cases: null leaves radar_num to the command line or the node's
    // default, while "" sets an empty text that the node has to refuse.
    if (c.radar_num != nullptr)
      ros::param::set("/show_RadarTargets/radar_num", std::string(c.radar_num));
    NodeProcess node(develProgram("area_gate", "area_gate"), c.args, workdir(kCalibration));
    // No signal is sent here; the node has to end by itself, with status 1.
    EXPECT_EQ(1, node.wait(kTimeout));
    EXPECT_NE(std::string::npos, node.err().find("show_RadarTargets: " + c.message)) << node.err();
    // The mounting line goes to standard output, so an empty stream shows that the node gave up
    // before reporting a mounting.
    EXPECT_EQ("", node.out());
    // Needed between rows as well as after the last: the row with polygon_method 2 sets no
    // radar_num, and a leftover "0009" would make the node refuse for the wrong reason.
    ros::param::del("/show_RadarTargets");
  }
}

namespace
{
// Looks through the PATH entries in order and returns the first executable roslaunch, as a full
// path.
std::string roslaunchProgram()
{
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
  size_t start = 0;
  while (start <= path.size())
  {
    // The last entry has no colon after it, so find gives npos and min cuts that to the length.
    // For "/opt/bin:/usr/bin" (17 characters) the ends are 8 and 17, the next start is 18, and the
    // loop stops.
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string candidate = path.substr(start, end - start) + "/roslaunch";
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "/usr/bin/roslaunch";
}

// Starts the package's launch file with `args` and waits until its node has
// advertised its last topic.
struct Launched
{
  Launched(const std::vector<std::string>& args, const std::string& last_topic)
  {
    // The package and the launch file name come first, as roslaunch expects; the name:=value
    // arguments follow.
    std::vector<std::string> all = {"area_gate", "area_gate.launch"};
    all.insert(all.end(), args.begin(), args.end());
    process.reset(new NodeProcess(roslaunchProgram(), all));
    // A timeout is only recorded, because gtest's ASSERT macros cannot be used in a constructor;
    // each test has to assert ready before it goes on. The limit is longer than kTimeout since
    // roslaunch itself must start before the node can.
    ready = waitForAdvertised("/show_RadarTargets", last_topic, 60.0);
  }
  // Held by pointer because the process can be created only after the argument list has been put
  // together in the constructor body.
  std::unique_ptr<NodeProcess> process;
  bool ready = false;
};
}  // namespace

// Gives the launch arguments distinctive values and reads them back from the master while the node
// is still running, so a parameter that is dropped, renamed or changed in type shows up under its
// own name.
TEST_F(Startup, LaunchFilePassesEveryParameter)
{
  const std::string file = dir + "/launch.conf";
  writeFile(file, "Radar4D_1 = 9,8,7,0,0,0\n");
  Launched launched(
      {"radar_num:=01", "pub_name:=front", "area_times:=2.5", "target_longitude:=121.25", "target_latitude:=31.125",
       "dis_x_far:=3.5", "dis_x_close:=4.5", "dis_y_left:=5.5", "dis_y_right:=6.5", "tolerantV:=0.25",
       "polygon_method:=0", "vertex_list:=[121.5, 31.5, 121.75, 31.5, 121.5, 31.75]", "check_frame_count:=4",
       "check_frame_number:=7", "enlarge_angle:=30", "enlarge_times:=1.5", "calib_file_path:=" + file,
       "max_pair_offset:=0.05"},
      "/enlarge_area_01");
  ASSERT_TRUE(launched.ready) << launched.process->err();

  const std::string ns = "/show_RadarTargets/";
  std::string text;
  // roscpp's string getter fails on a parameter of another type, so this also proves that "01" was
  // passed on as text and not turned into the number 1.
  EXPECT_TRUE(ros::param::get(ns + "radar_num", text));
  EXPECT_EQ("01", text);
  EXPECT_TRUE(ros::param::get(ns + "pub_name", text));
  EXPECT_EQ("front", text);
  EXPECT_TRUE(ros::param::get(ns + "calib_file_path", text));
  EXPECT_EQ(file, text);
  // Whole numbers such as the 30 of enlarge_angle can be listed here, because roscpp's double
  // getter also accepts an integer parameter.
  const std::map<std::string, double> numbers = {
      {"area_times", 2.5},   {"target_longitude", 121.25}, {"target_latitude", 31.125}, {"dis_x_far", 3.5},
      {"dis_x_close", 4.5},  {"dis_y_left", 5.5},          {"dis_y_right", 6.5},        {"tolerantV", 0.25},
      {"enlarge_angle", 30}, {"enlarge_times", 1.5},       {"max_pair_offset", 0.05}};
  for (const auto& n : numbers)
  {
    double value = 0;
    EXPECT_TRUE(ros::param::get(ns + n.first, value)) << n.first;
    // Compared exactly, without a tolerance: the value has to come back as the very double written
    // in the table, 0.05 included.
    EXPECT_EQ(n.second, value) << n.first;
  }
  const std::map<std::string, int> integers = {
      {"polygon_method", 0}, {"check_frame_count", 4}, {"check_frame_number", 7}};
  for (const auto& n : integers)
  {
    // Starts at -1 because 0 is the value expected of polygon_method; a failed read must not look
    // like a match.
    int value = -1;
    EXPECT_TRUE(ros::param::get(ns + n.first, value)) << n.first;
    EXPECT_EQ(n.second, value) << n.first;
  }
  std::vector<double> vertices;
  EXPECT_TRUE(ros::param::get(ns + "vertex_list", vertices));
  // The extra parentheses keep the macro from splitting the braced list at its commas. The order
  // matters, since the flat list is read as longitude, latitude pairs: six values make three
  // corners.
  EXPECT_EQ((std::vector<double>{121.5, 31.5, 121.75, 31.5, 121.5, 31.75}), vertices);

  EXPECT_EQ(0, launched.process->interrupt(kTimeout));
  // The values 9 8 7 stand only in launch.conf, so this line shows that the node used the file
  // path it was given, and the frame id shows the same for pub_name.
  EXPECT_NE(std::string::npos, launched.process->out().find("radar 01 mounting: 9 8 7 0 0 0, cloud frame id \"front\""))
      << launched.process->out();
  ros::param::del("/show_RadarTargets");
}

// Depends on earlier tests having deleted the node's parameters: a leftover from the test above
// would make the has() checks below fail.
TEST_F(Startup, LaunchFileDefaults)
{
  Launched launched({}, "/enlarge_area_1");
  ASSERT_TRUE(launched.ready) << launched.process->err();
  const std::string ns = "/show_RadarTargets/";
  std::string text;
  EXPECT_TRUE(ros::param::get(ns + "radar_num", text));
  EXPECT_EQ("1", text);
  // With pub_name unset, the frame id "pcl_1" expected further down is the one the gate forms from
  // its radar number.
  EXPECT_FALSE(ros::param::has(ns + "pub_name"));
  // Without a site file, a site parameter that is not given is not set: the
  // gate's own default applies (an empty vertex list).
  for (const char* name :
       {"vertex_list", "target_longitude", "tolerantV", "polygon_method", "check_frame_count", "max_pair_offset"})
    EXPECT_FALSE(ros::param::has(ns + name)) << name;
  // The example calibration of the package holds an entry for every radar.
  EXPECT_EQ(0, launched.process->interrupt(kTimeout));
  EXPECT_NE(std::string::npos,
            launched.process->out().find("radar 1 mounting: 3.4 0.8 0.5 0.785398 0 0, cloud frame id \"pcl_1\""))
      << launched.process->out();
  // Without a site file the gate is in polygon mode without a polygon: the one warning.
  const std::string err = launched.process->err();
  // The std::string is needed because two character arrays cannot be joined with +.
  EXPECT_EQ(1u, countMessage(err, std::string("show_RadarTargets: ") + kNoPolygon)) << err;
  EXPECT_EQ(1u, count(err, "[ WARN]")) << err;
  ros::param::del("/show_RadarTargets");
}
