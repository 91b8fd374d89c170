// Options and the private master of the benchmark programs.
#include "bench_support.h"

#include <cstdio>
#include <cstdlib>

namespace radar_bench
{
bool readOptions(int argc, char** argv, std::map<std::string, double>& options, const std::string& usage)
{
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
    option->second = value;
  }
  return true;
}

OwnRos::OwnRos(int argc, char** argv, const std::string& name)
{
  master.exportEnvironment();
  ros::init(argc, argv, name, ros::init_options::NoSigintHandler);
  spinner.reset(new ros::AsyncSpinner(1));
  spinner->start();
}

OwnRos::~OwnRos()
{
  spinner->stop();
  ros::shutdown();
}
}  // namespace radar_bench
