// The bounded reading of every set-up file and text (site and what-if
// parameter files, sensors files, the set-up recorded in a bag): a regular
// file only, at most kMaxSetupBytes, YAML of at most kMaxYamlValues values
// with its aliases expanded, so that a FIFO, a device, a huge file or a nest
// of aliases is refused at once instead of blocking or filling the memory.
#ifndef RADAR_GEOMETRY_SETUP_FILE_H
#define RADAR_GEOMETRY_SETUP_FILE_H

#include <cstddef>
#include <string>

namespace YAML
{
class Node;
}

namespace radar_geometry
{
// The largest set-up file or text read, bytes (1 MiB; a site file holds a
// few hundred).
constexpr size_t kMaxSetupBytes = 1 << 20;
// The most values (scalars, lists and mappings) a YAML text may hold with
// every alias expanded, and the deepest nesting of lists and mappings.
constexpr size_t kMaxYamlValues = 100000;
constexpr int kMaxYamlDepth = 64;

// The text of the file at `path` (what: "a parameter file", for messages),
// read only when it is a regular file of at most kMaxSetupBytes; it is opened
// without blocking, so a FIFO is refused as at once as a device or a folder.
// Returns "" or a one-line reason led by the path.
std::string readSetupFile(const std::string& path, const std::string& what, std::string& text);

// Parses the YAML `text` into `root` when it holds at most kMaxSetupBytes and,
// with its aliases expanded, at most kMaxYamlValues values nested at most
// kMaxYamlDepth deep. Returns "" or a one-line reason ("not YAML: ...").
std::string loadYaml(const std::string& text, YAML::Node& root);
}  // namespace radar_geometry

#endif  // RADAR_GEOMETRY_SETUP_FILE_H
