// The type rules of the gate's private parameters on XmlRpc values, and the
// gate's members after reading a whole namespace struct; no master.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/area_gate.h"
#include "area_gate/gate_parameters.h"

using XmlRpc::XmlRpcValue;

namespace
{
XmlRpcValue list(const std::vector<XmlRpcValue>& elements)
{
  XmlRpcValue v;
  v.setSize(static_cast<int>(elements.size()));
  for (size_t i = 0; i < elements.size(); ++i)
    v[static_cast<int>(i)] = elements[i];
  return v;
}

XmlRpcValue text(const char* s) { return XmlRpcValue(std::string(s)); }

// A struct holding `value` under the name "p"; an absent value leaves the
// struct empty.
XmlRpcValue holding(const XmlRpcValue& value)
{
  XmlRpcValue params;
  params["other"] = 1;
  if (value.valid())
    params["p"] = value;
  return params;
}

template <typename T>
struct Case
{
  const char* name;
  XmlRpcValue value;
  bool read;
  T want;  // the value after reading; the default when not read
};

template <typename T>
void expectReads(const std::vector<Case<T>>& cases, const T& fallback,
                 bool (*reader)(const XmlRpcValue&, const std::string&, T&))
{
  for (const Case<T>& c : cases)
  {
    SCOPED_TRACE(c.name);
    T value = fallback;
    EXPECT_EQ(c.read, reader(holding(c.value), "p", value));
    EXPECT_EQ(c.want, value);
  }
}

const XmlRpcValue kAbsent;
}  // namespace

TEST(GateParameters, Doubles)
{
  expectReads<double>({{"double", 2.5, true, 2.5},
                       {"int", 3, true, 3.0},
                       {"negative int", -7, true, -7.0},
                       {"absent", kAbsent, false, -1},
                       {"bool", true, false, -1},
                       {"quoted number", text("2.5"), false, -1},
                       {"list", list({1.0}), false, -1}},
                      -1.0, &readParameter);
}

TEST(GateParameters, Floats)
{
  expectReads<float>({{"double narrowed", 0.1, true, 0.1f},
                      {"int", 3, true, 3.0f},
                      {"absent", kAbsent, false, -1},
                      {"bool", false, false, -1},
                      {"quoted number", text("0.1"), false, -1}},
                     -1.0f, &readParameter);
}

TEST(GateParameters, Ints)
{
  expectReads<int>({{"int", 7, true, 7},
                    {"negative int", -2, true, -2},
                    {"double, fraction below a half", 2.4, true, 2},
                    {"double, fraction a half", 2.5, true, 3},
                    {"whole double", 3.0, true, 3},
                    {"negative double rounds down", -2.3, true, -3},
                    {"negative double, fraction below -0.5", -2.7, true, -3},
                    {"-0.5", -0.5, true, -1},
                    {"largest int as a double", 2147483647.0, true, 2147483647},
                    {"double beyond int", 1e10, false, -100},
                    {"NaN", std::numeric_limits<double>::quiet_NaN(), false, -100},
                    {"infinite", std::numeric_limits<double>::infinity(), false, -100},
                    {"absent", kAbsent, false, -100},
                    {"bool", true, false, -100},
                    {"quoted number", text("3"), false, -100}},
                   -100, &readParameter);
}

TEST(GateParameters, Strings)
{
  expectReads<std::string>({{"string", text("front.conf"), true, "front.conf"},
                            {"empty string", text(""), true, ""},
                            {"absent", kAbsent, false, "default"},
                            {"int", 3, false, "default"},
                            {"double", 1.5, false, "default"}},
                           std::string("default"), &readParameter);
  expectReads<std::string>({{"string", text("01"), true, "01"},
                            {"int", 3, true, "3"},
                            {"negative int", -1, true, "-1"},
                            {"absent", kAbsent, false, "1"},
                            {"double", 3.0, false, "1"},
                            {"bool", true, false, "1"}},
                           std::string("1"), &readTextOrInteger);
}

TEST(GateParameters, Lists)
{
  using List = std::vector<double>;
  const List fallback = {9};
  expectReads<List>({{"doubles", list({121.5, 31.25, 121.75}), true, List{121.5, 31.25, 121.75}},
                     {"ints among doubles", list({1, 2.5, -3}), true, List{1, 2.5, -3}},
                     {"empty list", list({}), true, List{}},
                     {"absent", kAbsent, false, fallback},
                     {"quoted number", list({121.5, text("31.25"), 121.75}), false, fallback},
                     {"quoted number first", list({text("121.5"), 31.25}), false, fallback},
                     {"strings", list({text("a"), text("b")}), false, fallback},
                     {"bool element", list({121.5, true}), false, fallback},
                     {"nested list", list({list({1.0, 2.0})}), false, fallback},
                     {"a number, not a list", 121.5, false, fallback},
                     {"a string, not a list", text("[1, 2]"), false, fallback}},
                    fallback, &readParameter);
}

TEST(GateParameters, NoStructHasNoMembers)
{
  double value = -1;
  EXPECT_FALSE(readParameter(XmlRpcValue(), "p", value));
  EXPECT_FALSE(readParameter(XmlRpcValue(2.5), "p", value));
  EXPECT_FALSE(readParameter(list({2.5}), "p", value));
  EXPECT_EQ(-1, value);
}

TEST(GateParameters, GateReadsEveryName)
{
  XmlRpcValue params;
  params["radar_num"] = 3;
  params["area_times"] = 2;
  params["target_longitude"] = 121.25;
  params["target_latitude"] = 31;
  params["dis_x_far"] = 3.5;
  params["dis_x_close"] = 4.5;
  params["dis_y_left"] = 5.5;
  params["dis_y_right"] = 6.5;
  params["tolerantV"] = 0.25;
  params["polygon_method"] = 0;
  params["vertex_list"] = list({121.5, 31.5, 121.75, 31.5, 121.5, 31.75});
  params["check_frame_count"] = 4;
  params["check_frame_number"] = 7.0;
  params["enlarge_angle"] = 30;
  params["enlarge_times"] = 1.5;
  params["calib_file_path"] = std::string("front.conf");
  Area_Gate gate;
  std::string calib;
  gate.readParameters(params, calib);
  EXPECT_EQ("3", gate.radar_num);
  EXPECT_EQ("pcl_3", gate.pub_name);  // follows radar_num when not set
  EXPECT_EQ(2.0f, gate.area_times);
  EXPECT_EQ(121.25, gate.target_longitude);
  EXPECT_EQ(31.0, gate.target_latitude);
  EXPECT_EQ(3.5f, gate.dis_x_far);
  EXPECT_EQ(4.5f, gate.dis_x_close);
  EXPECT_EQ(5.5f, gate.dis_y_left);
  EXPECT_EQ(6.5f, gate.dis_y_right);
  EXPECT_EQ(0.25f, gate.tolerantV);
  EXPECT_EQ(0, gate.polygon_method);
  EXPECT_EQ((std::vector<double>{121.5, 31.5, 121.75, 31.5, 121.5, 31.75}), gate.vertex_list);
  EXPECT_EQ(4, gate.check_frame_count);
  EXPECT_EQ(7, gate.check_frame_number);
  EXPECT_EQ(30.0f, gate.enlarge_angle);
  EXPECT_EQ(1.5f, gate.enlarge_times);
  EXPECT_EQ("front.conf", calib);

  params["pub_name"] = std::string("front");
  gate.readParameters(params, calib);
  EXPECT_EQ("front", gate.pub_name);
}

TEST(GateParameters, GateKeepsDefaultsForAbsentOrWronglyTyped)
{
  XmlRpcValue params;
  params["radar_num"] = 2.0;
  params["pub_name"] = 5;
  params["area_times"] = std::string("2");
  params["tolerantV"] = true;
  params["polygon_method"] = std::string("0");
  params["vertex_list"] = list({121.5, text("31.5"), 121.75, 31.5, 121.5, 31.75});
  params["check_frame_count"] = list({4});
  params["calib_file_path"] = 1;
  for (const XmlRpcValue& given : {XmlRpcValue(), params})
  {
    SCOPED_TRACE(given.valid() ? "wrongly typed" : "nothing set");
    Area_Gate gate;
    std::string calib = "before";
    gate.readParameters(given, calib);
    EXPECT_EQ("1", gate.radar_num);
    EXPECT_EQ("pcl_1", gate.pub_name);
    EXPECT_EQ(1.0f, gate.area_times);
    EXPECT_EQ(0.0, gate.target_longitude);
    EXPECT_EQ(0.0, gate.target_latitude);
    EXPECT_EQ(1.0f, gate.tolerantV);
    EXPECT_EQ(1, gate.polygon_method);
    EXPECT_TRUE(gate.vertex_list.empty());
    EXPECT_EQ(3, gate.check_frame_count);
    EXPECT_EQ(5, gate.check_frame_number);
    EXPECT_EQ("default.conf", calib);
  }
}
