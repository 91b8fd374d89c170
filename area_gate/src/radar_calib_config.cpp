// The calibration file reader.
#include "area_gate/radar_calib_config.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char kKey[] = "Radar4D_";
const size_t kKeyLength = sizeof(kKey) - 1;
const float kDegToRad = 0.017453292f;

// The radar number right after the key, as strtol reads it, clamped to the
// range of int so that an overlong number cannot overflow.
int radarNumber(const char* text)
{
  long n = std::strtol(text, nullptr, 10);
  if (n > INT_MAX)
    return INT_MAX;
  if (n < INT_MIN)
    return INT_MIN;
  return static_cast<int>(n);
}

// The first occurrence of the key in any case, or null.
const char* keyInAnyCase(const char* line)
{
  for (const char* at = line; *at != '\0'; ++at)
    if (strncasecmp(at, kKey, kKeyLength) == 0)
      return at;
  return nullptr;
}

// The key at `key` with the digits behind it, as written.
std::string keyAsWritten(const char* key)
{
  size_t n = kKeyLength;
  while (key[n] >= '0' && key[n] <= '9')
    ++n;
  return std::string(key, n);
}

enum LineKind
{
  kLoaded,   // filled the entry skip.radar
  kIgnored,  // blank, or a comment line
  kSkipped,  // loads nothing: `skip` says why
};

// Applies one line to `set`. Sets skip.radar, and for a skipped line
// skip.abnormal and skip.what; leaves skip.line alone.
LineKind applyLine(const char* line, RadarCalibConfigSet* set, CalibrationSkip& skip)
{
  const char* first = line + std::strspn(line, " \t\r\n\v\f");
  if (*first == '\0' || *first == '#')
    return kIgnored;
  const char* key = std::strstr(line, kKey);
  const char* any_key = key != nullptr ? key : keyInAnyCase(line);
  const std::string written = any_key != nullptr ? keyAsWritten(any_key) : "";
  skip.radar = any_key != nullptr ? radarNumber(any_key + kKeyLength) : -1;
  const std::string who = any_key != nullptr ? written + " " : "";
  if (std::strchr(line, '#') != nullptr)
  {
    skip.what = who + "skipped: the line holds \"#\", which skips a line whole; put the note on a line of its own";
    return kSkipped;
  }
  if (key == nullptr)
  {
    skip.what = any_key != nullptr ? written + " skipped: the key must be written " + kKey + " (this case)"
                                   : std::string("skipped: no ") + kKey + " key";
    return kSkipped;
  }
  const int number = skip.radar;
  const char* equals = std::strchr(key, '=');
  float v[6];
  const int read =
      equals != nullptr ? std::sscanf(equals + 1, "%f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) : 0;
  // "nan", "inf" and values beyond the range of float read as non-finite
  // numbers, which would turn every target into NaN.
  const bool finite = read == 6 && std::all_of(v, v + 6, [](float x) { return std::isfinite(x); });
  if (number < 0 || number > 5 || !finite)
  {
    skip.abnormal = true;
    skip.what = std::string(kKey) + std::to_string(number) + " parameter format abnormal: ";
    if (number < 0 || number > 5)
      skip.what += "the radar number is not 0 to 5";
    else if (equals == nullptr)
      skip.what += "no \"=\" behind the key";
    else if (read < 6)
      skip.what += "only " + std::to_string(std::max(read, 0)) + " of the six values read";
    else
      skip.what += "a value is not a finite number";
    return kSkipped;
  }
  RadarCalibConfig& entry = (*set)[number];
  entry.loaded = true;
  entry.pos_x = v[0];
  entry.pos_y = v[1];
  entry.pos_z = v[2];
  entry.yaw = v[3] * kDegToRad;
  entry.pitch = v[4] * kDegToRad;
  entry.roll = v[5] * kDegToRad;
  return kLoaded;
}
}  // namespace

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
  report = CalibrationFileReport();
  if (path == nullptr || set == nullptr)
    report.fault = CalibrationFileReport::kNoPath;
  else if (access(path, R_OK) != 0)
    report.fault = CalibrationFileReport::kNotReadable;
  else
  {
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
  char* line = nullptr;
  size_t capacity = 0;
  for (int number = 1; getline(&line, &capacity, file) != -1; ++number)
  {
    CalibrationSkip skip{number, -1, false, ""};
    switch (applyLine(line, set, skip))
    {
      case kLoaded:
        report.entry_line[skip.radar] = number;
        break;
      case kIgnored:
        break;
      case kSkipped:
        report.skipped.push_back(skip);
        break;
    }
  }
  std::free(line);
  std::fclose(file);
  return 0;
}

void printCalibrationReport(const char* path, const CalibrationFileReport& report)
{
  switch (report.fault)
  {
    case CalibrationFileReport::kNone:
      break;
    case CalibrationFileReport::kNoPath:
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
      std::printf("%s%d parameter format abnormal\n", kKey, skip.radar);
}

int readRadarCalibrationConfig(const char* path, RadarCalibConfigSet* set)
{
  CalibrationFileReport report;
  const int result = readRadarCalibrationFile(path, set, report);
  printCalibrationReport(path, report);
  return result;
}
