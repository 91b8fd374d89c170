// The calibration file reader.
#include "area_gate/radar_calib_config.h"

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

void applyLine(const char* line, RadarCalibConfigSet* set)
{
  if (std::strchr(line, '#') != nullptr)
    return;
  const char* key = std::strstr(line, kKey);
  if (key == nullptr)
    return;
  const int number = radarNumber(key + sizeof(kKey) - 1);
  const char* equals = std::strchr(key, '=');
  float v[6];
  const bool complete =
      equals != nullptr && std::sscanf(equals + 1, "%f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6;
  // "nan", "inf" and values beyond the range of float read as non-finite
  // numbers, which would turn every target into NaN.
  const bool finite = complete && std::all_of(v, v + 6, [](float x) { return std::isfinite(x); });
  if (number < 0 || number > 5 || !finite)
  {
    std::printf("Radar4D_%d parameter format abnormal\n", number);
    return;
  }
  RadarCalibConfig& entry = (*set)[number];
  entry.loaded = true;
  entry.pos_x = v[0];
  entry.pos_y = v[1];
  entry.pos_z = v[2];
  entry.yaw = v[3] * kDegToRad;
  entry.pitch = v[4] * kDegToRad;
  entry.roll = v[5] * kDegToRad;
}
}  // namespace

int readRadarCalibrationConfig(const char* path, RadarCalibConfigSet* set)
{
  if (path == nullptr || set == nullptr)
  {
    std::printf("please pass correct parameters!\n");
    return -1;
  }
  if (access(path, R_OK) != 0)
  {
    std::printf("can not access %s\n", path);
    return -1;
  }
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
  {
    std::printf("error mode\n");
    return -1;
  }
  FILE* file = std::fopen(path, "r");
  if (file == nullptr)
  {
    std::printf("read %s failed\n", path);
    return -1;
  }
  char* line = nullptr;
  size_t capacity = 0;
  while (getline(&line, &capacity, file) != -1)
    applyLine(line, set);
  std::free(line);
  std::fclose(file);
  return 0;
}
