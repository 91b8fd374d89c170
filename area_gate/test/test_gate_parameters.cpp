// The type rules of the gate's private parameters on XmlRpc values, and the
// gate's members after reading a whole namespace struct by the table; no
// master.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/area_gate.h"
#include "area_gate/gate_parameters.h"
#include "xmlrpc_values.h"

using XmlRpc::XmlRpcValue;

namespace
{
// A struct holding `value` under the name "p"; an absent value leaves the
// struct empty.
XmlRpcValue holding(const XmlRpcValue& value)
{
  // The extra member makes params a struct even when the value is absent. Without it params would
  // stay an invalid value, which is the different situation NoStructHasNoMembers covers.
  XmlRpcValue params;
  params["other"] = 1;
  // Naming a member with operator[] creates it, so an absent value must not reach the assignment;
  // otherwise "p" would exist with no valid type.
  if (value.valid())
    params["p"] = value;
  return params;
}

// One reading of the member "p": what it holds, whether the reader should accept it, and what the
// target holds afterwards.
template <typename T>
struct Case
{
  const char* name;
  XmlRpcValue value;
  bool read;
  T want;  // the value after reading; the default when not read
};

// Runs one reader over a table of cases. Callers name T explicitly, which picks the matching
// overload of readParameter when its address is passed.
template <typename T>
void expectReads(const std::vector<Case<T>>& cases, const T& fallback,
                 bool (*reader)(const XmlRpcValue&, const std::string&, T&))
{
  for (const Case<T>& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The target starts at the fallback, so a refused value also proves that the reader left its
    // output untouched.
    T value = fallback;
    EXPECT_EQ(c.read, reader(holding(c.value), "p", value));
    EXPECT_EQ(c.want, value);
  }
}

// A default-constructed XmlRpcValue is not valid(), and the tests take that as the sign to leave
// the parameter out.
const XmlRpcValue kAbsent;
}  // namespace

// An int widens to a double, but a bool or a number in quotes is refused, not converted. The
// fallback of -1 differs from each accepted value, so a wrong refusal cannot pass unnoticed.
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
  // The value arrives as a double and is narrowed, so the expected number is 0.1f; the double 0.1
  // would not compare equal to it.
  expectReads<float>({{"double narrowed", 0.1, true, 0.1f},
                      {"int", 3, true, 3.0f},
                      {"absent", kAbsent, false, -1},
                      {"bool", false, false, -1},
                      {"quoted number", text("0.1"), false, -1}},
                     -1.0f, &readParameter);
}

TEST(GateParameters, Ints)
{
  // Positive doubles round to the nearest int with halves going up: 2.4 gives 2 and 2.5 gives 3.
  // Negative ones with a fraction go down to the next int, so -2.3 gives -3, where ordinary
  // rounding would give -2. Doubles that fit no int, such as 1e10, NaN and infinity, are refused
  // before any conversion, since casting them to int is undefined in C++.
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
  // The plain text reader takes strings only. An empty string counts as read and replaces the
  // default.
  expectReads<std::string>({{"string", text("front.conf"), true, "front.conf"},
                            {"empty string", text(""), true, ""},
                            {"absent", kAbsent, false, "default"},
                            {"int", 3, false, "default"},
                            {"double", 1.5, false, "default"}},
                           std::string("default"), &readParameter);
  // This reader also takes an int and writes it in decimal, so 3 and "3" give the same text. A
  // string is kept as it is, so "01" keeps its zero. A double is refused even when whole.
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
  // Not empty on purpose: an empty list that was read can then be told from a list that was
  // refused.
  const List fallback = {9};
  // A list is taken whole or not at all. One element that is neither an int nor a double refuses
  // all of it, even after good ones: 121.5 followed by a quoted 31.25 leaves the fallback {9}, not
  // a list of one value.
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

// An invalid value, a bare number and a list all have no members by name. The reader has to report
// that as not read, and the one target is checked after all three calls.
TEST(GateParameters, NoStructHasNoMembers)
{
  double value = -1;
  EXPECT_FALSE(readParameter(XmlRpcValue(), "p", value));
  EXPECT_FALSE(readParameter(XmlRpcValue(2.5), "p", value));
  EXPECT_FALSE(readParameter(list({2.5}), "p", value));
  EXPECT_EQ(-1, value);
}

// Each entry of the table reaches a member of its own: setting one parameter
// to a value other than its default changes that entry's member and no
// other entry's.
TEST(GateParameters, EachParameterSetsItsOwnMember)
{
  const std::vector<GateParameter>& table = gateParameters();
  // The reference gate goes through readParameters as well, with nothing set, so defaults that the
  // reader works out itself, such as pub_name, are in the comparison.
  Area_Gate defaults;
  std::string default_calib;
  defaults.readParameters(XmlRpcValue(), default_calib);
  for (const GateParameter& p : table)
  {
    SCOPED_TRACE(p.name);
    XmlRpcValue params;
    // Each branch picks a value of the entry's type that differs from its default, as an equal one
    // would make the entry look unread. Numbers are taken from the table's own default:
    // check_frame_count goes from 3 to 2. The list holds three longitude, latitude pairs against
    // an empty default.
    switch (p.type)
    {
      case GateParameter::kText:
      case GateParameter::kTextOrInteger:
        params[p.name] = std::string("4");  // a radar number, a frame id and a path alike
        break;
      case GateParameter::kDouble:
      case GateParameter::kFloat:
        params[p.name] = p.number + 0.5;
        break;
      case GateParameter::kInt:
        params[p.name] = static_cast<int>(p.number) - 1;
        break;
      case GateParameter::kDoubleList:
        params[p.name] = list({121.5, 31.5, 121.75, 31.5, 121.5, 31.75});
        break;
    }
    // A new gate for each entry, so a change made by one parameter cannot be mistaken for the work
    // of the next.
    Area_Gate gate;
    std::string calib;
    gate.readParameters(params, calib);
    std::vector<std::string> changed;
    // Goes over the whole table, not just the entry that was set, so a parameter written to
    // another entry's member shows up as a second name.
    for (const GateParameter& q : table)
    {
      // The entry's non-null member pointer tells which member to compare. An entry with none of
      // them is the calibration path, which readParameters returns through its second argument, so
      // the strings are compared instead. A new kind of member pointer needs a branch here, or its
      // entry would be judged by the calibration path.
      const bool differs = q.text      ? gate.core.params.*q.text != defaults.core.params.*q.text
                           : q.real    ? gate.core.params.*q.real != defaults.core.params.*q.real
                           : q.single  ? gate.core.params.*q.single != defaults.core.params.*q.single
                           : q.integer ? gate.core.params.*q.integer != defaults.core.params.*q.integer
                           : q.list    ? gate.core.params.*q.list != defaults.core.params.*q.list
                                       : calib != default_calib;
      if (differs)
        changed.push_back(q.name);
    }
    // pub_name's default follows radar_num.
    std::vector<std::string> want = {p.name};
    // Setting radar_num to "4" also turns pub_name from "pcl_1" into "pcl_4". The vectors are
    // compared in order, which works because pub_name comes after radar_num in the table.
    if (std::string(p.name) == "radar_num")
      want.push_back("pub_name");
    EXPECT_EQ(want, changed);
  }
}

// The table in the order the node reads its parameters, each name once.
TEST(GateParameters, TableOrder)
{
  std::vector<std::string> names;
  for (const GateParameter& p : gateParameters())
  {
    SCOPED_TRACE(p.name);
    // Compares addresses, so p must be a reference into the table and not a copy. It also proves
    // the names unique: of two entries with one name the lookup can return only one, and the other
    // would fail here.
    EXPECT_EQ(&p, findGateParameter(p.name));
    names.push_back(p.name);
  }
  EXPECT_EQ(nullptr, findGateParameter("tolerantv"));
  // The node's start-up order: the radar number first, as pub_name's
  // default is built from it; the calibration file last.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ("radar_num", names[0]);
  EXPECT_EQ("pub_name", names[1]);
  EXPECT_EQ("calib_file_path", names.back());
}

TEST(GateParameters, PublishedNameFollowsTheRadarNumber)
{
  // Either value may be kAbsent, which leaves that parameter out of the struct.
  struct Case
  {
    const char* name;
    XmlRpcValue radar_num, pub_name;
    std::string want;
  };
  // The name is built from the radar number as finally read, not as given: 2.0 is refused, the
  // number falls back to "1" and the name is "pcl_1". A pub_name of the wrong type counts as not
  // given, so 5 with radar number "3" gives "pcl_3".
  const std::vector<Case> cases = {
      {"nothing set", kAbsent, kAbsent, "pcl_1"},
      {"radar number as text", text("3"), kAbsent, "pcl_3"},
      {"radar number as an int", 3, kAbsent, "pcl_3"},
      {"leading zero kept", text("01"), kAbsent, "pcl_01"},
      {"radar number of a wrong type", 2.0, kAbsent, "pcl_1"},
      {"frame id given", text("3"), text("front"), "front"},
      {"frame id of a wrong type", text("3"), 5, "pcl_3"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    XmlRpcValue params;
    // Keeps params a struct in the case where neither parameter is set.
    params["other"] = 1;
    if (c.radar_num.valid())
      params["radar_num"] = c.radar_num;
    if (c.pub_name.valid())
      params["pub_name"] = c.pub_name;
    Area_Gate gate;
    gate.core.params.radar_num = "5";  // the reader starts from the defaults, not from what the gate held
    std::string calib;
    gate.readParameters(params, calib);
    EXPECT_EQ(c.want, gate.core.params.pub_name);
  }
}

TEST(GateParameters, GateKeepsDefaultsForAbsentOrWronglyTyped)
{
  // Each value has a type its parameter refuses, even where the content looks usable, as with "2"
  // for area_times. The list fails through its single quoted number.
  XmlRpcValue params;
  params["radar_num"] = 2.0;
  params["pub_name"] = 5;
  params["area_times"] = std::string("2");
  params["tolerantV"] = true;
  params["polygon_method"] = std::string("0");
  params["vertex_list"] = list({121.5, text("31.5"), 121.75, 31.5, 121.5, 31.75});
  params["check_frame_count"] = list({4});
  params["calib_file_path"] = 1;
  // Both rounds expect the same results: a parameter of the wrong type ends up just like one that
  // was never set. The target coordinates are absent in both.
  for (const XmlRpcValue& given : {XmlRpcValue(), params})
  {
    SCOPED_TRACE(given.valid() ? "wrongly typed" : "nothing set");
    Area_Gate gate;
    // The caller's string must be overwritten with the default path, not left as it was, when no
    // usable path is given.
    std::string calib = "before";
    gate.readParameters(given, calib);
    EXPECT_EQ("1", gate.core.params.radar_num);
    EXPECT_EQ("pcl_1", gate.core.params.pub_name);
    EXPECT_EQ(1.0f, gate.core.params.area_times);
    EXPECT_EQ(0.0, gate.core.params.target_longitude);
    EXPECT_EQ(0.0, gate.core.params.target_latitude);
    EXPECT_EQ(1.0f, gate.core.params.tolerantV);
    EXPECT_EQ(1, gate.core.params.polygon_method);
    EXPECT_TRUE(gate.core.params.vertex_list.empty());
    EXPECT_EQ(3, gate.core.params.check_frame_count);
    EXPECT_EQ(5, gate.core.params.check_frame_number);
    EXPECT_EQ("default.conf", calib);
  }
}

// The function returns a message naming the parameter, or an empty string when nothing is wrong.
// It looks at numbers alone and inside lists, whatever type the parameter expects, and writes them
// the YAML way, as .nan or -.inf. The text ".nan" is no number, and keys that are not the gate's
// are passed over.
TEST(GateParameters, NonFiniteNumbersNamed)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* name;
    const char* key;
    XmlRpcValue value;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"finite", "tolerantV", 0.5, ""},
      {"not a number", "tolerantV", nan, "tolerantV: .nan is not a finite number"},
      {"infinite", "area_times", inf, "area_times: .inf is not a finite number"},
      {"infinite for an int", "check_frame_count", -inf, "check_frame_count: -.inf is not a finite number"},
      {"in a list", "vertex_list", list({121.5, 31.5, nan}), "vertex_list: .nan is not a finite number"},
      {"a string", "pub_name", text(".nan"), ""},
      {"not the gate's", "other_node_speed", nan, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    XmlRpcValue params;
    // A finite parameter beside the one under test, so the message has to pick out the right key.
    params["dis_x_far"] = 2.0;
    params[c.key] = c.value;
    EXPECT_EQ(c.want, nonFiniteGateParameter(params));
  }
  EXPECT_EQ("", nonFiniteGateParameter(XmlRpcValue(nan)));  // no struct, no parameters
}
