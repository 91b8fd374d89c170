// Parameter files: YAML scalars get rosparam's types, and the gate takes what
// it can read, keeping its defaults for the rest.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area_gate/params_yaml.h"
#include "radar_report/gate_setup.h"

using XmlRpc::XmlRpcValue;

// Turns YAML text into XmlRpcValue trees with yamlToXmlRpc, then follows such a tree through
// configureGate into the gate's fields, the calibration path and the list of changed settings.
// Both functions write their results through references and return an empty string, or else the
// reason for refusing. The type a scalar gets matters later on: configureGate leaves a default in
// place when the value has the wrong type. The YAML is given inline; the one path used names a
// file that does not exist.
TEST(ParamsYaml, ScalarTypes)
{
  struct Case
  {
    const char* yaml;
    XmlRpcValue::Type type;
    // Text alone does not tell types apart: 3 and '3' both print as 3, and true prints as 1. The
    // type is therefore compared as well.
    std::string text;  // the value as XmlRpc writes it
  };
  // Underscores are dropped and prefixes choose the base: 0x1f is 16 + 15 = 31, 010 and 0o17 are
  // octal 8 and 15, and -0b11 is -3. Quotes or !!str keep a number as text, while !!float makes
  // the integer 7 a double.
  const std::vector<Case> cases = {
      {"3", XmlRpcValue::TypeInt, "3"},
      {"-12_000", XmlRpcValue::TypeInt, "-12000"},
      {"0x1f", XmlRpcValue::TypeInt, "31"},
      {"010", XmlRpcValue::TypeInt, "8"},
      {"0b101", XmlRpcValue::TypeInt, "5"},
      {"1.0", XmlRpcValue::TypeDouble, "1"},
      {"-2.5e+1", XmlRpcValue::TypeDouble, "-25"},
      {".5", XmlRpcValue::TypeDouble, "0.5"},
      {"1e5", XmlRpcValue::TypeString, "1e5"},  // YAML 1.1: a float needs a point
      {"true", XmlRpcValue::TypeBoolean, "1"},
      {"Off", XmlRpcValue::TypeBoolean, "0"},
      {"yes", XmlRpcValue::TypeBoolean, "1"},
      {"'3'", XmlRpcValue::TypeString, "3"},
      {"\"1.0\"", XmlRpcValue::TypeString, "1.0"},
      {"!!str 7", XmlRpcValue::TypeString, "7"},
      {"!!float 7", XmlRpcValue::TypeDouble, "7"},
      {"pcl_0", XmlRpcValue::TypeString, "pcl_0"},
      {"y", XmlRpcValue::TypeString, "y"},  // YAML 1.1 booleans are words
      {"N", XmlRpcValue::TypeString, "N"},
      {"-0x1f", XmlRpcValue::TypeInt, "-31"},
      {"0o17", XmlRpcValue::TypeInt, "15"},
      {"-0b11", XmlRpcValue::TypeInt, "-3"},
      {"08", XmlRpcValue::TypeString, "08"},  // not octal
      {"1_000.25", XmlRpcValue::TypeDouble, "1000.25"},
      {"-.5", XmlRpcValue::TypeDouble, "-0.5"},
      {"1.e+2", XmlRpcValue::TypeDouble, "100"},
      {"1.5e3", XmlRpcValue::TypeString, "1.5e3"},  // an exponent needs its sign
      {"_1.5", XmlRpcValue::TypeString, "_1.5"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.yaml);
    XmlRpcValue v;
    // The scalar is wrapped in a mapping because a document that is not one is refused, as the
    // list in the Refused test shows.
    ASSERT_EQ("", yamlToXmlRpc(std::string("v: ") + c.yaml, v));
    // Indexing a non-const XmlRpcValue adds a missing member, so presence has to be checked before
    // v[\"v\"] is read.
    ASSERT_TRUE(v.hasMember("v"));
    EXPECT_EQ(c.type, v["v"].getType());
    std::ostringstream text;
    text << v["v"];
    EXPECT_EQ(c.text, text.str());
  }

  XmlRpcValue special;
  ASSERT_EQ("", yamlToXmlRpc("a: .inf\nb: -.Inf\nc: .nan\nd: ~\ne:\nf: Null\ng: NULL\nh: null\n", special));
  // The conversion throws on an int or a string, so the cast also checks that .inf was read as a
  // double.
  EXPECT_EQ(INFINITY, static_cast<double>(special["a"]));
  EXPECT_EQ(-INFINITY, static_cast<double>(special["b"]));
  // NaN is unequal even to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(static_cast<double>(special["c"])));
  EXPECT_FALSE(special.hasMember("d"));  // rosparam leaves null entries out
  for (const char* name : {"e", "f", "g", "h"})
    EXPECT_FALSE(special.hasMember(name)) << name;
}

TEST(ParamsYaml, ListsAndMappingsAsRosparamDumpWritesThem)
{
  const char* dump =
      "area_times: 1.5\n"
      "polygon_method: 1\n"
      "vertex_list:\n"
      "- 121.5001\n"
      "- 31\n"
      "radar_num: '0'\n"
      "site: {name: demo, extents: [1, 2.0]}\n";
  XmlRpcValue v;
  ASSERT_EQ("", yamlToXmlRpc(dump, v));
  ASSERT_EQ(XmlRpcValue::TypeArray, v["vertex_list"].getType());
  ASSERT_EQ(2, v["vertex_list"].size());
  // Each entry gets its own type: 121.5001 is a double and 31, having no point, stays an int in
  // the same list. Readers of such a list must accept both.
  EXPECT_EQ(XmlRpcValue::TypeDouble, v["vertex_list"][0].getType());
  EXPECT_EQ(XmlRpcValue::TypeInt, v["vertex_list"][1].getType());
  EXPECT_EQ("0", static_cast<std::string>(v["radar_num"]));
  EXPECT_EQ("demo", static_cast<std::string>(v["site"]["name"]));
  EXPECT_EQ(2, v["site"]["extents"].size());
}

TEST(ParamsYaml, Refused)
{
  struct Case
  {
    const char* yaml;
    std::string error;  // the reason starts with this
  };
  // The limit is 32 bits: 4294967296 is 2^32, and its negative in hexadecimal is refused too.
  // 99999999999999999999 does not fit even in 64 bits, yet it must give the same reason rather
  // than wrap round to a smaller number.
  const std::vector<Case> cases = {
      {"a: [1, 2", "not YAML: "},
      {"- 1\n- 2\n", "not a mapping of parameter names to values"},
      {"a: 4294967296", "a: the integer 4294967296 is beyond the parameter server's 32 bits"},
      {"a: [1, ~]", "a: a list holds a null entry"},
      {"a: !!int 1.5", "a: \"1.5\" is not an integer"},
      {"a: -0x100000000", "a: the integer -0x100000000 is beyond the parameter server's 32 bits"},
      {"a: 99999999999999999999", "a: the integer 99999999999999999999 is beyond"},
      {"a: .", "a: \".\" is not a number"},
      {"a: !!float abc", "a: \"abc\" is not a number"},
      {"a: !!bool y", "a: \"y\" is not a boolean"},
      {"a: !custom 1", "a: the tag !custom is not one rosparam reads"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.yaml);
    XmlRpcValue v;
    const std::string error = yamlToXmlRpc(c.yaml, v);
    // Position 0 means that the message starts with the expected text. If the YAML were accepted,
    // error would be empty and find would return npos, so the case fails as well.
    EXPECT_EQ(0u, error.find(c.error)) << error;
  }
  XmlRpcValue v;
  EXPECT_EQ("/nonexistent/p.yaml: cannot be read", loadParamsYaml("/nonexistent/p.yaml", v));
}

TEST(ParamsYaml, GateTakesWhatItCanRead)
{
  XmlRpcValue params;
  ASSERT_EQ("",
            yamlToXmlRpc("tolerantV: 0.5\n"
                         "check_frame_count: 4\n"
                         "check_frame_number: true\n"  // not a number: the default stays
                         "dis_x_far: 2\n"              // an integer serves a float
                         "polygon_method: '0'\n"       // a string: the default stays
                         "calib_file_path: from_params.conf\n",
                         params));
  radar_report::GateSetup setup;
  std::vector<std::string> changed;
  // The second argument is the calibration file given by the user, empty for none, and the third
  // is the fallback. With none given, the path in the parameters wins over the fallback.
  ASSERT_EQ("", radar_report::configureGate(params, "", "example.conf", setup, changed));
  EXPECT_FLOAT_EQ(0.5f, setup.gate.tolerantV);
  EXPECT_EQ(4, setup.gate.check_frame_count);
  // 5 is the gate's default: true is a boolean and does not count as 1. In the same way
  // polygon_method keeps its 1 below, because '0' is a string.
  EXPECT_EQ(5, setup.gate.check_frame_number);
  EXPECT_FLOAT_EQ(2.0f, setup.gate.dis_x_far);
  EXPECT_EQ(1, setup.gate.polygon_method);
  EXPECT_EQ("from_params.conf", setup.calib_file);
  // Only values taken by the gate are listed, not the two that were passed over, nor the
  // calibration path. The order is not that of the YAML, where dis_x_far comes after the other
  // two.
  EXPECT_EQ((std::vector<std::string>{"dis_x_far=2", "tolerantV=0.5", "check_frame_count=4"}), changed);

  radar_report::configureGate(params, "given.conf", "example.conf", setup, changed);
  EXPECT_EQ("given.conf", setup.calib_file);
  XmlRpcValue none;
  // begin() turns the typeless new value into an empty struct, which stands for a file without
  // parameters.
  none.begin();
  radar_report::configureGate(none, "", "example.conf", setup, changed);
  EXPECT_EQ("example.conf", setup.calib_file);
  // changed held entries from the first call, so an empty list shows that each call starts it
  // afresh.
  EXPECT_TRUE(changed.empty());

  // A check area kind the node refuses at start-up.
  XmlRpcValue refused;
  // Two values could be to blame here; the check after this one accepts radar_num 9 by itself,
  // which leaves polygon_method 2 as the reason.
  ASSERT_EQ("", yamlToXmlRpc("polygon_method: 2\nradar_num: 9\n", refused));
  EXPECT_EQ("the gate would refuse these parameters",
            radar_report::configureGate(refused, "", "example.conf", setup, changed));
  // The radar number is each topic's: one in the file is no reason to refuse.
  ASSERT_EQ("", yamlToXmlRpc("radar_num: 9\n", refused));
  // Passes only if the second parse replaced the whole value: a polygon_method of 2 left in it
  // would be refused again.
  EXPECT_EQ("", radar_report::configureGate(refused, "", "example.conf", setup, changed));
}
