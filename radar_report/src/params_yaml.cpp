// YAML parameter files into XmlRpc values, with rosparam's type rules.
#include "radar_report/params_yaml.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

#include <yaml-cpp/yaml.h>

namespace radar_report
{
namespace
{
// kTrue is the true half of kBool, so a text is tested against kBool first, and whatever kTrue
// then refuses is false.
const std::regex kBool("yes|Yes|YES|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF");
const std::regex kTrue("yes|Yes|YES|true|True|TRUE|on|On|ON");
// The last alternative is empty, so an entry with no text counts as null as well.
const std::regex kNull("~|null|Null|NULL|");
const std::regex kInt("[-+]?(0b[0-1_]+|0o?[0-7_]+|0x[0-9a-fA-F_]+|0|[1-9][0-9_]*)");
// The point is required and an exponent needs its sign: 1.0e+3 is a number, while a plain 1e3 or
// 1.0e3 stays a string.
const std::regex kFloat("[-+]?([0-9][0-9_]*)?\\.[0-9_]*([eE][-+][0-9]+)?|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)");
const char kTagPrefix[] = "tag:yaml.org,2002:";

// Reached both for text that kInt matched and for unchecked text behind an explicit int tag, so it
// validates again by itself. An empty return means success, and out is set only then.
std::string parseInt(std::string text, XmlRpc::XmlRpcValue& out)
{
  text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+'))
  {
    negative = text[0] == '-';
    text = text.substr(1);
  }
  // After the sign, a leading 0 picks the base and is cut off together with its letter: 0x1F
  // becomes 1F in base 16, 0b101 becomes 101 in base 2, and 0o17 and 017 both become 17 in base 8,
  // which is 15. A lone 0 is too short for this and stays decimal.
  int base = 10;
  if (text.size() > 1 && text[0] == '0')
  {
    const char kind = text[1];
    base = kind == 'x' ? 16 : kind == 'b' ? 2 : 8;
    text = text.substr(kind == 'x' || kind == 'b' || kind == 'o' ? 2 : 1);
  }
  // strtoll signals overflow through errno but does not clear it on success, so a stale ERANGE
  // would refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long long magnitude = std::strtoll(text.c_str(), &end, base);
  if (text.empty() || *end != '\0')
    return "\"" + text + "\" is not an integer";
  // The sign is applied before the range test, so -2147483648 fits while 2147483648 does not.
  const long long v = negative ? -magnitude : magnitude;
  if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return "the integer " + std::string(negative ? "-" : "") + text + " is beyond the parameter server's 32 bits";
  out = static_cast<int>(v);
  return "";
}

std::string parseDouble(std::string text, XmlRpc::XmlRpcValue& out)
{
  text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
  const bool negative = !text.empty() && text[0] == '-';
  const std::string bare = text.substr(!text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0);
  if (bare == ".inf" || bare == ".Inf" || bare == ".INF")
    out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  else if (bare == ".nan" || bare == ".NaN" || bare == ".NAN")
    out = std::numeric_limits<double>::quiet_NaN();
  else
  {
    // The classic locale keeps the point as the decimal mark whatever the global locale is.
    // Requiring eof refuses text with a rest, such as "1.5 m".
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0;
    if (!(in >> v) || !in.eof())
      return "\"" + text + "\" is not a number";
    out = v;
  }
  return "";
}

// Converts one node; `skip` is set for null entries, which rosparam leaves out.
std::string convert(const YAML::Node& node, XmlRpc::XmlRpcValue& out, bool& skip)
{
  skip = false;
  // For a scalar yaml-cpp reports "!" when it is quoted, "?" when it is plain, and the full name
  // for a tag such as !!int. Lists and mappings are converted without regard to their tag.
  const std::string tag = node.Tag();
  switch (node.Type())
  {
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
      skip = true;
      return "";
    case YAML::NodeType::Sequence:
    {
      // Makes out an array before the loop, so an empty list is still a list and not an unset
      // value.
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
        // Each level puts its key in front of the error, so a bad value under a and then b reads
        // "a: b: ...". List items add no index.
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
  if (tag == std::string(kTagPrefix) + "bool")
  {
    if (!std::regex_match(text, kBool))
      return "\"" + text + "\" is not a boolean";
    out = std::regex_match(text, kTrue);
    return "";
  }
  if (tag != "?")
    return "the tag " + tag + " is not one rosparam reads";
  // Only plain, untagged scalars get this far. Text that fits no pattern stays a string: 08 is
  // neither octal nor a decimal without a leading zero, so it is kept as "08".
  if (std::regex_match(text, kNull))
  {
    skip = true;
    return "";
  }
  if (std::regex_match(text, kBool))
  {
    out = std::regex_match(text, kTrue);
    return "";
  }
  if (std::regex_match(text, kInt))
    return parseInt(text, out);
  if (std::regex_match(text, kFloat))
    return parseDouble(text, out);
  out = text;
  return "";
}
}  // namespace

std::string yamlToXmlRpc(const std::string& text, XmlRpc::XmlRpcValue& value)
{
  YAML::Node root;
  try
  {
    root = YAML::Load(text);
  }
  catch (const YAML::Exception& e)
  {
    return std::string("not YAML: ") + e.what();
  }
  if (root.IsNull())
  {
    // begin() makes a struct only of an unset value, so whatever value held before is dropped
    // first.
    value = XmlRpc::XmlRpcValue();
    value.begin();
    return "";
  }
  if (!root.IsMap())
    return "not a mapping of parameter names to values";
  bool skip = false;
  return convert(root, value, skip);
}

std::string loadParamsYaml(const std::string& path, XmlRpc::XmlRpcValue& value)
{
  std::ifstream in(path);
  if (!in)
    return path + ": cannot be read";
  std::ostringstream text;
  // An empty file inserts nothing here, which leaves text empty and ends as an empty struct, not
  // as an error.
  text << in.rdbuf();
  const std::string error = yamlToXmlRpc(text.str(), value);
  return error.empty() ? "" : path + ": " + error;
}
}  // namespace radar_report
