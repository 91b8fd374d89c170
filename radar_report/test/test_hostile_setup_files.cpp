// drive_report given hostile set-up files (--params, --sensors) and a bag
// whose recorded set-up is a nest of aliases: each refused at once, naming
// the file or the bag, with its address space bounded; the other bags of the
// run are reported all the same. No master.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rosbag/bag.h>

#include "area_gate/drive_setup.h"
#include "area_gate/params_yaml.h"
#include "drive_bags.h"
#include "radar_test_tools/hostile_files.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::HostileFile;
using radar_test_tools::NodeProcess;

namespace
{
// Runs the built drive_report as a child process with its memory bounded, and judges it by its
// exit code and error output. The fixture writes the hostile files into a fresh temporary
// directory before each test and removes it afterwards; run() starts the program, waits for it and
// keeps the process object, so a test can read err() once run() has returned. One test tries each
// file under both options, the other puts a nest of aliases into one of two bags.
const double kTimeout = 60;

// Built from the reader's own constants and used both to write the files and to word the expected
// refusals, so a changed limit carries through to both.
const radar_test_tools::SetupBounds kBounds{radar_geometry::kMaxSetupBytes, radar_geometry::kMaxYamlDepth,
                                            radar_geometry::kMaxYamlValues};

class HostileSetupFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("drive_report_hostile_");
    files = radar_test_tools::writeHostileFiles(dir, kBounds);
    // With no files the loop over them would pass without running anything, and files[0] below
    // would not exist.
    ASSERT_FALSE(files.empty());
    radar_test_tools::writeFile(dir + "/radars.conf", "Radar4D_0 = 0,0,0,0,0,0\n");
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  // drive_report with `args`, and with the test's calibration unless the
  // bags' recorded set-up is to be used.
  int run(const std::vector<std::string>& args, bool calib = true)
  {
    std::vector<std::string> all;
    if (calib)
      all = {"--calib", dir + "/radars.conf"};
    all.insert(all.end(), args.begin(), args.end());
    // Holds the latest run only: each call replaces the process, so err() has to be read before
    // the next run().
    program.reset(new NodeProcess(
        "/bin/sh",
        radar_test_tools::inBoundedMemory(radar_test_tools::develProgram("radar_report", "drive_report"), all), dir));
    return program->wait(kTimeout);
  }

  std::string dir;
  std::vector<HostileFile> files;
  std::unique_ptr<NodeProcess> program;
};

TEST_F(HostileSetupFiles, ParametersAndSensorsFilesAreRefusedAtOnce)
{
  struct Option
  {
    const char* option;
    const char* what;
  };
  for (const Option& o : {Option{"--params", "a parameter file"}, Option{"--sensors", "a sensors file"}})
    for (const HostileFile& file : files)
    {
      SCOPED_TRACE(std::string(o.option) + " " + file.name);
      // The test never writes a.bag; the message must name the set-up file instead.
      EXPECT_EQ(1, run({o.option, file.path, "--out", dir + "/out", "a.bag"})) << program->err();
      EXPECT_NE(std::string::npos, program->err().find("drive_report: " + file.path + ": " +
                                                       radar_test_tools::hostileRefusal(file, o.what, kBounds)))
          << program->err();
    }
}

TEST_F(HostileSetupFiles, ABagWhoseRecordedSetupIsANestOfAliases)
{
  drive_bags::Scene scene;
  const std::string good = dir + "/good.bag", nest = dir + "/nest.bag";
  drive_bags::writeDrive(good, scene);
  drive_bags::writeDrive(nest, scene);
  {
    radar_check_msgs::DriveSetup setup;
    setup.recorded_by = "a test";
    setup.radars = {0};
    setup.gate_parameters = {radar_test_tools::aliasNest()};
    setup.calib_file_path = dir + "/radars.conf";
    setup.calib_file_text = "Radar4D_0 = 0,0,0,0,0,0\n";
    // Append keeps the drive already in nest.bag, and the end of this scope closes the bag before
    // drive_report opens it.
    rosbag::Bag bag(nest, rosbag::bagmode::Append);
    bag.write(kDriveSetupTopic, ros::Time(drive_bags::kStart), setup);
  }
  // Passing false leaves out --calib, so the recorded set-up is what gets read. One refused bag is
  // enough for exit code 1, though the other succeeds.
  EXPECT_EQ(1, run({"--jobs", "2", "--out", dir + "/out", nest, good}, false)) << program->err();
  const std::string err = program->err();
  // Relies on the order of writeHostileFiles: its first file must be one refused for the same
  // reason as aliasNest().
  EXPECT_NE(std::string::npos, err.find("drive_report: " + nest + ": the recorded set-up of radar 0: " +
                                        radar_test_tools::hostileRefusal(files[0], "", kBounds)))
      << err;
  EXPECT_NE(std::string::npos, err.find("good.bag: done, 20 frames, report in " + dir + "/out/good\n")) << err;
}
}  // namespace
