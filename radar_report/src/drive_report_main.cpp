// Process entry of drive_report: processes recorded drives offline with the
// gate's own frame processing and writes a report per bag.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include <ros/console.h>
#include <ros/package.h>
#include <ros/time.h>

#include "radar_report/gate_setup.h"
#include "radar_report/options.h"
#include "radar_report/runner.h"

int main(int argc, char** argv)
{
  ros::Time::init();
  radar_report::ReportOptions options;
  const std::string error = radar_report::parseArguments(std::vector<std::string>(argv + 1, argv + argc), options);
  if (options.help)
  {
    std::cout << radar_report::kUsage;
    return 0;
  }
  if (!error.empty())
  {
    ROS_ERROR_STREAM("drive_report: " << error);
    std::cerr << radar_report::kUsage;
    return 2;
  }

  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
  {
    ROS_ERROR("drive_report: cannot find its own program file");
    return 1;
  }
  const std::string program(self, static_cast<size_t>(n));
  // The parent passes the example calibration's place to its workers.
  if (options.worker_fd >= 0)
    return radar_report::runWorker(options, options.default_calib);

  if (options.rollup_only || options.plan)
    return radar_report::runBags(options, program);
  // Refuse unusable settings once, before any bag.
  // The example calibration is looked up (a crawl of the package path) only
  // when neither --calib nor the parameters name one.
  radar_report::GateSetup setup;
  std::vector<std::string> changed;
  std::vector<std::string> problems;
  std::string setup_error = radar_report::setupFromOptions(options, "", setup, changed, &problems);
  if (setup_error.empty() && setup.calib_file.empty())
  {
    options.default_calib = ros::package::getPath("area_gate") + "/config/radars.conf";
    setup_error = radar_report::setupFromOptions(options, options.default_calib, setup, changed, &problems);
  }
  if (!setup_error.empty())
  {
    ROS_ERROR_STREAM("drive_report: " << setup_error);
    return 1;
  }
  // Said once here; each bag's processing names its radars' calibration
  // problems. Without --params a bag that holds its set-up is reported with
  // that, so only a given file's problems are said.
  if (!options.params_file.empty())
    for (const std::string& problem : problems)
      ROS_WARN_STREAM("drive_report: " << problem);
  if (::access(setup.calib_file.c_str(), R_OK) != 0)
  {
    ROS_ERROR_STREAM("drive_report: the calibration file " << setup.calib_file << " cannot be read");
    return 1;
  }
  return radar_report::runBags(options, program, setup.calib_file);
}
