// YAML parameter files into XmlRpc values, with rosparam's type rules.
#include "area_gate/params_yaml.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include <yaml-cpp/yaml.h>

namespace
{
const char kTagPrefix[] = "tag:yaml.org,2002:";
const char kDigits[] = "0123456789_";

// True when text[from, to) is not empty and holds only characters of `set`.
bool only(const std::string& text, size_t from, size_t to, const char* set)
{
  return from < to && to <= text.size() && text.find_first_not_of(set, from) >= to;
}

size_t signLength(const std::string& text) { return !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0; }

// The plain scalars that YAML 1.1 resolves as integers: an optional sign,
// then 0b binary, 0 or 0o octal, 0x hexadecimal or decimal digits, with
// underscores between them.
bool isInteger(const std::string& text)
{
  const size_t i = signLength(text), n = text.size();
  if (text.compare(i, 2, "0b") == 0)
    return only(text, i + 2, n, "01_");
  if (text.compare(i, 2, "0x") == 0)
    return only(text, i + 2, n, "0123456789abcdefABCDEF_");
  if (text.compare(i, 2, "0o") == 0)
    return only(text, i + 2, n, "01234567_");
  if (text.compare(i, 1, "0") == 0)
    return n == i + 1 || only(text, i + 1, n, "01234567_");
  return i < n && text[i] >= '1' && text[i] <= '9' && (n == i + 1 || only(text, i + 1, n, kDigits));
}

// The plain scalars that YAML 1.1 resolves as floating point numbers: digits
// with a decimal point and an optional signed exponent, .inf and .nan.
bool isFloat(const std::string& text)
{
  const size_t i = signLength(text), n = text.size();
  const std::string bare = text.substr(i);
  if (bare == ".inf" || bare == ".Inf" || bare == ".INF")
    return true;
  if (text == ".nan" || text == ".NaN" || text == ".NAN")
    return true;
  const size_t point = text.find('.', i);
  if (point == std::string::npos || (point > i && !(text[i] != '_' && only(text, i, point, kDigits))))
    return false;
  const size_t e = std::min(text.find_first_of("eE", point), n);
  if (e > point + 1 && !only(text, point + 1, e, kDigits))
    return false;
  return e == n || ((text[e + 1] == '-' || text[e + 1] == '+') && only(text, e + 2, n, "0123456789"));
}

// A YAML 1.1 boolean: true, yes, on and their opposites, all in lower case,
// all in upper case or capitalised. yaml-cpp's conversion also takes y and
// n, which YAML 1.1 (and so rosparam) leaves strings.
bool isBoolean(const YAML::Node& node, bool& value)
{
  return node.Scalar().size() > 1 && YAML::convert<bool>::decode(node, value);
}

std::string withoutUnderscores(std::string text)
{
  text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
  return text;
}

// An integer of isInteger into `out`; yaml-cpp's conversion reads the 0x and
// 0 prefixes, the 0b and 0o ones are read here.
std::string parseInt(const std::string& text, XmlRpc::XmlRpcValue& out)
{
  if (!isInteger(text))
    return "\"" + text + "\" is not an integer";
  std::string digits = withoutUnderscores(text);
  const size_t i = signLength(digits);
  long long v = 0;
  bool read = false;
  if (digits.compare(i, 2, "0b") == 0)
  {
    errno = 0;
    const long long magnitude = std::strtoll(digits.c_str() + i + 2, nullptr, 2);
    v = digits[0] == '-' ? -magnitude : magnitude;
    read = errno != ERANGE;
  }
  else
  {
    if (digits.compare(i, 2, "0o") == 0)
      digits.erase(i + 1, 1);
    read = YAML::convert<long long>::decode(YAML::Node(digits), v);
  }
  if (!read || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return "the integer " + text + " is beyond the parameter server's 32 bits";
  out = static_cast<int>(v);
  return "";
}

// A number by yaml-cpp's conversion, which reads .inf, -.inf and .nan too.
std::string parseDouble(const std::string& text, XmlRpc::XmlRpcValue& out)
{
  double v = 0;
  if (!YAML::convert<double>::decode(YAML::Node(withoutUnderscores(text)), v))
    return "\"" + text + "\" is not a number";
  out = v;
  return "";
}

// Converts one node; `skip` is set for null entries, which rosparam leaves out.
std::string convert(const YAML::Node& node, XmlRpc::XmlRpcValue& out, bool& skip)
{
  skip = false;
  const std::string tag = node.Tag();
  switch (node.Type())
  {
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
      skip = true;
      return "";
    case YAML::NodeType::Sequence:
    {
      out.setSize(0);
      int i = 0;
      for (const YAML::Node& item : node)
      {
        XmlRpc::XmlRpcValue v;
        bool skip_item = false;
        const std::string error = convert(item, v, skip_item);
        if (!error.empty())
          return error;
        if (skip_item)
          return "a list holds a null entry, which the parameter server cannot hold";
        out[i++] = v;
      }
      return "";
    }
    case YAML::NodeType::Map:
    {
      out = XmlRpc::XmlRpcValue();
      out.begin();  // makes it an (empty) struct
      for (const auto& entry : node)
      {
        if (!entry.first.IsScalar())
          return "a mapping key is not a plain name";
        const std::string key = entry.first.Scalar();
        XmlRpc::XmlRpcValue v;
        bool skip_entry = false;
        const std::string error = convert(entry.second, v, skip_entry);
        if (!error.empty())
          return key + ": " + error;
        if (!skip_entry)
          out[key] = v;
      }
      return "";
    }
    case YAML::NodeType::Scalar:
      break;
  }

  const std::string text = node.Scalar();
  if (tag == "!" || tag == std::string(kTagPrefix) + "str")
  {
    out = text;
    return "";
  }
  if (tag == std::string(kTagPrefix) + "int")
    return parseInt(text, out);
  if (tag == std::string(kTagPrefix) + "float")
    return parseDouble(text, out);
  bool truth = false;
  if (tag == std::string(kTagPrefix) + "bool")
  {
    if (!isBoolean(node, truth))
      return "\"" + text + "\" is not a boolean";
    out = truth;
    return "";
  }
  if (tag != "?")
    return "the tag " + tag + " is not one rosparam reads";
  if (isBoolean(node, truth))
  {
    out = truth;
    return "";
  }
  if (isInteger(text))
    return parseInt(text, out);
  if (isFloat(text))
    return parseDouble(text, out);
  out = text;
  return "";
}
}  // namespace

std::string yamlToXmlRpc(const std::string& text, XmlRpc::XmlRpcValue& value, std::map<std::string, int>* key_lines,
                         std::vector<std::string>* notes)
{
  YAML::Node root;
  const std::string unreadable = radar_geometry::loadYaml(text, root);
  if (!unreadable.empty())
    return unreadable;
  if (root.IsNull())
  {
    value = XmlRpc::XmlRpcValue();
    value.begin();
    return "";
  }
  if (!root.IsMap())
    return "not a mapping of parameter names to values";
  std::map<std::string, int> lines;
  for (const auto& entry : root)
  {
    if (!entry.first.IsScalar())
      continue;
    const std::string& key = entry.first.Scalar();
    const YAML::Mark mark = entry.first.Mark();
    const int line = mark.line + 1;
    // yaml-cpp takes a last line without its colon for a key without a
    // value; rosparam (and so roslaunch) refuses such a file. An explicit
    // key ("? name") needs no colon.
    const size_t line_start = mark.pos > 0 ? text.rfind('\n', mark.pos - 1) + 1 : 0;
    if (entry.second.IsNull() && root.Style() == YAML::EmitterStyle::Block && mark.pos >= 0 &&
        text.compare(static_cast<size_t>(mark.pos), key.size(), key) == 0 &&
        text.find('?', line_start) >= static_cast<size_t>(mark.pos))
    {
      const size_t next = text.find_first_not_of(" \t", mark.pos + key.size());
      if (next == std::string::npos || text[next] != ':')
        return "line " + std::to_string(line) + ": \"" + key +
               "\" is not followed by a colon: not a name and a value (roslaunch refuses the file)";
    }
    const auto earlier = lines.find(key);
    if (earlier != lines.end() && notes != nullptr)
      notes->push_back("line " + std::to_string(line) + ": " + key + " is given again (first on line " +
                       std::to_string(earlier->second) + "); the last is used");
    lines[key] = line;
  }
  if (key_lines != nullptr)
    for (const auto& line : lines)
      (*key_lines)[line.first] = line.second;
  bool skip = false;
  return convert(root, value, skip);
}

std::string loadParamsYaml(const std::string& path, XmlRpc::XmlRpcValue& value, std::map<std::string, int>* key_lines,
                           std::vector<std::string>* notes)
{
  std::string text;
  const std::string unreadable = radar_geometry::readSetupFile(path, "a parameter file", text);
  if (!unreadable.empty())
    return unreadable;
  // "line 7: what" becomes "path:7: what", anything else "path: what".
  const auto placed = [&path](const std::string& what)
  {
    const std::string line = "line ";
    return what.compare(0, line.size(), line) == 0 ? path + ":" + what.substr(line.size()) : path + ": " + what;
  };
  std::vector<std::string> found;
  const std::string error = yamlToXmlRpc(text, value, key_lines, &found);
  if (notes != nullptr)
    for (const std::string& note : found)
      notes->push_back(placed(note));
  return error.empty() ? "" : placed(error);
}
