// The calibration file reader.
#include "area_gate/radar_calib_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <radar_geometry/calibration_line.h>

// Reads a calibration file line by line into a set indexed by radar number and collects what went
// wrong in a report. readRadarCalibrationFile does the reading without printing.
// readRadarCalibrationConfig adds the printed messages, and loadMountings builds on that to turn a
// fault or a missing entry into an error text. The reader writes only the entries of loaded lines,
// so callers hand in a zeroed set to tell the others apart.
radar_geometry::Mounting mountingOf(const RadarCalibConfig& entry)
{
  return radar_geometry::Mounting(entry.pos_x, entry.pos_y, entry.pos_z, entry.yaw, entry.pitch, entry.roll);
}

std::string CalibrationFileReport::faultText() const
{
  switch (fault)
  {
    case kNone:
      return "";
    case kNoPath:
      return "no file named";
    case kNotReadable:
      return "cannot be read: no such file, or no permission";
    case kNotRegular:
      return "is not a regular file";
    case kOpenFailed:
      return "cannot be opened";
  }
  return "";
}

int readRadarCalibrationFile(const char* path, RadarCalibConfigSet* set, CalibrationFileReport& report)
{
  // A reused report must not carry over faults or line numbers from an earlier file.
  report = CalibrationFileReport();
  if (path == nullptr || set == nullptr)
    report.fault = CalibrationFileReport::kNoPath;
  else if (access(path, R_OK) != 0)
    report.fault = CalibrationFileReport::kNotReadable;
  else
  {
    // A directory can pass the access check, so the file type is tested too; stat follows symbolic
    // links, so a link to a regular file is accepted.
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
      report.fault = CalibrationFileReport::kNotRegular;
  }
  if (report.fault != CalibrationFileReport::kNone)
    return -1;
  FILE* file = std::fopen(path, "r");
  if (file == nullptr)
  {
    report.fault = CalibrationFileReport::kOpenFailed;
    return -1;
  }
  char* text = nullptr;
  size_t capacity = 0;
  // Ignored lines count as well, so the numbers match those of an editor. getline reuses and grows
  // one buffer, which is why it is freed once, after the loop.
  for (int number = 1; getline(&text, &capacity, file) != -1; ++number)
  {
    const radar_geometry::CalibrationLine line = radar_geometry::parseCalibrationLine(text);
    switch (line.kind)
    {
      case radar_geometry::CalibrationLine::kIgnored:
        break;
      case radar_geometry::CalibrationLine::kSkipped:
        report.skipped.push_back(CalibrationSkip{number, line.radar, line.abnormal(), line.what});
        break;
      case radar_geometry::CalibrationLine::kLoaded:
      {
        if (!line.what.empty())
          report.warnings.push_back(CalibrationWarning{number, line.radar, line.what});
        const int earlier = report.entry_line[line.radar];
        if (earlier != 0)
          report.warnings.push_back(
              CalibrationWarning{number, line.radar,
                                 std::string(radar_geometry::kCalibrationKey) + std::to_string(line.radar) +
                                     " loaded again: this line replaces line " + std::to_string(earlier)});
        report.entry_line[line.radar] = number;
        const radar_geometry::Mounting m = line.mounting();
        (*set)[line.radar] = RadarCalibConfig{true, m.pos_x, m.pos_y, m.pos_z, m.yaw, m.pitch, m.roll};
        break;
      }
    }
  }
  std::free(text);
  std::fclose(file);
  // Skipped lines do not make the read fail; they are found only in the report.
  return 0;
}

void printCalibrationReport(const char* path, const CalibrationFileReport& report)
{
  switch (report.fault)
  {
    case CalibrationFileReport::kNone:
      break;
    case CalibrationFileReport::kNoPath:
      // The path may be null here, so this message leaves it out.
      std::printf("please pass correct parameters!\n");
      break;
    case CalibrationFileReport::kNotReadable:
      std::printf("can not access %s\n", path);
      break;
    case CalibrationFileReport::kNotRegular:
      std::printf("error mode\n");
      break;
    case CalibrationFileReport::kOpenFailed:
      std::printf("read %s failed\n", path);
      break;
  }
  for (const CalibrationSkip& skip : report.skipped)
    if (skip.abnormal)
      std::printf("%s%d parameter format abnormal\n", radar_geometry::kCalibrationKey, skip.radar);
}

int readRadarCalibrationConfig(const char* path, RadarCalibConfigSet* set)
{
  CalibrationFileReport report;
  const int result = readRadarCalibrationFile(path, set, report);
  printCalibrationReport(path, report);
  return result;
}

bool loadMountings(const std::string& path, const std::vector<int>& radars,
                   std::vector<radar_geometry::Mounting>& mountings, std::string& error)
{
  RadarCalibConfigSet calib = {};
  const int result = readRadarCalibrationConfig(path.c_str(), &calib);
  std::fflush(stdout);
  if (result != 0)
  {
    error = "cannot read the calibration file \"" + path + "\"";
    return false;
  }
  // Each number indexes the set directly, so callers must pass valid radar numbers.
  for (int radar : radars)
    if (!calib[radar].loaded)
    {
      error = "radar " + std::to_string(radar) + " has no calibration entry " + radar_geometry::kCalibrationKey +
              std::to_string(radar) + " in \"" + path + "\"";
      return false;
    }
  // The output changes only on success. It gets one mounting per entry of the set, loaded or not,
  // so the position in the vector is the radar number.
  mountings.clear();
  for (const RadarCalibConfig& c : calib)
    mountings.push_back(mountingOf(c));
  return true;
}
