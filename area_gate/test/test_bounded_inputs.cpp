// Hostile set-up files and texts: a nest of aliases, an alias inside itself,
// deep nesting, /dev/zero, a FIFO, a folder and files beyond the size bound.
// Each is refused at once, naming the file, by the bounded reader and by
// check_setup run from outside with its address space bounded (a reader
// without the bounds blocks on the FIFO until ctest's timeout, or runs out of
// memory and aborts). No master.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xmlrpcpp/XmlRpcValue.h>
#include <yaml-cpp/yaml.h>

#include "area_gate/params_yaml.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::NodeProcess;

namespace
{
const double kTimeout = 20.0;
// The address space of check_setup run from outside, KiB: well above what a
// sound check takes, far below what an expanded alias nest would.
const char kAddressSpaceKib[] = "1500000";

// Ten lists of nine, each of the one before: 9^10 values once expanded.
std::string aliasNest()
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

// `depth` lists, each inside the one before.
std::string nested(int depth) { return "tolerantV: " + std::string(depth, '[') + std::string(depth, ']') + "\n"; }

class HostileFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("area_gate_bounded_");
    radar_test_tools::writeFile(dir + "/nest.yaml", aliasNest());
    radar_test_tools::writeFile(dir + "/itself.yaml", "tolerantV: &a [*a]\n");
    radar_test_tools::writeFile(dir + "/deep.yaml", nested(kMaxYamlDepth + 1));
    ASSERT_EQ(0, ::mkfifo((dir + "/fifo.yaml").c_str(), 0600));
    // 110 MiB without a block on the disk, and one byte over the bound.
    ASSERT_EQ(0, ::truncate(create(dir + "/large.yaml").c_str(), kLarge));
    radar_test_tools::writeFile(dir + "/over.yaml", "# " + std::string(kMaxSetupBytes - 2, 'x') + "\n");
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  static std::string create(const std::string& path)
  {
    radar_test_tools::writeFile(path, "");
    return path;
  }

  struct Case
  {
    const char* name;
    std::string path;
    std::string reason;  // after "<path>: "
  };
  std::vector<Case> cases() const
  {
    const std::string values =
        "not YAML a reader can hold: more than " + std::to_string(kMaxYamlValues) + " values with its aliases expanded";
    const std::string deep =
        "not YAML a reader can hold: lists and mappings nested more than " + std::to_string(kMaxYamlDepth) + " deep";
    return {
        {"a nest of aliases", dir + "/nest.yaml", values},
        // Expanded, a list inside itself is nested without end.
        {"an alias inside itself", dir + "/itself.yaml", deep},
        {"lists nested too deep", dir + "/deep.yaml", deep},
        {"/dev/zero", "/dev/zero", "is not a regular file (a FIFO, a device or a socket), not a parameter file"},
        {"a FIFO", dir + "/fifo.yaml", "is not a regular file (a FIFO, a device or a socket), not a parameter file"},
        {"a folder", dir, "is a folder, not a parameter file"},
        {"a large file", dir + "/large.yaml",
         "holds " + std::to_string(kLarge) + " bytes, more than the " + std::to_string(kMaxSetupBytes) +
             " of a parameter file"},
        {"one byte over the bound", dir + "/over.yaml",
         "holds " + std::to_string(kMaxSetupBytes + 1) + " bytes, more than the " + std::to_string(kMaxSetupBytes) +
             " of a parameter file"},
    };
  }

  static constexpr off_t kLarge = 110 * 1024 * 1024;
  std::string dir;
};

TEST_F(HostileFiles, TheReaderRefusesEachAtOnce)
{
  for (const Case& c : cases())
  {
    SCOPED_TRACE(c.name);
    XmlRpc::XmlRpcValue value;
    EXPECT_EQ(c.path + ": " + c.reason, loadParamsYaml(c.path, value));
  }
  // At the bound itself the file is read.
  radar_test_tools::writeFile(dir + "/bound.yaml", "# " + std::string(kMaxSetupBytes - 3, 'x') + "\n");
  std::string text;
  EXPECT_EQ("", readSetupFile(dir + "/bound.yaml", "a parameter file", text));
  EXPECT_EQ(kMaxSetupBytes, text.size());
  // The same bounds on a text that comes from no file (a bag's set-up).
  XmlRpc::XmlRpcValue value;
  EXPECT_EQ(cases()[0].reason, yamlToXmlRpc(aliasNest(), value));
  EXPECT_EQ(cases()[2].reason, yamlToXmlRpc(nested(kMaxYamlDepth + 1), value));
  EXPECT_EQ("", yamlToXmlRpc(nested(kMaxYamlDepth - 1), value));
  EXPECT_EQ(0u, yamlToXmlRpc(std::string(kMaxSetupBytes + 1, ' '), value).find("holds "));
  // Aliases that expand within the bounds are read as rosparam reads them.
  ASSERT_EQ("", yamlToXmlRpc("base: &v [1.0, 2.0]\nvertex_list: *v\n", value));
  EXPECT_EQ(2, value["vertex_list"].size());
}

TEST_F(HostileFiles, CheckSetupNamesEachAtOnceInBoundedMemory)
{
  const std::string calib = std::string(SOURCE_DIR) + "/config/radars.conf";
  // A sanitizer reserves terabytes of address space: there the bound is left
  // to its own allocator and ctest's timeout.
#if defined(__SANITIZE_ADDRESS__)
  const std::string bound = "";
#else
  const std::string bound = std::string("ulimit -v ") + kAddressSpaceKib + " && ";
#endif
  for (const Case& c : cases())
  {
    SCOPED_TRACE(c.name);
    NodeProcess program("/bin/sh",
                        {"-c", bound + "exec \"$0\" \"$@\"", radar_test_tools::develProgram("area_gate", "check_setup"),
                         "--site", c.path, "--calib", calib, "--radars", "0"});
    EXPECT_EQ(1, program.wait(kTimeout)) << program.err();
    EXPECT_NE(std::string::npos, program.out().find("\n" + c.path + ": " + c.reason + "\n")) << program.out();
    EXPECT_EQ("", program.err());
  }
}
}  // namespace
