// The mounting table, its CSV, the corrected calibration file (read back by
// the gate's own reader), the message and the diagnostic level.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area_gate/radar_calib_config.h"
#include "radar_mounting/mounting_table.h"

namespace
{
using radar_mounting::MountingEstimate;

// Stands for a figure without an estimate. The tests below expect such a figure to leave the
// calibration value as it is, to print as "-" in the table and to be an empty field in the CSV.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Calibrated angles come before the measured ones. Both standard errors are fixed and are set even
// when the angle is NaN. Members not set here keep their defaults, and the tests lean on that: an
// unset position counts as not estimated, an unset calibrated position as 0.
MountingEstimate estimate(int radar, double calib_yaw, double yaw, double calib_pitch, double pitch)
{
  MountingEstimate e;
  e.radar = radar;
  e.calib_yaw_deg = calib_yaw;
  e.yaw_deg = yaw;
  e.yaw_se_deg = 0.01;
  e.calib_pitch_deg = calib_pitch;
  e.pitch_deg = pitch;
  e.pitch_se_deg = 0.02;
  return e;
}

// Goes through a temporary file because the gate's reader takes a path. The checks are EXPECT,
// since gtest's ASSERT macros return without a value and do not compile in a function that returns
// one.
RadarCalibConfigSet readBack(const std::string& text)
{
  // mkstemp replaces the six X characters in place, so the name must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/mounting_calib_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(path) << text;
  RadarCalibConfigSet set = {};
  EXPECT_EQ(readRadarCalibrationConfig(path, &set), 0);
  std::remove(path);
  return set;
}

TEST(CorrectedCalibration, ReplacesOnlyTheEstimatedValues)
{
  // The commented-out Radar4D_1 line stands before the live one, so a search by name alone would
  // change the wrong line. The uneven spacing and the trailing words have to survive too.
  const std::string file =
      "# six radars\n"
      "Radar4D_0 = 3.6,0.0,0.5,0.0,0.0,0.0\n"
      "# Radar4D_1 = 9,9,9,9,9,9 a note that the reader skips\n"
      "Radar4D_1 = 3.4, 0.8, 0.5, 45.0, 0.0, 1.5 trailing words\n"
      "Radar4D_2 = 3.4,-0.8,0.5,-45.0,0.0,0.0\n"
      "Radar4D_7 = 1,2,3,4,5,6\n";
  MountingEstimate one = estimate(1, 45, 47.25, 0, kNaN);  // pitch not observable
  one.x_m = 3.45;
  one.y_m = 0.75;
  MountingEstimate four = estimate(4, -135, -134.5, 0, 1.25);  // no line in the file
  four.calib_x_m = -0.9;
  four.calib_y_m = -0.8;
  four.calib_z_m = 0.5;
  // Radar 1 gets x, y and yaw with four decimals (45.0 becomes 47.2500), while z, pitch and roll
  // keep their original text. Radar 4 gets a new line after the last one; its x and y were not
  // estimated, so the calibrated -0.9 and -0.8 are written.
  const std::string corrected = radar_mounting::correctedCalibration(file, {one, four});
  EXPECT_EQ(corrected,
            "# six radars\n"
            "Radar4D_0 = 3.6,0.0,0.5,0.0,0.0,0.0\n"
            "# Radar4D_1 = 9,9,9,9,9,9 a note that the reader skips\n"
            "Radar4D_1 = 3.4500, 0.7500, 0.5, 47.2500, 0.0, 1.5 trailing words\n"
            "Radar4D_2 = 3.4,-0.8,0.5,-45.0,0.0,0.0\n"
            "Radar4D_7 = 1,2,3,4,5,6\n"
            "Radar4D_4 = -0.9000,-0.8000,0.5000,-134.5000,1.2500,0.0000\n");
  const RadarCalibConfigSet set = readBack(corrected);
  EXPECT_FLOAT_EQ(set[1].pos_x, 3.45f);
  // The file holds degrees and the reader returns radians, hence the factor pi/180: 47.25 degrees
  // is about 0.8247.
  EXPECT_FLOAT_EQ(set[1].yaw, 47.25f * 0.017453292f);
  EXPECT_FLOAT_EQ(set[1].roll, 1.5f * 0.017453292f);
  EXPECT_FLOAT_EQ(set[4].pitch, 1.25f * 0.017453292f);
  EXPECT_FLOAT_EQ(set[2].yaw, -45.0f * 0.017453292f);
  // A file without a final line end keeps it that way.
  EXPECT_EQ(radar_mounting::correctedCalibration("Radar4D_1 = 1,2,3,4,5,6", {estimate(1, 4, 4.5, 5, kNaN)}),
            "Radar4D_1 = 1,2,3,4.5000,5,6");
}

// --write-calib writes into a line exactly when the gate's reader loads it:
// a line the gate skips stays as written, and the radar gets a line of its
// own at the end.
TEST(CorrectedCalibration, RewritesOnlyLinesTheGateLoads)
{
  // 3.5e38 fits a double but exceeds the largest float, about 3.4e38; 1e400 exceeds even a double.
  // The last line has decimal commas, which make twelve numbers of it, with 8 in the fourth place
  // instead of -45.
  const std::vector<std::string> lines = {
      "Radar4D_2 = 3.4,-0.8,0.5,-45.0,0.0,0.0",
      "Radar4D_2 = nan,-0.8,0.5,-45.0,0.0,0.0",
      "Radar4D_2 = 3.4,-0.8,0.5,inf,0.0,0.0",
      "Radar4D_2 = 3.4,-0.8,1e400,-45.0,0.0,0.0",
      "Radar4D_2 = 3.4,-0.8,0.5,-45.0,3.5e38,0.0",
      "radar4d_2 = 3.4,-0.8,0.5,-45.0,0.0,0.0",
      "Radar4D_2 = 3.4,-0.8,0.5,-45.0,0.0,0.0 # new bracket",
      "Radar4D_2 = 3.4,-0.8,0.5,-45.0,0.0",
      "Radar4D_2 = 3.4 ,-0.8,0.5,-45.0,0.0,0.0",
      "Radar4D_2 3.4,-0.8,0.5,-45.0,0.0,0.0",
      "Radar4D_2 = 3.4,-0.8,0.5,-45.0,0.0,0.0xyz",
      "Radar4D_2 = 3.4,-0.8,0.5,-45.0,0.0,0.0,7",
      "Radar4D_2 = 3,4,-0,8,0,5,-45,0,0,0,0,0",
  };
  const MountingEstimate two = estimate(2, -45, -44.5, 0, kNaN);
  for (const std::string& line : lines)
  {
    SCOPED_TRACE(line);
    char path[] = "/tmp/mounting_line_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << line << "\n";
    // Fresh for each line, so that an entry loaded from the previous line cannot count for this
    // one.
    RadarCalibConfigSet set = {};
    CalibrationFileReport report;
    // Zero is expected for skipped lines as well: a file without a usable entry still counts as
    // read.
    ASSERT_EQ(0, readRadarCalibrationFile(path, &set, report));
    std::remove(path);
    const bool loaded = report.entry_line[2] == 1;

    const std::string corrected = radar_mounting::correctedCalibration(line + "\n", {two});
    const std::string first = corrected.substr(0, corrected.find('\n') + 1);
    if (loaded)
    {
      EXPECT_EQ(corrected, first) << "no line added";
      EXPECT_NE(first, line + "\n") << "the yaw written in";
      EXPECT_NE(first.find("-44.5000"), std::string::npos) << first;
    }
    else
    {
      EXPECT_EQ(first, line + "\n") << "the skipped line as written";
      // Nothing is taken over from the skipped line: the positions and the pitch are the
      // estimate's calibrated zeros.
      EXPECT_EQ(corrected.substr(first.size()), "Radar4D_2 = 0.0000,0.0000,0.0000,-44.5000,0.0000,0.0000\n");
    }
    // The gate loads the estimate from the corrected file either way.
    EXPECT_FLOAT_EQ(readBack(corrected)[2].yaw, -44.5f * 0.017453292f);
  }
}

TEST(MountingTable, RowsAndReasons)
{
  MountingEstimate e = estimate(3, 135, 136.5, 0, kNaN);
  e.doppler_detections = 1200;
  e.yaw_doppler_deg = 136.5;
  e.yaw_doppler_se_deg = 0.01;
  e.speed_scale = 1.001;
  e.speed_scale_se = 0.0002;
  e.not_observable = {"position, yaw (object): the object was never in view", radar_mounting::kRollNotEstimated};
  const std::string table = radar_mounting::mountingTable({e});
  // The columns have a fixed width, so the spaces count. The difference is 136.5 - 135 = 1.5.
  EXPECT_NE(
      table.find("Radar_point_3   yaw_deg                  136.5000    0.0100   135.0000    1.5000        1200\n"),
      std::string::npos)
      << table;
  EXPECT_NE(
      table.find("Radar_point_3   x_m                             -         -     0.0000         -           -\n"),
      std::string::npos)
      << table;
  EXPECT_NE(table.find("  Radar_point_3: position, yaw (object): the object was never in view\n"), std::string::npos);

  std::ostringstream csv;
  radar_mounting::writeMountingCsv(csv, {e});
  EXPECT_EQ(csv.str().substr(0, csv.str().find('\n')), radar_mounting::kMountingCsvHeader);
  EXPECT_NE(csv.str().find("\nRadar_point_3,yaw_deg,136.5,0.01,135,1.5,1200\n"), std::string::npos) << csv.str();
  // The pitch error is 0.02 in the estimate, yet its field is empty: a NaN value also blanks the
  // error, the difference and the count, and leaves the calibrated value.
  EXPECT_NE(csv.str().find("\nRadar_point_3,pitch_deg,,,0,,\n"), std::string::npos) << csv.str();
}

TEST(MountingDiagnostics, LevelsAndMessages)
{
  struct Case
  {
    const char* name;
    MountingEstimate e;
    int level;
    const char* message;
  };
  // The plain difference is -179.5 - 179 = -358.5; adding a full turn gives the expected 1.5,
  // hence level 1 and not 2.
  MountingEstimate no_pitch = estimate(5, 179.0, -179.5, 0, kNaN);
  no_pitch.not_observable = {"pitch: the object was never in view", radar_mounting::kRollNotEstimated};
  MountingEstimate standing = estimate(0, 0, kNaN, 0, kNaN);
  standing.frames = 41;
  standing.not_observable = {"yaw (radial speed): no detection while the vehicle moved",
                             "pitch: the object's range in the radar frame hardly changed",
                             radar_mounting::kRollNotEstimated};
  MountingEstimate one_frame = estimate(0, 0, kNaN, 0, kNaN);
  one_frame.frames = 1;
  // The larger deviation of the two angles sets the level: 0.4 gives 0, 0.6 and 1.5 give 1, 2.1
  // gives 2. With no observable angle it is 1. The roll reason is left out of the text, and the
  // other reasons are joined with "; ".
  const Case cases[] = {
      {"within 0.5 deg", estimate(0, 0, 0.4, 0, -0.3), 0,
       "yaw 0.40 deg, 0.40 deg from the calibration; pitch -0.30 deg, -0.30 deg from the calibration"},
      {"yaw 0.6 deg off", estimate(0, 0, -0.6, 0, 0.1), 1,
       "yaw -0.60 deg, -0.60 deg from the calibration; pitch 0.10 deg, 0.10 deg from the calibration"},
      {"pitch 2.1 deg off", estimate(0, 0, 0.1, 1, 3.1), 2,
       "yaw 0.10 deg, 0.10 deg from the calibration; pitch 3.10 deg, 2.10 deg from the calibration"},
      {"yaw across 180 deg, 1.5 off, pitch not observable", no_pitch, 1,
       "yaw -179.50 deg, 1.50 deg from the calibration; pitch not observable: the object was never in view"},
      {"nothing observable before the first frame", estimate(0, 0, kNaN, 0, kNaN), 1,
       "no angle observable yet after 0 frames"},
      {"nothing observable after one frame", one_frame, 1, "no angle observable yet after 1 frame"},
      {"nothing observable, with the reasons", standing, 1,
       "no angle observable yet after 41 frames: yaw (radial speed): no detection while the vehicle moved; pitch: "
       "the object's range in the radar frame hardly changed"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string message;
    EXPECT_EQ(radar_mounting::diagnosticLevel(c.e, message), c.level);
    EXPECT_EQ(message, c.message);
  }
}

TEST(MountingMessage, CarriesEveryFigure)
{
  MountingEstimate e = estimate(2, -45, -44.2, 0, 0.3);
  e.newest_stamp = ros::Time(1700000012, 5);
  e.frame_id = "radar_2";
  e.x_m = 3.41;
  e.not_observable = {radar_mounting::kRollNotEstimated};
  const radar_check_msgs::Mounting m = radar_mounting::mountingMessage(e);
  EXPECT_EQ(m.radar, 2);
  EXPECT_EQ(m.header.stamp, e.newest_stamp);
  EXPECT_EQ(m.header.frame_id, "radar_2");
  EXPECT_DOUBLE_EQ(m.yaw_deg, -44.2);
  EXPECT_DOUBLE_EQ(m.calib_yaw_deg, -45);
  EXPECT_DOUBLE_EQ(m.x_m, 3.41);
  // Figures that were not estimated stay NaN in the message, so a subscriber can tell them from a
  // real 0.
  EXPECT_TRUE(std::isnan(m.y_m));
  EXPECT_TRUE(std::isnan(m.yaw_object_deg));
  // Unlike the diagnostic text, the message keeps the roll reason.
  EXPECT_EQ(m.not_observable, e.not_observable);
}
}  // namespace
