// Reading a set-up file or YAML text within bounds.
#include "radar_geometry/setup_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include <yaml-cpp/yaml.h>

namespace radar_geometry
{
std::string readSetupFile(const std::string& path, const std::string& what, std::string& text)
{
  text.clear();
  // Without O_NONBLOCK opening a FIFO would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return path + ": cannot be read";
  struct stat info;
  std::string error;
  if (::fstat(fd, &info) != 0)
    error = path + ": cannot be read";
  else if (S_ISDIR(info.st_mode))
    error = path + ": is a folder, not " + what;
  else if (!S_ISREG(info.st_mode))
    error = path + ": is not a regular file (a FIFO, a device or a socket), not " + what;
  else if (static_cast<unsigned long long>(info.st_size) > kMaxSetupBytes)
    error = path + ": holds " + std::to_string(info.st_size) + " bytes, more than the " +
            std::to_string(kMaxSetupBytes) + " of " + what;
  // A file that grows while it is read is cut at one byte over the bound.
  char buffer[65536];
  while (error.empty())
  {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      error = path + ": cannot be read";
    else if (n == 0)
      break;
    else if (text.size() + static_cast<size_t>(n) > kMaxSetupBytes)
      error = path + ": holds more than the " + std::to_string(kMaxSetupBytes) + " bytes of " + what;
    else
      text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!error.empty())
    text.clear();
  return error;
}

std::string loadYaml(const std::string& text, YAML::Node& root)
{
  if (text.size() > kMaxSetupBytes)
    return "holds " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(kMaxSetupBytes) +
           " of a set-up text";
  try
  {
    root = YAML::Load(text);
  }
  catch (const YAML::Exception& e)
  {
    return std::string("not YAML: ") + e.what();
  }
  // Every value as a reader would meet it, aliases expanded, until a bound
  // is passed; an alias of a list inside itself never ends and passes one.
  std::vector<std::pair<YAML::Node, int>> pending = {{root, 0}};
  size_t values = 0;
  while (!pending.empty())
  {
    const YAML::Node node = pending.back().first;
    const int depth = pending.back().second;
    pending.pop_back();
    if (++values > kMaxYamlValues)
      return "not YAML a reader can hold: more than " + std::to_string(kMaxYamlValues) +
             " values with its aliases expanded";
    if (depth > kMaxYamlDepth)
      return "not YAML a reader can hold: lists and mappings nested more than " + std::to_string(kMaxYamlDepth) +
             " deep";
    if (node.IsSequence())
      for (const YAML::Node& item : node)
        pending.emplace_back(item, depth + 1);
    else if (node.IsMap())
      for (const auto& entry : node)
      {
        pending.emplace_back(entry.first, depth + 1);
        pending.emplace_back(entry.second, depth + 1);
      }
  }
  return "";
}
}  // namespace radar_geometry
