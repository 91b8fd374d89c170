// The node's parameter reader against roscpp's own: every parameter of the
// table, set on a master of the test's own to values of every XmlRpc type,
// reads as NodeHandle::param reads it with the entry's type and default.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/ros.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/area_gate.h"
#include "area_gate/gate_parameters.h"
#include "xmlrpc_values.h"

using XmlRpc::XmlRpcValue;

namespace
{
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// What roscpp reads for `p` in `pnh`, compared with the gate's member. Where
// roscpp's own result is undefined or partial, the gate takes the default:
// a double beyond int or not finite for an int; a list that roscpp refuses,
// or one with a boolean element, which roscpp reads as 0 or 1.
void expectAsRoscpp(const GateParameter& p, ros::NodeHandle& pnh, area_gate::GateParameters& gate,
                    const std::string& calib)
{
  area_gate::GateParameters defaults = gate;  // a default that follows another parameter follows the gate's value
  std::string default_calib;
  setGateParameterDefault(p, defaults, default_calib);
  XmlRpcValue given;
  pnh.getParam(p.name, given);
  switch (p.type)
  {
    case GateParameter::kText:
    {
      std::string want;
      pnh.param<std::string>(p.name, want, p.text ? defaults.*p.text : default_calib);
      EXPECT_EQ(want, p.text ? gate.*p.text : calib);
      return;
    }
    case GateParameter::kTextOrInteger:
    {
      // A string as roscpp reads it; an int, which roscpp does not take for
      // a string, as its decimal text.
      std::string want;
      int number = 0;
      if (given.getType() == XmlRpcValue::TypeInt && pnh.getParam(p.name, number))
        want = std::to_string(number);
      else
        pnh.param<std::string>(p.name, want, defaults.*p.text);
      EXPECT_EQ(want, gate.*p.text);
      return;
    }
    case GateParameter::kDouble:
    {
      double want = 0;
      pnh.param<double>(p.name, want, defaults.*p.real);
      EXPECT_PRED2(same, want, gate.*p.real);
      return;
    }
    case GateParameter::kFloat:
    {
      float want = 0;
      pnh.param<float>(p.name, want, defaults.*p.single);
      EXPECT_PRED2(same, want, gate.*p.single);
      return;
    }
    case GateParameter::kInt:
    {
      int want = 0;
      pnh.param<int>(p.name, want, defaults.*p.integer);
      if (given.getType() == XmlRpcValue::TypeDouble &&
          !(std::fabs(static_cast<double>(given)) < std::numeric_limits<int>::max()))
        want = defaults.*p.integer;
      EXPECT_EQ(want, gate.*p.integer);
      return;
    }
    case GateParameter::kDoubleList:
    {
      // A plain get: the list stays empty when roscpp cannot read it.
      std::vector<double> want;
      bool read = pnh.getParam(p.name, want);
      for (int i = 0; read && i < given.size(); ++i)
        read = given[i].getType() != XmlRpcValue::TypeBoolean;
      if (!read)
        want.clear();
      EXPECT_EQ(want, gate.*p.list);
      return;
    }
  }
}
}  // namespace

TEST(GateParametersRoscpp, EveryParameterReadsAsRoscppReadsIt)
{
  struct Case
  {
    const char* name;
    XmlRpcValue value;  // given to every parameter; invalid: none set
  };
  const std::vector<Case> cases = {
      {"nothing set", XmlRpcValue()},
      {"int", 3},
      {"negative int", -2},
      {"double", 2.25},
      {"double, fraction a half", 2.5},
      {"negative double", -2.3},
      {"double beyond int", 1e10},
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"infinite", std::numeric_limits<double>::infinity()},
      {"string", text("4")},
      {"bool", true},
      {"list of numbers", list({121.5, 31, 121.75, 31.5, 121.5, 31.75})},
      {"list with a string", list({121.5, text("31")})},
      {"list with a boolean", list({121.5, true})},
      {"empty list", list({})},
  };
  for (size_t i = 0; i < cases.size(); ++i)
  {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ros::NodeHandle pnh("/gate_case_" + std::to_string(i));
    if (c.value.valid())
      for (const GateParameter& p : gateParameters())
        pnh.setParam(p.name, c.value);
    Area_Gate gate;
    std::string calib;
    gate.readParameters(pnh, calib);
    for (const GateParameter& p : gateParameters())
    {
      SCOPED_TRACE(p.name);
      expectAsRoscpp(p, pnh, gate.core.params, calib);
    }
  }
}
