// The live mounting estimator's cost over a long drive: six radars driven
// past the object pass after pass (the simulator's demo pass of 12 s, each
// with its own clutter, mover and noise, an RTK's noise on the chassis),
// played as fast as they compute, into mounting_monitor's bounded estimators
// and, in a second run over the same passes, into estimators without bounds
// that keep every frame (the yardstick: the estimate from all of them). At 1, 15, 60 and 120 minutes of
// drive it measures the heap the six estimators hold (glibc's mallinfo2,
// against the same count before they were made) and the CPU time of one
// estimate of all six (this thread's, median of several), and prints
// benchmark table rows (| what | figure | how |); not a test.
//
//   bench_live_mounting [--repeats R] [--clutter N]
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../test/sim_drive.h"

namespace
{
const int kMinutes[] = {1, 15, 60, 120};
const double kPassS = 12;            // a pass, and the time between the starts of two
const double kPublishPeriodS = 1.0;  // mounting_monitor's default between two estimates
const double kMiB = 1024.0 * 1024.0;

// Heap bytes in use: the main arena's and the mapped chunks'.
double heapBytes()
{
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

double threadCpuS()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

struct Point
{
  double heap_bytes = 0, estimate_s = 0;
  uint64_t frames = 0;  // added to the six
};

// Plays the passes into a fresh estimator per radar bounded by `limits`;
// the figures at each of kMinutes.
std::map<int, Point> run(const radar_sim::SimConfig& config, const std::vector<radar_geometry::Mounting>& truth,
                         const RadarCalibConfigSet& calib, const radar_mounting::StoreLimits& limits, int repeats)
{
  const int passes_per_minute = static_cast<int>(60 / kPassS);
  std::map<int, Point> points;
  malloc_trim(0);
  const double before = heapBytes();
  std::vector<radar_mounting::MountingEstimator> estimators = sim_drive::estimators(config, calib, limits);
  sim_drive::playPasses(
      config, truth, kMinutes[3] * passes_per_minute, kPassS,
      [&](const radar_sim::Sample& s) { sim_drive::feed(s, {&estimators}); },
      [&](int passes)
      {
        if (passes % passes_per_minute != 0 ||
            std::find(std::begin(kMinutes), std::end(kMinutes), passes / passes_per_minute) == std::end(kMinutes))
          return;
        Point& p = points[passes / passes_per_minute];
        p.heap_bytes = heapBytes() - before;
        for (const radar_mounting::MountingEstimator& e : estimators)
          p.frames += e.added;
        std::vector<double> times;
        for (int r = 0; r < repeats; ++r)
        {
          const double start = threadCpuS();
          for (const radar_mounting::MountingEstimator& e : estimators)
            e.estimate();
          times.push_back(threadCpuS() - start);
        }
        std::sort(times.begin(), times.end());
        p.estimate_s = times[times.size() / 2];
        std::fprintf(stderr, "%s: %d min of drive measured\n", limits.bounded() ? "live" : "every frame",
                     passes / passes_per_minute);
      });
  return points;
}
}  // namespace

int main(int argc, char** argv)
{
  int repeats = 11, clutter = -1;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc)
      repeats = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--clutter") == 0 && i + 1 < argc)
      clutter = std::atoi(argv[++i]);
    else
    {
      std::fprintf(stderr, "usage: bench_live_mounting [--repeats R] [--clutter N]\n");
      return 2;
    }
  }
  if (repeats < 1)
  {
    std::fprintf(stderr, "bench_live_mounting: --repeats must be 1 or more\n");
    return 2;
  }
  radar_sim::SimConfig config = sim_drive::demoDrive(0.1, 0.02);
  // Passes back to back at the radars' 20 Hz: the last frame 50 ms before
  // the next pass begins.
  config.drive.duration = kPassS - 1 / config.radar_rate;
  if (clutter >= 0)
    config.sensor.clutter = clutter;
  const RadarCalibConfigSet calib = sim_drive::exampleSet();
  const std::vector<radar_geometry::Mounting> truth =
      sim_drive::trueMountings(calib, {{1, 3.5, -2.5, 0.25, -0.25}, {4, -4, 0, 0, 0}});

  const std::map<int, Point> live = run(config, truth, calib, radar_mounting::MountingEstimator::kLiveLimits, repeats);
  const std::map<int, Point> full = run(config, truth, calib, radar_mounting::StoreLimits(), repeats);

  const double budget = 6 * radar_mounting::MountingEstimator::kLiveBudgetBytes;
  char how[512];
  std::snprintf(how, sizeof how,
                "six radars, the simulator's %.0f-s pass again and again (%d clutter targets a frame, an RTK's "
                "noise), played as fast as it computes",
                kPassS, config.sensor.clutter);
  for (int m : kMinutes)
  {
    const Point& l = live.at(m);
    const Point& f = full.at(m);
    std::printf(
        "| live mounting estimator after %d min of drive (%llu frames): memory | %.1f MiB (%.0f %% of its "
        "budget of %.1f MiB) | heap the six estimators hold (mallinfo2); %s |\n",
        m, static_cast<unsigned long long>(l.frames), l.heap_bytes / kMiB, 100 * l.heap_bytes / budget, budget / kMiB,
        how);
    std::printf(
        "| live mounting estimator after %d min of drive: one estimate of six radars | %.1f ms (%.1f %% of "
        "the %.0f s publish period) | this thread's CPU time, median of %d; same drive |\n",
        m, 1e3 * l.estimate_s, 100 * l.estimate_s / kPublishPeriodS, kPublishPeriodS, repeats);
    std::printf(
        "| every-frame estimator (no bounds) after %d min of drive: memory | %.1f MiB (live: %.2fx "
        "of it) | heap the six estimators hold (mallinfo2); same drive |\n",
        m, f.heap_bytes / kMiB, l.heap_bytes / f.heap_bytes);
    std::printf(
        "| every-frame estimator (no bounds) after %d min of drive: one estimate of six radars | %.1f "
        "ms (live: %.2fx of it) | this thread's CPU time, median of %d; same drive |\n",
        m, 1e3 * f.estimate_s, l.estimate_s / f.estimate_s, repeats);
  }
  // From 15 minutes on the live stores are full (thinned at least once).
  const int full_store = kMinutes[1], last = kMinutes[3];
  std::printf(
      "| live mounting estimator, %d min of drive against %d min: memory, one estimate | %.2fx, %.2fx | "
      "target: independent of the drive's length (the stores are full from %d min on); the every-frame "
      "estimator's: %.1fx, %.1fx |\n",
      last, full_store, live.at(last).heap_bytes / live.at(full_store).heap_bytes,
      live.at(last).estimate_s / live.at(full_store).estimate_s, full_store,
      full.at(last).heap_bytes / full.at(full_store).heap_bytes,
      full.at(last).estimate_s / full.at(full_store).estimate_s);
  return 0;
}
