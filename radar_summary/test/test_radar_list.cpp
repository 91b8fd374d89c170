// Radar lists read from parameter values of every accepted form, and the
// refusals.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_summary/radar_list.h"

namespace
{
// Builds an XML-RPC array from the items in order. setSize turns the fresh value into an array
// even for no items, so list({}) is an empty array, not an unset value.
XmlRpc::XmlRpcValue list(const std::vector<XmlRpc::XmlRpcValue>& items)
{
  XmlRpc::XmlRpcValue value;
  value.setSize(static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i)
    value[static_cast<int>(i)] = items[i];
  return value;
}
}  // namespace

TEST(RadarList, AcceptedForms)
{
  struct Case
  {
    const char* name;
    XmlRpc::XmlRpcValue value;
    std::vector<int> radars;
  };
  // The expected radars keep the order given: {2, 0, 5} and "[3, 2]" must not come back sorted.
  const std::vector<Case> cases = {
      {"integer", XmlRpc::XmlRpcValue(3), {3}},
      {"list", list({2, 0, 5}), {2, 0, 5}},
      {"string", XmlRpc::XmlRpcValue("0,1,2"), {0, 1, 2}},
      {"string with blanks", XmlRpc::XmlRpcValue(" 4 , 1"), {4, 1}},
      {"one number as a string", XmlRpc::XmlRpcValue("5"), {5}},
      {"list as text", XmlRpc::XmlRpcValue("[3, 2]"), {3, 2}},
      {"all", XmlRpc::XmlRpcValue("all"), {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases)
  {
    // Names the row in a failure message; the EXPECT checks let later rows run after one fails.
    SCOPED_TRACE(c.name);
    // Fresh for each row, so no result or error carries over from the row before.
    std::vector<int> radars;
    std::string error;
    EXPECT_TRUE(radar_summary::readRadarList(c.value, radars, error)) << error;
    EXPECT_EQ(c.radars, radars);
  }
}

TEST(RadarList, Refusals)
{
  struct Case
  {
    const char* name;
    XmlRpc::XmlRpcValue value;
    std::string error;
  };
  // Items count from 0, so 1.5 in {0, 1.5} is item 1. The type decides, not the value: 1.0 is
  // refused though whole. An empty string counts as one empty item, while list({}) has its own
  // message.
  const std::vector<Case> cases = {
      {"above 5", XmlRpc::XmlRpcValue(6), "radar 6 is outside 0 to 5"},
      {"negative in a string", XmlRpc::XmlRpcValue("1,-1"), "radar -1 is outside 0 to 5"},
      {"twice", list({1, 1}), "radar 1 is listed twice"},
      {"empty list", list({}), "the list of radars is empty"},
      {"not a number", XmlRpc::XmlRpcValue("0,front"), "\"front\" in \"0,front\" is not a radar number"},
      {"empty item", XmlRpc::XmlRpcValue("0,,1"), "\"\" in \"0,,1\" is not a radar number"},
      {"trailing text", XmlRpc::XmlRpcValue("2x"), "\"2x\" in \"2x\" is not a radar number"},
      {"empty string", XmlRpc::XmlRpcValue(""), "\"\" in \"\" is not a radar number"},
      {"empty list as text", XmlRpc::XmlRpcValue("[]"), "\"\" in \"[]\" is not a radar number"},
      {"double in a list", list({0, 1.5}), "item 1 of the list of radars is not an integer"},
      {"double", XmlRpc::XmlRpcValue(1.0),
       "radars must be an integer, a list of integers, a string such as \"0,1,2\" or \"all\""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<int> radars;
    std::string error;
    EXPECT_FALSE(radar_summary::readRadarList(c.value, radars, error));
    // Compares the whole text, so rewording a message breaks its row; what a refusal leaves in
    // radars is not checked.
    EXPECT_EQ(c.error, error);
  }
}
