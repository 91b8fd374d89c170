// The launch file and the documented parameter table against the gate's
// table of parameters: a parameter added to, renamed in or given another
// default in one of them and not in the others fails here.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "area_gate/gate_parameters.h"

namespace
{
// Arguments of area_gate.launch that are not parameters of the node.
const std::set<std::string> kLaunchOnly = {"node_name", "site_file", "required", "respawn", "respawn_delay"};

std::string readFile(const std::string& path)
{
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The default as a launch argument or a document's prose writes it: without
// the quotes of a text, "none" for an empty list.
std::string bareDefault(const GateParameter& p)
{
  if (p.type == GateParameter::kDoubleList)
    return "none";
  std::string text = gateParameterDefaultText(p);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return text;
}

std::string attribute(const tinyxml2::XMLElement* e, const char* name)
{
  const char* value = e->Attribute(name);
  return value != nullptr ? value : "";
}

struct DocRow
{
  std::string name, fallback, unit;
};

// The rows of the first table after the line holding `heading` whose first
// column is "parameter", as far as the next blank line.
std::vector<DocRow> documentedTable(const std::string& text, const std::string& heading)
{
  std::vector<DocRow> rows;
  std::istringstream in(text);
  std::string line;
  bool found = false, in_table = false;
  while (std::getline(in, line))
  {
    if (!found)
    {
      found = line.find(heading) != std::string::npos;
      continue;
    }
    if (!in_table)
    {
      in_table = line.compare(0, 12, "| parameter ") == 0;
      continue;
    }
    if (line.empty() || line[0] != '|')
      break;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    std::string cell;
    while (std::getline(row, cell, '|'))
    {
      const size_t first = cell.find_first_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') + 1 - first));
    }
    if (cells.size() < 3 || cells[0].compare(0, 3, "---") == 0)
      continue;
    std::string name = cells[0];
    if (name.size() >= 2 && name.front() == '`' && name.back() == '`')
      name = name.substr(1, name.size() - 2);
    rows.push_back({name, cells[1], cells[2]});
  }
  return rows;
}
}  // namespace

TEST(ParameterDocs, LaunchFileArgumentsMatchTheTable)
{
  tinyxml2::XMLDocument launch;
  ASSERT_EQ(tinyxml2::XML_SUCCESS, launch.LoadFile(LAUNCH_FILE)) << LAUNCH_FILE;
  const tinyxml2::XMLElement* root = launch.FirstChildElement("launch");
  ASSERT_NE(nullptr, root);
  std::map<std::string, const tinyxml2::XMLElement*> args;
  for (const tinyxml2::XMLElement* a = root->FirstChildElement("arg"); a; a = a->NextSiblingElement("arg"))
    args[attribute(a, "name")] = a;
  const tinyxml2::XMLElement* node = root->FirstChildElement("node");
  ASSERT_NE(nullptr, node);
  ASSERT_EQ("area_gate", attribute(node, "type"));
  // What the node is given, by parameter name.
  std::map<std::string, const tinyxml2::XMLElement*> given;
  for (const tinyxml2::XMLElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement())
  {
    const std::string name = attribute(e, std::string(e->Name()) == "param" ? "name" : "param");
    if (!name.empty())
      given[name] = e;
  }

  std::set<std::string> names;
  for (const GateParameter& p : gateParameters())
  {
    SCOPED_TRACE(p.name);
    names.insert(p.name);
    ASSERT_TRUE(args.count(p.name)) << "no argument for the parameter";
    ASSERT_TRUE(given.count(p.name)) << "the node is not given the parameter";
    const tinyxml2::XMLElement* arg = args[p.name];
    const tinyxml2::XMLElement* e = given[p.name];
    const std::string value = "$(arg " + std::string(p.name) + ")";

    // Given with a type that the entry's type rule takes.
    if (p.type == GateParameter::kDoubleList)
    {
      EXPECT_STREQ("rosparam", e->Name());
      EXPECT_EQ("true", attribute(e, "subst_value"));
      EXPECT_EQ(value, e->GetText() != nullptr ? e->GetText() : "");
    }
    else
    {
      const std::map<GateParameter::Type, std::string> type = {{GateParameter::kText, "str"},
                                                               {GateParameter::kTextOrInteger, "str"},
                                                               {GateParameter::kDouble, "double"},
                                                               {GateParameter::kFloat, "double"},
                                                               {GateParameter::kInt, "int"}};
      EXPECT_STREQ("param", e->Name());
      EXPECT_EQ(type.at(p.type), attribute(e, "type"));
      EXPECT_EQ(value, attribute(e, "value"));
    }

    // An empty argument leaves the node its own default, which the
    // argument's doc names; any other argument default is the node's, or
    // one the documented table states as area_gate.launch's.
    const std::string fallback = attribute(arg, "default");
    const std::string doc = attribute(arg, "doc");
    if (fallback.empty())
    {
      EXPECT_EQ("$(eval " + std::string(p.name) + " != '')", attribute(e, "if"));
      const size_t at = doc.find("else ");
      if (at != std::string::npos)
      {
        EXPECT_EQ("else " + bareDefault(p) + ")", doc.substr(at)) << doc;
      }
    }
    else
    {
      EXPECT_EQ("", attribute(e, "if"));
      if (fallback != bareDefault(p))
      {
        const std::vector<DocRow> rows = documentedTable(readFile(PARAMETER_DOC), "`area_gate`");
        bool stated = false;
        for (const DocRow& row : rows)
          stated = stated || (row.name == p.name && row.fallback.find("(area_gate.launch: ") != std::string::npos);
        EXPECT_TRUE(stated) << "the launch file's default " << fallback << " is not the node's "
                            << gateParameterDefaultText(p) << ", and the documented table does not say so";
      }
    }
  }
  for (const auto& a : args)
    EXPECT_TRUE(names.count(a.first) || kLaunchOnly.count(a.first)) << "argument " << a.first << " is no parameter";
  for (const auto& g : given)
    EXPECT_TRUE(names.count(g.first)) << "the node is given " << g.first << ", which it does not read";
}

TEST(ParameterDocs, DocumentedTableMatchesTheTable)
{
  const std::vector<DocRow> rows = documentedTable(readFile(PARAMETER_DOC), "`area_gate`");
  const std::vector<GateParameter>& table = gateParameters();
  std::vector<std::string> documented, read;
  for (const DocRow& row : rows)
    documented.push_back(row.name);
  for (const GateParameter& p : table)
    read.push_back(p.name);
  EXPECT_EQ(read, documented) << "the documented table, in the order the node reads the parameters";

  for (const DocRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const GateParameter* p = findGateParameter(row.name);
    if (p == nullptr)
      continue;
    // The default, then nothing or a note in brackets.
    const std::string fallback = gateParameterDefaultText(*p);
    EXPECT_EQ(fallback, row.fallback.substr(0, fallback.size())) << row.fallback;
    const std::string rest = row.fallback.substr(std::min(fallback.size(), row.fallback.size()));
    EXPECT_TRUE(rest.empty() || rest.compare(0, 2, " (") == 0) << row.fallback;
    EXPECT_EQ(p->unit, row.unit);
  }
}
