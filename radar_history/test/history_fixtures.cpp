// Report folders as drive_report leaves them, and running drive_history
// (see history_fixtures.h).
#include "history_fixtures.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <radar_check_msgs/DriveSetup.h>
#include <radar_check_msgs/Verdict.h>
#include <rosbag/bag.h>

#include "radar_history/csv_records.h"
#include "radar_test_tools/older_drive_setup.h"

namespace history_test
{
namespace
{
// Keeps trailing zeros, as the report's columns need: fixed(0.9, 4) gives "0.9000".
std::string fixed(double v, int decimals)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Nine significant digits without trailing zeros: 15.05 stays "15.05". The mounting figures use
// this, the other tables use fixed().
std::string g9(double v)
{
  std::ostringstream s;
  s.precision(9);
  s << v;
  return s.str();
}

void write(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string topic(const FixtureRadar& r) { return "Radar_point_" + std::to_string(r.number); }
}  // namespace

// mkdtemp writes the chosen name over the X's, hence a writable array and not a string literal.
// The result is empty when no folder could be made.
std::string temporaryFolder()
{
  char dir[] = "/tmp/radar_history_test.XXXXXX";
  return ::mkdtemp(dir) ? dir : "";
}

std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the bag first, then the three tables, the summary and the page, all from the same
// FixtureDrive, so that the figures agree with each other. Existing files of the same name are
// overwritten.
std::string writeDrive(const std::string& dir, const FixtureDrive& d)
{
  const std::string bag_path = dir + "/" + d.name + ".bag";
  const std::string folder = dir + "/" + d.name;
  // Also makes `dir` itself when it is missing, which the bag beside the folder needs.
  std::filesystem::create_directories(folder);
  {
    // The block ends the bag's life before the report is written; its destructor closes the file,
    // so the bag is complete on disk when the caller gets the folder.
    rosbag::Bag bag(bag_path, rosbag::bagmode::Write);
    radar_check_msgs::DriveSetup setup;
    // start_s has to be set above zero: rosbag refuses to write a message with a time below
    // ros::TIME_MIN.
    setup.stamp = ros::Time(d.start_s);
    setup.version = "0.1.0";
    setup.recorded_by = "setup_recorder";
    for (const FixtureRadar& r : d.radars)
    {
      setup.radars.push_back(static_cast<uint8_t>(r.number));
      // The recorded value is 0.3 whatever d.tolerantV says. A what-if drive differs from its bag
      // through the summary and the page alone.
      setup.gate_parameters.push_back("radar_num: \"" + std::to_string(r.number) + "\"\ntolerantV: 0.3\n");
    }
    setup.calib_file_path = "/opt/vehicle/radars.conf";
    setup.calib_file_text = "Radar4D_0=3.6,0,0.5,0,0,0\n";
    setup.vehicle = d.recorded_vehicle;
    // Both forms go to the same topic at the same time, so a reader can tell them apart only by
    // the message type's definition.
    if (d.older_setup)
      bag.write("/radar_check/setup", ros::Time(d.start_s), radar_test_tools::olderDriveSetup(setup));
    else
      bag.write("/radar_check/setup", ros::Time(d.start_s), setup);
    // An otherwise empty verdict, there to set the bag's last stamp: a start of 1000 and a length
    // of 600 give 1600.
    radar_check_msgs::Verdict last;
    last.header.stamp = ros::Time(d.start_s + d.length_s);
    bag.write("/verdict_0", last.header.stamp, last);
  }

  std::string rollup =
      "bag,radar,passes,frames,in_view,pass_ratio_in_view,yaw_difference_deg,pitch_difference_deg,x_difference_m,"
      "y_difference_m\n";
  std::string passes =
      "radar,pass,start_stamp,end_stamp,closest_m,frames,in_view,passed_frames,pass_ratio_in_view,nearest_pass_m,"
      "farthest_pass_m\n";
  std::string mounting = "radar,figure,estimate,std_err,calib,difference,detections\n";
  for (const FixtureRadar& r : d.radars)
  {
    // A missing value becomes an empty field, not a zero, so that "not observable" stays distinct
    // from "no difference".
    const auto orEmpty = [](const std::optional<double>& v, int decimals) { return v ? fixed(*v, decimals) : ""; };
    // The ratio is left empty when nothing was in view, which also avoids dividing by zero. The
    // defaults give 270 / 300, written 0.9000.
    rollup += bag_path + "," + topic(r) + "," + std::to_string(r.passes) + "," + std::to_string(r.frames) + "," +
              std::to_string(r.in_view) + "," + (r.in_view ? fixed(double(r.passed) / r.in_view, 4) : "") + "," +
              orEmpty(r.yaw_difference_deg, 3) + "," + orEmpty(r.pitch_difference_deg, 3) + "," +
              fixed(r.x_difference_m, 4) + "," + fixed(r.y_difference_m, 4) + "\n";
    for (int p = 1; p <= r.passes; ++p)
    {
      // Shares the radar's totals evenly: with the defaults each of 2 passes gets 200 frames, 150
      // in view and 135 passed. The division drops remainders, so choose totals divisible by the
      // number of passes if the passes must add up to the rollup. With no passes the loop body,
      // and so the division, is never reached.
      const int frames = r.frames / r.passes, in_view = r.in_view / r.passes, passed = r.passed / r.passes;
      // Passes last 20 s and begin 200 s apart: pass 1 at 10 s after the start, pass 2 at 210 s. A
      // drive of the default 600 s has room for three.
      const double start = d.start_s + 10 + 200 * (p - 1);
      // Without passing frames the lone comma still leaves two empty distance fields, so each row
      // keeps its 11 columns.
      passes += topic(r) + "," + std::to_string(p) + "," + fixed(start, 9) + "," + fixed(start + 20, 9) + ",3.250," +
                std::to_string(frames) + "," + std::to_string(in_view) + "," + std::to_string(passed) + "," +
                (in_view ? fixed(double(passed) / in_view, 4) : "") + "," + (passed ? "4.100,95.600" : ",") + "\n";
    }
    // Gives each radar number a different calibrated yaw. Radar 2 gets 30 degrees, and a
    // difference of 0.05 makes its estimate 30.05.
    const double calib_yaw = 15 * r.number;
    // An unobservable angle still gets its row: the calibrated value is there, while estimate,
    // error, difference and detections are empty.
    if (r.yaw_difference_deg)
      mounting += topic(r) + ",yaw_deg," + g9(calib_yaw + *r.yaw_difference_deg) + "," + g9(r.yaw_std_err_deg) + "," +
                  g9(calib_yaw) + "," + g9(*r.yaw_difference_deg) + ",5200\n";
    else
      mounting += topic(r) + ",yaw_deg,,," + g9(calib_yaw) + ",,\n";
    // The calibrated pitch is 0, so estimate and difference are the same number.
    if (r.pitch_difference_deg)
      mounting += topic(r) + ",pitch_deg," + g9(*r.pitch_difference_deg) + "," + g9(r.pitch_std_err_deg) + ",0," +
                  g9(*r.pitch_difference_deg) + ",800\n";
    else
      mounting += topic(r) + ",pitch_deg,,,0,,\n";
  }
  write(folder + "/rollup.csv", rollup);
  write(folder + "/passes.csv", passes);
  write(folder + "/mounting.csv", mounting);
  std::string summary = "Drive summary of " + bag_path + "\n(the table)\n";
  // The difference is reported for radar 0 whichever radars the drive has, so a what-if fixture
  // should include that number.
  if (d.what_if)
    summary +=
        "Set-up: given files; the set-up recorded in the bag by setup_recorder\n"
        "Set-up: differs from the recorded set-up: radar 0: tolerantV=" +
        d.tolerantV + " given, 0.3 recorded\n";
  else
    summary += "Set-up: the set-up recorded in the bag by setup_recorder (no --params or --calib given)\n";
  write(folder + "/summary.txt", summary);
  // The page holds the gate parameters in use as table cells, with the apostrophe escaped as HTML.
  // The what-if path is only named here; no such file is written.
  write(folder + "/report.html",
        "<!DOCTYPE html><html><body><h2>Summary per radar and pass</h2><h2>Set-up</h2><table class=\"setup\"><tr>"
        "<th>setting</th><th>value</th></tr><tr><td>gate parameters</td><td>" +
            (d.what_if ? folder + "/../what_if.yaml" : std::string("the gate&#39;s defaults")) +
            "</td></tr><tr><td>area_times, tolerantV</td><td>1.2, " + d.tolerantV +
            "</td></tr><tr><td>calibration file</td><td>" + folder +
            "/recorded_calibration.conf</td></tr></table><h2>The drive on the local plane</h2></body></html>\n");
  return folder;
}

// Runs the program to its end and collects its output through files in a folder of its own, so
// runs side by side do not mix their output.
Outcome driveHistory(const std::vector<std::string>& args)
{
  const std::string dir = temporaryFolder();
  Outcome run;
  // The wait has to come before the reads, or the files could still be incomplete.
  run.status = waitFor(startDriveHistory(args, dir + "/run"));
  run.out = readFile(dir + "/run.out");
  run.err = readFile(dir + "/run.err");
  std::filesystem::remove_all(dir);
  return run;
}

// Returns at once with the child running, so a test can have several going together; pass each PID
// to waitFor() to collect it. The child ends with 127 if the program cannot be executed, and uses
// _exit so that buffers copied from the test are not flushed twice.
int startDriveHistory(const std::vector<std::string>& args, const std::string& out_prefix)
{
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    const int out = ::open((out_prefix + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((out_prefix + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // The pointers borrow the strings of `args`, which live until execv replaces the process. No
    // shell is involved, so spaces and quotes in an argument arrive unchanged.
    std::vector<char*> argv = {const_cast<char*>(DRIVE_HISTORY)};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DRIVE_HISTORY, argv.data());
    ::_exit(127);
  }
  return pid;
}

int waitFor(int pid)
{
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid)
    return -1;
  // A death by signal is reported the way shells do it: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::vector<std::string>> csv(const std::string& text) { return radar_history::csvRecords(text); }
}  // namespace history_test
