// Report folders as drive_report leaves them, for the history's tests: a
// small bag per drive (its first and last stamps, the recorded set-up) and
// beside it the folder's rollup.csv, passes.csv, mounting.csv, summary.txt
// and report.html, with the columns drive_report writes.
#ifndef RADAR_HISTORY_TEST_HISTORY_FIXTURES_H
#define RADAR_HISTORY_TEST_HISTORY_FIXTURES_H

#include <optional>
#include <string>
#include <vector>

namespace history_test
{
struct FixtureRadar
{
  int number = 0;
  int passes = 2;
  int frames = 400;
  int in_view = 300;
  int passed = 270;                                 // passing frames among those in view
  std::optional<double> yaw_difference_deg = 0.05;  // none: not observable
  double yaw_std_err_deg = 0.04;
  std::optional<double> pitch_difference_deg = -0.02;
  double pitch_std_err_deg = 0.06;
  double x_difference_m = 0.012, y_difference_m = -0.008;
};

struct FixtureDrive
{
  std::string name;               // the bag's and folder's name
  double start_s = 0;             // the bag's first stamp
  double length_s = 600;          // and its last after that
  std::string tolerantV = "0.3";  // the gate parameter the report used
  bool what_if = false;           // judged with other parameters than recorded (tolerantV)
  std::string recorded_vehicle;   // the vehicle's name in the recorded set-up
  bool older_setup = false;       // the set-up as bags recorded before the vehicle's name hold it
  std::vector<FixtureRadar> radars;
};

// Writes DIR/NAME.bag and the report folder DIR/NAME; returns the folder.
std::string writeDrive(const std::string& dir, const FixtureDrive& drive);

// A new empty temporary folder.
std::string temporaryFolder();

// The text of a file ("" when missing).
std::string readFile(const std::string& path);

// The result of running a program.
struct Outcome
{
  int status = -1;
  std::string out, err;
};
// Runs drive_history with `args` (each passed as one argument).
Outcome driveHistory(const std::vector<std::string>& args);
// Starts drive_history with `args` in the background; returns its PID; its
// output goes to `out_prefix`.out and .err.
int startDriveHistory(const std::vector<std::string>& args, const std::string& out_prefix);
// Waits for a process started so; its exit status.
int waitFor(int pid);

// The CSV records of a program's output.
std::vector<std::vector<std::string>> csv(const std::string& text);
}  // namespace history_test

#endif  // RADAR_HISTORY_TEST_HISTORY_FIXTURES_H
