// The radar-number and radar-list reader: the forms each program accepts and
// the reason it gives for the ones it refuses.
#include <gtest/gtest.h>

#include <initializer_list>

#include "radar_names/radar_list.h"
#include "radar_names/topics.h"

namespace
{
using radar_names::RadarListProblem;

// Checks the readers and the topic names against tables of inputs with their expected results,
// mostly one table to a test, each row run under its own trace name. The list tests compare the
// radars and the reason for a refusal, since callers show that reason to the user. The topic tests
// go both ways, from a number to a name and from a name back to its number. This helper builds the
// array parameters that the parameter test feeds to parseRadars.
XmlRpc::XmlRpcValue list(std::initializer_list<XmlRpc::XmlRpcValue> items)
{
  XmlRpc::XmlRpcValue v;
  // Sizing the value makes it an array even for no items, so list({}) reaches the array branch of
  // parseRadars rather than the one for unsupported types.
  v.setSize(static_cast<int>(items.size()));
  int i = 0;
  for (const XmlRpc::XmlRpcValue& item : items)
    v[i++] = item;
  return v;
}

TEST(RadarIndex, DigitsOfValueZeroToFive)
{
  // Zeros in front do not count: "0005" has the value 5, and "00" is radar 0.
  for (const char* text : {"0", "5", "3", "03", "0005", "00"})
    EXPECT_TRUE(radar_names::isRadarIndex(text)) << text;
  // Blanks are refused here, although parseRadarList strips them around an item before it looks at
  // the digits. The twenty nines are beyond the digit limit, so they are refused without being
  // converted.
  for (const char* text : {"", "6", "0009", " 1", "1 ", "-1", "+1", "1a", "front", "99999999999999999999"})
    EXPECT_FALSE(radar_names::isRadarIndex(text)) << text;
}

TEST(RadarList, CommaSeparatedText)
{
  // One text with the whole result expected of it: the list, the problem, and the item and number
  // reported with it.
  struct Case
  {
    const char* name;
    const char* text;
    std::vector<int> radars;  // read when problem is kNone
    RadarListProblem problem;
    const char* item;  // the refused item
    long radar;        // its number, for kOutOfRange and kTwice
  };
  // Accepted lists keep the order given, so "3,0,5" is not sorted. Refused items are expected as
  // written: "007" is reported as item "007" with number 7, and "01" after "1,2" as a second radar
  // 1. An overlong number counts as no number and not as out of range, because its value is never
  // worked out.
  const Case cases[] = {
      {"list in order", "3,0,5", {3, 0, 5}, RadarListProblem::kNone, "", -1},
      {"one", "4", {4}, RadarListProblem::kNone, "", -1},
      {"blanks around items", " 4 ,\t1", {4, 1}, RadarListProblem::kNone, "", -1},
      {"leading zeros", "01,005", {1, 5}, RadarListProblem::kNone, "", -1},
      {"empty", "", {}, RadarListProblem::kNoRadar, "", -1},
      {"blank", " ", {}, RadarListProblem::kEmptyItem, " ", -1},
      {"empty item", "0,,1", {}, RadarListProblem::kEmptyItem, "", -1},
      {"trailing comma", "0,1,", {}, RadarListProblem::kEmptyItem, "", -1},
      {"leading comma", ",1", {}, RadarListProblem::kEmptyItem, "", -1},
      {"word", "0,front", {}, RadarListProblem::kNotANumber, "front", -1},
      {"negative", "-1", {}, RadarListProblem::kNotANumber, "-1", -1},
      {"blank inside", "1 2", {}, RadarListProblem::kNotANumber, "1 2", -1},
      {"too many digits", "12345678901", {}, RadarListProblem::kNotANumber, "12345678901", -1},
      {"six", "0,6", {}, RadarListProblem::kOutOfRange, "6", 6},
      {"seven with zeros", "007", {}, RadarListProblem::kOutOfRange, "007", 7},
      {"twice", "1,2,01", {}, RadarListProblem::kTwice, "01", 1},
      {"first fault wins", "x,1,1", {}, RadarListProblem::kNotANumber, "x", -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Starts with 9, which no case expects, so a parser that failed to clear the list would show
    // up in accepted and refused cases alike.
    std::vector<int> radars{9};
    const radar_names::RadarListResult r = radar_names::parseRadarList(c.text, radars);
    // Compared as integers so that a mismatch prints readable numbers; a scoped enum has no stream
    // output of its own.
    EXPECT_EQ(static_cast<int>(c.problem), static_cast<int>(r.problem));
    // Refused cases expect an empty list, also for "1,2,01", where 1 and 2 were stored before the
    // repeat was found.
    EXPECT_EQ(c.radars, radars);
    EXPECT_EQ(c.item, r.item);
    // A success must give -1 too, although the parser held the last item's number until it
    // finished.
    EXPECT_EQ(c.radar, r.radar);
  }
}

// The same fault should read the same in each form of the parameter: 6 as an integer and "0,6" as
// a string both give the radar 6 message.
TEST(RadarList, ParameterAsNumberListOrString)
{
  struct Case
  {
    const char* name;
    // The constructor argument sets the type parseRadars switches on, so 3 is an integer, "5" a
    // string and 1.0 a double.
    XmlRpc::XmlRpcValue value;
    std::vector<int> radars;  // empty: refused with `error`
    std::string error;
  };
  // Types are not converted: the string "1" inside an array is refused though "1" alone would be a
  // valid list, and 1.0 is refused though its value is whole. For an empty item the message quotes
  // the whole text first and then the item, hence the "" in it.
  const Case cases[] = {
      {"integer", XmlRpc::XmlRpcValue(3), {3}, ""},
      {"list", list({XmlRpc::XmlRpcValue(0), XmlRpc::XmlRpcValue(5), XmlRpc::XmlRpcValue(2)}), {0, 5, 2}, ""},
      {"string", XmlRpc::XmlRpcValue("0,1,2"), {0, 1, 2}, ""},
      {"string with blanks", XmlRpc::XmlRpcValue(" 4 , 1"), {4, 1}, ""},
      {"one in a string", XmlRpc::XmlRpcValue("5"), {5}, ""},
      {"all", XmlRpc::XmlRpcValue("all"), {0, 1, 2, 3, 4, 5}, ""},
      {"all, capitalised", XmlRpc::XmlRpcValue("All"), {}, "radars \"All\": \"All\" is not a radar number 0 to 5"},
      {"integer 6", XmlRpc::XmlRpcValue(6), {}, "radar 6 is not a radar number: each must be 0 to 5"},
      {"integer -1", XmlRpc::XmlRpcValue(-1), {}, "radar -1 is not a radar number: each must be 0 to 5"},
      {"7 in a list",
       list({XmlRpc::XmlRpcValue(1), XmlRpc::XmlRpcValue(7)}),
       {},
       "radar 7 is not a radar number: each must be 0 to 5"},
      {"text in a list",
       list({XmlRpc::XmlRpcValue("1")}),
       {},
       "radars: every element of the list must be an integer 0 to 5"},
      {"twice in a list", list({XmlRpc::XmlRpcValue(2), XmlRpc::XmlRpcValue(2)}), {}, "radar 2 is given twice"},
      {"6 in a string", XmlRpc::XmlRpcValue("0,6"), {}, "radar 6 is not a radar number: each must be 0 to 5"},
      {"empty item", XmlRpc::XmlRpcValue("0,,1"), {}, "radars \"0,,1\": \"\" is not a radar number 0 to 5"},
      {"trailing comma", XmlRpc::XmlRpcValue("0,1,"), {}, "radars \"0,1,\": \"\" is not a radar number 0 to 5"},
      {"word", XmlRpc::XmlRpcValue("front"), {}, "radars \"front\": \"front\" is not a radar number 0 to 5"},
      {"empty string", XmlRpc::XmlRpcValue(""), {}, "radars names no radar"},
      {"empty list", list({}), {}, "radars names no radar"},
      {"twice", XmlRpc::XmlRpcValue("1,1"), {}, "radar 1 is given twice"},
      {"double",
       XmlRpc::XmlRpcValue(1.0),
       {},
       "radars must be an integer, a list of integers or a comma-separated string such as \"0,1,2\""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Both start fresh for each case; an error left from the case before would make parseRadars
    // refuse a good value.
    std::vector<int> radars;
    std::string error;
    const bool ok = radar_names::parseRadars(c.value, radars, error);
    // The return value and the message must agree: true goes with an empty error, false with a
    // reason.
    EXPECT_EQ(c.error.empty(), ok);
    EXPECT_EQ(c.error, error);
    EXPECT_EQ(c.radars, radars);
  }
}

// The string overloads keep "01" as it is while the int ones write "3", so a gate started with
// "01" publishes under a different name from radarTopic(1).
TEST(Topics, NamesEndInTheRadarNumberAsWritten)
{
  EXPECT_EQ("Radar_point_01", radar_names::radarTopic("01"));
  EXPECT_EQ("Radar_point_3", radar_names::radarTopic(3));
  EXPECT_EQ("pcl_2", radar_names::cloudTopic(2));
  EXPECT_EQ("verdict_5", radar_names::verdictTopic(5));
  EXPECT_EQ("sim_truth_0", radar_names::truthTopic(0));
  EXPECT_EQ("check_area_4", radar_names::checkAreaTopic("4"));
  EXPECT_EQ("ori_area_4", radar_names::oriAreaTopic("4"));
  EXPECT_EQ("enlarge_area_4", radar_names::enlargeAreaTopic("4"));
  // Wrapped in a string so that the characters are compared and not two pointers.
  EXPECT_EQ(std::string("/Chassis_RTK"), radar_names::kChassisTopic);
}
// Reads names back under both forms and several prefixes, checking the number as text and as a
// value.
TEST(Topics, RadarOfTopicInEachForm)
{
  using radar_names::NameForm;
  struct Case
  {
    const char* name;
    // The prefix decides whose name it is: "/verdict_5" is radar 5 under the verdict prefix and no
    // radar under the radar frames' prefix.
    const char* prefix;
    NameForm form;
    const char* number;  // as written, "" for no radar
  };
  const char* const radar = radar_names::kRadarPrefix;
  // In the resolved form the text after the last ": " and then after the last slash is what
  // counts. "/ns/Radar_point_4" leaves "Radar_point_4", while "Radar_point_1/x" leaves "x", which
  // lacks the prefix. The rest after the prefix must be digits worth 0 to 5, so "12" and "06" fail
  // but "00" passes.
  const Case cases[] = {
      {"Radar_point_0", radar, NameForm::kResolved, "0"},
      {"/Radar_point_5", radar, NameForm::kResolved, "5"},
      {"/ns/Radar_point_4", radar, NameForm::kResolved, "4"},
      {"show_RadarTargets: Radar_point_3", radar, NameForm::kResolved, "3"},
      {"gate_2: Radar_point_2", radar, NameForm::kResolved, "2"},
      {"Radar_point_01", radar, NameForm::kResolved, "01"},  // a gate started with radar_num "01"
      {"gate_1: Radar_point_001", radar, NameForm::kResolved, "001"},
      {"Radar_point_00", radar, NameForm::kResolved, "00"},
      {"Radar_point_6", radar, NameForm::kResolved, ""},
      {"Radar_point_06", radar, NameForm::kResolved, ""},
      {"Radar_point_12", radar, NameForm::kResolved, ""},
      {"Radar_point_", radar, NameForm::kResolved, ""},
      {"Radar_point_ 1", radar, NameForm::kResolved, ""},
      {"Radar_point_+1", radar, NameForm::kResolved, ""},
      {"Radar_point_1a", radar, NameForm::kResolved, ""},
      {"xRadar_point_1", radar, NameForm::kResolved, ""},
      {"Radar_point_1/x", radar, NameForm::kResolved, ""},
      {"", radar, NameForm::kResolved, ""},
      {"Radar_point_3", radar, NameForm::kTopic, "3"},
      {"/Radar_point_03", radar, NameForm::kTopic, "03"},
      {"/ns/Radar_point_3", radar, NameForm::kTopic, ""},  // a bag's topic under a namespace is no gate's
      {"gate: Radar_point_3", radar, NameForm::kTopic, ""},
      {"//Radar_point_3", radar, NameForm::kTopic, ""},
      {"/sim_truth_2", radar_names::kTruthPrefix, NameForm::kTopic, "2"},
      {"/sim_truth_9", radar_names::kTruthPrefix, NameForm::kTopic, ""},
      {"/verdict_5", radar_names::kVerdictPrefix, NameForm::kResolved, "5"},
      {"/verdict_5", radar, NameForm::kResolved, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The text is compared with its zeros: "gate_1: Radar_point_001" must give "001" here and 1
    // from radarOfTopic below.
    EXPECT_EQ(c.number, radar_names::radarNumberOfTopic(c.name, c.prefix, c.form));
    // The value is the number's, independent of its leading zeros.
    const int value = *c.number ? std::stoi(c.number) : -1;
    EXPECT_EQ(value, radar_names::radarOfTopic(c.name, c.prefix, c.form));
  }
  EXPECT_EQ(2, radar_names::radarOfTopic("gate_2: Radar_point_2"));  // the defaults: a radar topic, resolved
}
}  // namespace
