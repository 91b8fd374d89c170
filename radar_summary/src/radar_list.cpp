// Reading a list of radar numbers from a parameter value.
#include "radar_summary/radar_list.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace radar_summary
{
namespace
{
std::string trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return "";
  // The last non-blank exists here, since the first was found above.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Appends one number, or leaves the list as it was and sets the error; every form of the parameter
// passes its numbers through here, except "all".
bool addRadar(long number, const std::string& given, std::vector<int>& radars, std::string& error)
{
  // Checked on the long, before the cast to int could wrap a large number into the range; strtol
  // clamps overflowing text to the limits of long, which this rejects too.
  if (number < 0 || number >= kRadarCount)
  {
    error = "radar " + given + " is outside 0 to " + std::to_string(kRadarCount - 1);
    return false;
  }
  if (std::find(radars.begin(), radars.end(), static_cast<int>(number)) != radars.end())
  {
    error = "radar " + given + " is listed twice";
    return false;
  }
  radars.push_back(static_cast<int>(number));
  return true;
}

// "0,1,2", "[0, 1, 2]" (a list given on a command line arrives as text) or
// "all".
bool readRadarText(const std::string& given, std::vector<int>& radars, std::string& error)
{
  std::string text = trimmed(given);
  // Brackets go only as a pair: "[0,1" keeps its "[" and fails below at the item "[0".
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  // Trimmed again for blanks inside the brackets, as in "[ all ]". The word must stand alone:
  // "0,all" fails as a number.
  if (trimmed(text) == "all")
  {
    for (int radar = 0; radar < kRadarCount; ++radar)
      radars.push_back(radar);
    return true;
  }
  size_t start = 0;
  while (true)
  {
    const size_t comma = text.find(',', start);
    const std::string item =
        trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    char* end = nullptr;
    const long number = std::strtol(item.c_str(), &end, 10);
    // An empty item, as in "0,,1", "0," or an empty text, is an error. The first character is
    // tested because strtol would also take "+3"; a minus is let through so that "-1" is reported
    // as out of range.
    if (item.empty() || *end != '\0' || !(std::isdigit(static_cast<unsigned char>(item[0])) || item[0] == '-'))
    {
      error = "\"" + item + "\" in \"" + given + "\" is not a radar number";
      return false;
    }
    if (!addRadar(number, item, radars, error))
      return false;
    if (comma == std::string::npos)
      return true;
    start = comma + 1;
  }
}
}  // namespace

bool readRadarList(const XmlRpc::XmlRpcValue& value, std::vector<int>& radars, std::string& error)
{
  // Earlier contents are dropped even when reading fails, and numbers read before the faulty one
  // stay in the list, so use it only when this returns true.
  radars.clear();
  const XmlRpc::XmlRpcValue& v = value;
  switch (v.getType())
  {
    case XmlRpc::XmlRpcValue::TypeInt:
      return addRadar(static_cast<int>(v), std::to_string(static_cast<int>(v)), radars, error);
    case XmlRpc::XmlRpcValue::TypeString:
      return readRadarText(static_cast<const std::string&>(v), radars, error);
    case XmlRpc::XmlRpcValue::TypeArray:
      if (v.size() == 0)
      {
        error = "the list of radars is empty";
        return false;
      }
      for (int i = 0; i < v.size(); ++i)
      {
        // Tested before the cast, which throws on another type; a string item such as "0" is
        // refused here.
        if (v[i].getType() != XmlRpc::XmlRpcValue::TypeInt)
        {
          error = "item " + std::to_string(i) + " of the list of radars is not an integer";
          return false;
        }
        if (!addRadar(static_cast<int>(v[i]), std::to_string(static_cast<int>(v[i])), radars, error))
          return false;
      }
      return true;
    default:
      error = "radars must be an integer, a list of integers, a string such as \"0,1,2\" or \"all\"";
      return false;
  }
}
}  // namespace radar_summary
