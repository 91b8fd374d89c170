// The radar-number and radar-list reader (radar_names/radar_list.h) and the
// reading of a topic or status name back into its radar (topics.h).
#include "radar_names/radar_list.h"
#include "radar_names/topics.h"

#include <algorithm>

namespace radar_names
{
namespace
{
// Turns text and ROS parameter values into radar numbers, and topic or status names back into
// them. Digit strings go through isDigits and then digitsValue, so leading zeros and overlong
// numbers mean the same in a list and in a name. parseRadarList reads the comma-separated form and
// reports a problem code with the refused item; parseRadars accepts an integer, an array or a
// string and puts the refusal into words. Both hand back an empty list when they refuse.
const char kBlanks[] = " \t";
// More significant digits than this is no number a radar could have.
const size_t kMaxDigits = 9;

// The value of a string of decimal digits, or -1 for one too long to hold.
long digitsValue(const std::string& digits)
{
  // With nothing but zeros the search gives npos, which min turns into the length, so substr
  // yields "" instead of throwing.
  const std::string significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  // Nine digits, at most 999999999, fit even a 32-bit long, so stol cannot overflow.
  if (significant.size() > kMaxDigits)
    return -1;
  return significant.empty() ? 0 : std::stol(significant);
}

bool isDigits(const std::string& text)
{
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Appends the radar and returns "", or returns the reason and leaves the list as it was.
std::string addRadar(int radar, std::vector<int>& radars)
{
  if (!isRadarNumber(radar))
    return "radar " + std::to_string(radar) + " is not a radar number: each must be 0 to " + std::to_string(kMaxRadar);
  if (std::find(radars.begin(), radars.end(), radar) != radars.end())
    return "radar " + std::to_string(radar) + " is given twice";
  radars.push_back(radar);
  return "";
}
}  // namespace

bool isRadarIndex(const std::string& text)
{
  if (!isDigits(text))
    return false;
  const long value = digitsValue(text);
  return isRadarNumber(value);
}

RadarListResult parseRadarList(const std::string& text, std::vector<int>& radars)
{
  radars.clear();
  RadarListResult result;
  if (text.empty())
  {
    result.problem = RadarListProblem::kNoRadar;
    return result;
  }
  size_t start = 0;
  for (;;)
  {
    const size_t comma = text.find(',', start);
    // Reset for each item, so a word after a good number is not reported with that number:
    // "0,front" ends with -1.
    result.radar = -1;
    // The item keeps its blanks for the caller's message. After a trailing comma start equals the
    // text's length, which substr allows, giving the empty item that is then refused.
    result.item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t first = result.item.find_first_not_of(kBlanks);
    const std::string digits =
        first == std::string::npos ? "" : result.item.substr(first, result.item.find_last_not_of(kBlanks) - first + 1);
    if (digits.empty())
      result.problem = RadarListProblem::kEmptyItem;
    else if (!isDigits(digits))
      result.problem = RadarListProblem::kNotANumber;
    else
    {
      // Kept as a long until the range is checked; the narrowing to int below sees only 0 to
      // kMaxRadar.
      result.radar = digitsValue(digits);
      if (result.radar < 0)
        result.problem = RadarListProblem::kNotANumber;
      else if (result.radar > kMaxRadar)
        result.problem = RadarListProblem::kOutOfRange;
      else if (std::find(radars.begin(), radars.end(), result.radar) != radars.end())
        result.problem = RadarListProblem::kTwice;
    }
    if (!result.ok())
    {
      // Drops the radars accepted before the bad item, while the result still carries that item
      // and its number.
      radars.clear();
      return result;
    }
    radars.push_back(static_cast<int>(result.radar));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  result.item.clear();
  result.radar = -1;
  return result;
}

std::string radarNumberOfTopic(const std::string& name, const std::string& prefix, NameForm form)
{
  std::string tail = name;
  if (form == NameForm::kResolved)
  {
    const size_t colon = tail.rfind(": ");
    if (colon != std::string::npos)
      tail = tail.substr(colon + 2);
    const size_t slash = tail.rfind('/');
    if (slash != std::string::npos)
      tail = tail.substr(slash + 1);
  }
  else if (!tail.empty() && tail[0] == '/')
    tail = tail.substr(1);
  // The prefix must open what is left: "xRadar_point_1" fails, and so does "//Radar_point_3" as
  // kTopic, which strips one slash only.
  if (tail.compare(0, prefix.size(), prefix) != 0)
    return "";
  const std::string number = tail.substr(prefix.size());
  return isRadarIndex(number) ? number : "";
}

int radarOfTopic(const std::string& name, const std::string& prefix, NameForm form)
{
  const std::string number = radarNumberOfTopic(name, prefix, form);
  return number.empty() ? -1 : static_cast<int>(digitsValue(number));
}

bool parseRadars(const XmlRpc::XmlRpcValue& value, std::vector<int>& radars, std::string& error)
{
  // The error must come in empty, since the array loop and the return value both read it.
  radars.clear();
  XmlRpc::XmlRpcValue v = value;  // the accessors are not const
  switch (v.getType())
  {
    case XmlRpc::XmlRpcValue::TypeInt:
      error = addRadar(static_cast<int>(v), radars);
      break;
    case XmlRpc::XmlRpcValue::TypeArray:
      for (int i = 0; i < v.size() && error.empty(); ++i)
      {
        if (v[i].getType() != XmlRpc::XmlRpcValue::TypeInt)
          error = "radars: every element of the list must be an integer 0 to " + std::to_string(kMaxRadar);
        else
          error = addRadar(static_cast<int>(v[i]), radars);
      }
      // An empty array passes the loop without an error, so it needs its own refusal.
      if (error.empty() && radars.empty())
        error = "radars names no radar";
      break;
    case XmlRpc::XmlRpcValue::TypeString:
    {
      const std::string text = static_cast<std::string>(v);
      // Matches in lower case only; "All" goes on to the list reader and is refused as no number.
      if (text == "all")
      {
        for (int radar = 0; radar <= kMaxRadar; ++radar)
          radars.push_back(radar);
        break;
      }
      const RadarListResult r = parseRadarList(text, radars);
      switch (r.problem)
      {
        case RadarListProblem::kNone:
          break;
        case RadarListProblem::kNoRadar:
          error = "radars names no radar";
          break;
        case RadarListProblem::kEmptyItem:
        case RadarListProblem::kNotANumber:
          error = "radars \"" + text + "\": \"" + r.item + "\" is not a radar number 0 to " + std::to_string(kMaxRadar);
          break;
        case RadarListProblem::kOutOfRange:
          error = "radar " + std::to_string(r.radar) + " is not a radar number: each must be 0 to " +
                  std::to_string(kMaxRadar);
          break;
        case RadarListProblem::kTwice:
          error = "radar " + std::to_string(r.radar) + " is given twice";
          break;
      }
      break;
    }
    default:
      error = "radars must be an integer, a list of integers or a comma-separated string such as \"0,1,2\"";
  }
  // A list such as [1, 7] has already stored 1 when 7 is refused.
  if (!error.empty())
    radars.clear();
  return error.empty();
}
}  // namespace radar_names
