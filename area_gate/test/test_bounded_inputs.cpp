// Hostile set-up files and texts: a nest of aliases, an alias inside itself,
// deep nesting, /dev/zero, a FIFO, a folder and files beyond the size bound.
// Each is refused at once, naming the file, by the bounded reader and by
// check_setup run from outside with its address space bounded (a reader
// without the bounds blocks on the FIFO until ctest's timeout, or runs out of
// memory and aborts). No master.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/params_yaml.h"
#include "radar_test_tools/hostile_files.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::HostileFile;
using radar_test_tools::NodeProcess;

namespace
{
const double kTimeout = 20.0;

const radar_test_tools::SetupBounds kBounds{radar_geometry::kMaxSetupBytes, radar_geometry::kMaxYamlDepth,
                                            radar_geometry::kMaxYamlValues};

// Why the parameter file reader refuses `file`, after "<path>: ".
std::string reason(const HostileFile& file)
{
  return radar_test_tools::hostileRefusal(file, "a parameter file", kBounds);
}

class HostileFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("area_gate_bounded_");
    files = radar_test_tools::writeHostileFiles(dir, kBounds);
    ASSERT_FALSE(files.empty());
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  std::string dir;
  std::vector<HostileFile> files;
};

TEST_F(HostileFiles, TheReaderRefusesEachAtOnce)
{
  for (const HostileFile& file : files)
  {
    SCOPED_TRACE(file.name);
    XmlRpc::XmlRpcValue value;
    EXPECT_EQ(file.path + ": " + reason(file), loadParamsYaml(file.path, value));
  }
  // At the bound itself the file is read.
  radar_test_tools::writeFile(dir + "/bound.yaml", "# " + std::string(radar_geometry::kMaxSetupBytes - 3, 'x') + "\n");
  std::string text;
  EXPECT_EQ("", radar_geometry::readSetupFile(dir + "/bound.yaml", "a parameter file", text));
  EXPECT_EQ(radar_geometry::kMaxSetupBytes, text.size());
  // The same bounds on a text that comes from no file (a bag's set-up).
  XmlRpc::XmlRpcValue value;
  EXPECT_EQ(reason(files[0]), yamlToXmlRpc(radar_test_tools::aliasNest(), value));
  EXPECT_EQ(reason(files[2]), yamlToXmlRpc(radar_test_tools::nestedLists(radar_geometry::kMaxYamlDepth + 1), value));
  EXPECT_EQ("", yamlToXmlRpc(radar_test_tools::nestedLists(radar_geometry::kMaxYamlDepth - 1), value));
  EXPECT_EQ(0u, yamlToXmlRpc(std::string(radar_geometry::kMaxSetupBytes + 1, ' '), value).find("holds "));
  // Aliases that expand within the bounds are read as rosparam reads them.
  ASSERT_EQ("", yamlToXmlRpc("base: &v [1.0, 2.0]\nvertex_list: *v\n", value));
  EXPECT_EQ(2, value["vertex_list"].size());
}

TEST_F(HostileFiles, CheckSetupNamesEachAtOnceInBoundedMemory)
{
  const std::string calib = std::string(SOURCE_DIR) + "/config/radars.conf";
  for (const HostileFile& file : files)
  {
    SCOPED_TRACE(file.name);
    NodeProcess program("/bin/sh",
                        radar_test_tools::inBoundedMemory(radar_test_tools::develProgram("area_gate", "check_setup"),
                                                          {"--site", file.path, "--calib", calib, "--radars", "0"}));
    EXPECT_EQ(1, program.wait(kTimeout)) << program.err();
    EXPECT_NE(std::string::npos, program.out().find("\n" + file.path + ": " + reason(file) + "\n")) << program.out();
    EXPECT_EQ("", program.err());
  }
}
}  // namespace
