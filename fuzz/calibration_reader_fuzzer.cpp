// libFuzzer target: one whole calibration file per input, read by the gate's
// calibration reader from an in-memory file. Besides memory faults and
// undefined behaviour it checks the reader's promises: a readable regular file
// is read to its end (result 0), and an entry that no valid line filled keeps
// what the caller put there.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "area_gate/radar_calib_config.h"

namespace
{
int memory_file = -1;
std::string memory_path;

// A value no file line gives: the entries start at it and keep it unless loaded.
const RadarCalibConfig kUntouched = {false, -7.25f, -7.25f, -7.25f, -7.25f, -7.25f, -7.25f};

bool untouched(const RadarCalibConfig& e)
{
  return !e.loaded && e.pos_x == kUntouched.pos_x && e.pos_y == kUntouched.pos_y && e.pos_z == kUntouched.pos_z &&
         e.yaw == kUntouched.yaw && e.pitch == kUntouched.pitch && e.roll == kUntouched.roll;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  memory_file = memfd_create("calibration", 0);
  if (memory_file < 0)
  {
    std::perror("memfd_create");
    std::abort();
  }
  memory_path = "/proc/self/fd/" + std::to_string(memory_file);
  // The reader reports every bad line on standard output; libFuzzer reports
  // on standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (ftruncate(memory_file, 0) != 0 || pwrite(memory_file, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  RadarCalibConfigSet set;
  set.fill(kUntouched);
  if (readRadarCalibrationConfig(memory_path.c_str(), &set) != 0)
    std::abort();  // the file exists and is a regular, readable one
  for (const RadarCalibConfig& entry : set)
    if (!entry.loaded && !untouched(entry))
      std::abort();  // changed without being loaded
  return 0;
}
