// Hostile set-up files for the tests of the bounded readers: a nest of
// aliases, an alias inside itself, lists nested deep, /dev/zero, a FIFO, a
// folder, a sparse file of 110 MiB and one just over a size bound; and a
// command line that runs a program with its address space bounded.
#ifndef RADAR_TEST_TOOLS_HOSTILE_FILES_H
#define RADAR_TEST_TOOLS_HOSTILE_FILES_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "radar_test_tools/node_process.h"

namespace radar_test_tools
{
// Ten lists of nine, each of the one before: 9^10 values once expanded, in
// some 600 bytes.
inline std::string aliasNest()
{
  std::string text = "l0: &l0 [x, x, x, x, x, x, x, x, x]\n";
  for (int level = 1; level < 10; ++level)
  {
    const std::string before = "*l" + std::to_string(level - 1);
    text += "l" + std::to_string(level) + ": &l" + std::to_string(level) + " [";
    for (int i = 0; i < 9; ++i)
      text += (i == 0 ? "" : ", ") + before;
    text += "]\n";
  }
  return text;
}

// A mapping whose one value is `depth` lists, each inside the one before.
inline std::string nestedLists(int depth)
{
  return "tolerantV: " + std::string(depth, '[') + std::string(depth, ']') + "\n";
}

struct HostileFile
{
  enum Kind
  {
    kTooManyValues,  // more values than the bound once aliases are expanded
    kTooDeep,        // nested deeper than the bound
    kNotRegular,     // a FIFO or a device
    kFolder,
    kTooLarge,  // `size` bytes, beyond the bound
  };
  const char* name;
  std::string path;
  Kind kind;
  size_t size = 0;
};

// The bounds of the reader under test (radar_geometry's setup_file.h).
struct SetupBounds
{
  size_t max_bytes;   // of a file
  int max_depth;      // levels of nesting
  size_t max_values;  // with the aliases expanded
};

// Writes the hostile files into `dir` for a reader of `bounds`; returns them
// with /dev/zero.
inline std::vector<HostileFile> writeHostileFiles(const std::string& dir, const SetupBounds& bounds)
{
  const size_t max_bytes = bounds.max_bytes;
  const int max_depth = bounds.max_depth;
  writeFile(dir + "/nest.yaml", aliasNest());
  writeFile(dir + "/itself.yaml", "tolerantV: &a [*a]\n");
  writeFile(dir + "/deep.yaml", nestedLists(max_depth + 1));
  ::mkfifo((dir + "/fifo.yaml").c_str(), 0600);
  // 110 MiB without a block on the disk, and one byte over the bound.
  const size_t large = 110 * 1024 * 1024;
  writeFile(dir + "/large.yaml", "");
  if (::truncate((dir + "/large.yaml").c_str(), static_cast<off_t>(large)) != 0)
    return {};
  writeFile(dir + "/over.yaml", "# " + std::string(max_bytes - 2, 'x') + "\n");
  return {
      {"a nest of aliases", dir + "/nest.yaml", HostileFile::kTooManyValues},
      // Expanded, a list inside itself is nested without end.
      {"an alias inside itself", dir + "/itself.yaml", HostileFile::kTooDeep},
      {"lists nested too deep", dir + "/deep.yaml", HostileFile::kTooDeep},
      {"/dev/zero", "/dev/zero", HostileFile::kNotRegular},
      {"a FIFO", dir + "/fifo.yaml", HostileFile::kNotRegular},
      {"a folder", dir, HostileFile::kFolder},
      {"a large file", dir + "/large.yaml", HostileFile::kTooLarge, large},
      {"one byte over the bound", dir + "/over.yaml", HostileFile::kTooLarge, max_bytes + 1},
  };
}

// Why a bounded reader of `what` ("a parameter file") refuses `file`, after
// "<path>: ".
inline std::string hostileRefusal(const HostileFile& file, const std::string& what, const SetupBounds& bounds)
{
  switch (file.kind)
  {
    case HostileFile::kTooManyValues:
      return "not YAML a reader can hold: more than " + std::to_string(bounds.max_values) +
             " values with its aliases expanded";
    case HostileFile::kTooDeep:
      return "not YAML a reader can hold: lists and mappings nested more than " + std::to_string(bounds.max_depth) +
             " deep";
    case HostileFile::kNotRegular:
      return "is not a regular file (a FIFO, a device or a socket), not " + what;
    case HostileFile::kFolder:
      return "is a folder, not " + what;
    case HostileFile::kTooLarge:
      return "holds " + std::to_string(file.size) + " bytes, more than the " + std::to_string(bounds.max_bytes) +
             " of " + what;
  }
  return "";
}

// The arguments of /bin/sh that run `program` with `args` in an address space
// of 1.5 GB: well above what a program of the workspace takes to read a
// set-up, far below what an expanded nest of aliases would. A sanitizer
// reserves terabytes of address space: in a sanitized build the bound is
// left to its allocator and ctest's timeout.
inline std::vector<std::string> inBoundedMemory(const std::string& program, const std::vector<std::string>& args)
{
#if defined(__SANITIZE_ADDRESS__)
  const std::string bound;
#else
  const std::string bound = "ulimit -v 1500000 && ";
#endif
  std::vector<std::string> all = {"-c", bound + "exec \"$0\" \"$@\"", program};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_HOSTILE_FILES_H
