// Options and the private master of the benchmark programs.
#include "bench_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "radar_test_tools/frames.h"

namespace radar_bench
{
bool readOptions(int argc, char** argv, std::map<std::string, double>& options, const std::string& usage)
{
  // Words are taken in pairs, so a name left alone at the end gets the empty text, which strtod
  // cannot convert, and is refused by end == text.
  for (int i = 1; i < argc; i += 2)
  {
    const std::string word = argv[i];
    const auto option = word.compare(0, 2, "--") == 0 ? options.find(word.substr(2)) : options.end();
    const char* text = i + 1 < argc ? argv[i + 1] : "";
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (option == options.end() || end == text || *end != '\0')
    {
      std::fprintf(stderr, "usage: %s\n", usage.c_str());
      return false;
    }
    // Each value is stored as soon as its pair is read, so on false the pairs before the bad one
    // have already replaced their defaults.
    option->second = value;
  }
  return true;
}

OwnRos::OwnRos(int argc, char** argv, const std::string& name)
{
  // ros::init takes the master's address from the environment, so the export has to come first.
  master.exportEnvironment();
  ros::init(argc, argv, name, ros::init_options::NoSigintHandler);
  spinner.reset(new ros::AsyncSpinner(1));
  spinner->start();
}

OwnRos::~OwnRos()
{
  // Callbacks end before the node shuts down; the master, a member, outlives this body.
  spinner->stop();
  ros::shutdown();
}

radar_msgs::ChassisMsg benchChassis()
{
  return radar_test_tools::makeChassis(ros::Time(), kLongitude, kLatitude, 0.0f, static_cast<float>(kSpeed), 0.0f);
}

Schedule::Schedule(const ros::WallTime& start, double rate, double seconds)
  : start_ns(static_cast<int64_t>(start.toNSec())),
    period_ns(1e9 / rate),
    end_ns(start_ns + static_cast<int64_t>(std::llround(seconds * 1e9)))
{
}

int64_t Schedule::dueNs(unsigned long long k) const
{
  return start_ns + static_cast<int64_t>(std::llround(k * period_ns));
}

bool Schedule::waitFor(unsigned long long k) const
{
  const int64_t due = dueNs(k);
  // The end is exclusive: at 10 a second for 2 s, message 20 falls exactly on it and is refused,
  // leaving 0 to 19.
  if (due >= end_ns)
    return false;
  const int64_t now = static_cast<int64_t>(ros::WallTime::now().toNSec());
  if (now >= end_ns)
    return false;
  if (now < due)
  {
    ros::WallDuration wait;
    wait.fromNSec(due - now);
    wait.sleep();
  }
  return true;
}

ros::Time Schedule::stamp(unsigned long long k) const
{
  ros::Time stamp;
  stamp.fromNSec(static_cast<uint64_t>(dueNs(k)));
  return stamp;
}
}  // namespace radar_bench
