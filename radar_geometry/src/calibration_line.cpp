// Reading and writing one calibration line.
#include "radar_geometry/calibration_line.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include <radar_names/radar_number.h>

#include "radar_geometry/geodesy.h"

namespace radar_geometry
{
namespace
{
// Turns one calibration line into a verdict with six numbers, and turns numbers back into text.
// Parsing runs a fixed order of checks (blank or comment, "#", key, radar number, "=", values),
// and the first that fails decides the problem reported. A line that passes also gets the offsets
// of its number fields, and namePassedOver may then add a note without changing that it loads.
// Rewriting splices new numbers in at those offsets, so it needs the same line that was parsed.
const size_t kKeyLength = sizeof(kCalibrationKey) - 1;
const char kBlanks[] = " \t\r\n\v\f";

// The radar number right after the key, as strtol reads it, clamped to the
// range of int so that an overlong number cannot overflow.
int radarNumber(const char* text)
{
  const long n = std::strtol(text, nullptr, 10);
  // Without the clamp, where long has 64 bits, 4294967297 would be cut to 1 and pass as a valid
  // radar.
  if (n > INT_MAX)
    return INT_MAX;
  if (n < INT_MIN)
    return INT_MIN;
  return static_cast<int>(n);
}

// The first occurrence of the key in any case, or null.
const char* keyInAnyCase(const char* line)
{
  for (const char* at = line; *at != '\0'; ++at)
    if (strncasecmp(at, kCalibrationKey, kKeyLength) == 0)
      return at;
  return nullptr;
}

// The key at `key` with the digits behind it, as written.
std::string keyAsWritten(const char* key)
{
  // Digits alone are taken, so a signed number such as "Radar4D_-1" is shown as "Radar4D_".
  size_t n = kKeyLength;
  while (key[n] >= '0' && key[n] <= '9')
    ++n;
  return std::string(key, n);
}

std::string trimmed(const std::string& text)
{
  const size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string::npos)
    return "";
  return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

// A number as a whole, as strtod reads it: no text before or behind it.
bool isNumber(const std::string& item)
{
  // strtod converts nothing from an empty text and leaves `end` at its start, which is also its
  // end, so the test below would accept it.
  if (item.empty())
    return false;
  char* end = nullptr;
  std::strtod(item.c_str(), &end);
  return end == item.c_str() + item.size();
}

// Decimal digits with an optional sign.
bool isWholeNumber(const std::string& item)
{
  // The search gives 1 for exactly one leading sign: "-12" is checked from its second character,
  // while "--1" is checked from its first and fails.
  const size_t digits = item.find_first_not_of("+-") == 1 ? 1 : 0;
  return item.size() > digits && item.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Text for a message: printable characters as they are, others as "?", at
// most 40 of them.
std::string quoted(const std::string& text)
{
  std::string shown;
  // isprint is undefined for negative values, which a plain char above 127 may have.
  for (char c : text.substr(0, 40))
    shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  return "\"" + shown + (text.size() > 40 ? "...\"" : "\"");
}

// What a loaded line holds behind its sixth value: `values_text` runs from
// behind the "=" to the end of the line, `rest` from the end of the sixth
// number.
void namePassedOver(CalibrationLine& line, const std::string& key, const std::string& values_text,
                    const std::string& rest)
{
  // Blanks or a line end behind the sixth number are no problem: `problem` stays kNone and `what`
  // empty.
  if (trimmed(rest).empty())
    return;
  std::vector<std::string> items;
  std::istringstream split(trimmed(values_text));
  for (std::string item; std::getline(split, item, ',');)
    items.push_back(trimmed(item));
  // getline yields no item behind a final comma. Without this empty item, "1,2,3,4,5,6," would
  // count as six whole numbers and be reported as decimal commas; with it, the line has trailing
  // text.
  if (values_text.find_last_not_of(kBlanks) != std::string::npos &&
      values_text[values_text.find_last_not_of(kBlanks)] == ',')
    items.push_back("");  // a comma at the end
  const bool numbers = std::all_of(items.begin(), items.end(), isNumber);
  std::ostringstream what;
  // "1,2,0,4,0,5,90,0,0" has nine items, all whole, so decimal commas are suspected; a single item
  // such as "1.5" among them makes it kTooManyValues instead.
  if (numbers && std::all_of(items.begin(), items.end(), isWholeNumber))
  {
    line.problem = CalibrationProblem::kDecimalComma;
    what << key << " holds " << items.size()
         << " numbers between commas, none with a decimal point, where six values are expected: decimal commas? "
         << "Write 3.4, not 3,4 (read as ";
    for (size_t i = 0; i < 6; ++i)
      what << (i ? ", " : "") << line.values[i];
    what << ")";
  }
  else if (numbers)
  {
    line.problem = CalibrationProblem::kTooManyValues;
    what << key << " holds " << items.size() << " values where six are expected; the first six are read";
  }
  else
  {
    line.problem = CalibrationProblem::kTrailingText;
    what << key << " has text behind its sixth value, which the reader passes over: " << quoted(trimmed(rest));
  }
  line.what = what.str();
}
}  // namespace

bool CalibrationLine::abnormal() const
{
  return problem == CalibrationProblem::kRadarRange || problem == CalibrationProblem::kNoEquals ||
         problem == CalibrationProblem::kTooFewValues || problem == CalibrationProblem::kNotFinite;
}

Mounting CalibrationLine::mounting() const
{
  // A line that is not kLoaded has six zeros here and gives the identity mounting, so check `kind`
  // first.
  return Mounting(values[0], values[1], values[2], values[3] * kDegToRadFloat, values[4] * kDegToRadFloat,
                  values[5] * kDegToRadFloat);
}

CalibrationLine parseCalibrationLine(const std::string& text)
{
  CalibrationLine line;
  const char* s = text.c_str();
  const char* first = s + std::strspn(s, kBlanks);
  if (*first == '\0' || *first == '#')
    return line;
  line.kind = CalibrationLine::kSkipped;
  const char* key = std::strstr(s, kCalibrationKey);
  // The exact key wins even when one in another case stands before it.
  const char* any_key = key != nullptr ? key : keyInAnyCase(s);
  const std::string written = any_key != nullptr ? keyAsWritten(any_key) : "";
  line.radar = any_key != nullptr ? radarNumber(any_key + kKeyLength) : -1;
  const std::string who = any_key != nullptr ? written + " " : "";
  // Tested before the key, so a line with "#" and no usable key is still reported as kHash.
  if (std::strchr(s, '#') != nullptr)
  {
    line.problem = CalibrationProblem::kHash;
    line.what = who + "skipped: the line holds \"#\", which skips a line whole; put the note on a line of its own";
    return line;
  }
  if (key == nullptr)
  {
    line.problem = any_key != nullptr ? CalibrationProblem::kKeyCase : CalibrationProblem::kNoKey;
    line.what = any_key != nullptr ? written + " skipped: the key must be written " + kCalibrationKey + " (this case)"
                                   : std::string("skipped: no ") + kCalibrationKey + " key";
    return line;
  }
  const int number = line.radar;
  const char* equals = std::strchr(key, '=');
  float* v = line.values.data();
  int end[6] = {};
  // Each %n stores how far the scan has come, counted from behind the "=", and does not add to the
  // result. %f skips blanks before a number, but the comma must follow it directly: "1 ,2" reads
  // one value. Text that ends before the first number gives EOF, which is negative, hence the
  // max() in the message below.
  const int read = equals != nullptr
                       ? std::sscanf(equals + 1, "%f%n,%f%n,%f%n,%f%n,%f%n,%f%n", &v[0], &end[0], &v[1], &end[1], &v[2],
                                     &end[2], &v[3], &end[3], &v[4], &end[4], &v[5], &end[5])
                       : 0;
  // "nan", "inf" and values beyond the range of float read as non-finite
  // numbers, which would turn every target into NaN.
  const bool finite = read == 6 && std::all_of(v, v + 6, [](float x) { return std::isfinite(x); });
  const bool in_range = radar_names::isRadarNumber(number);
  if (!in_range || !finite)
  {
    // The scan may have filled some values already; a skipped line must not carry them.
    line.values = {};
    line.what = std::string(kCalibrationKey) + std::to_string(number) + " parameter format abnormal: ";
    if (!in_range)
    {
      line.problem = CalibrationProblem::kRadarRange;
      line.what += "the radar number is not 0 to " + std::to_string(radar_names::kMaxRadar);
    }
    else if (equals == nullptr)
    {
      line.problem = CalibrationProblem::kNoEquals;
      line.what += "no \"=\" behind the key";
    }
    else if (read < 6)
    {
      line.problem = CalibrationProblem::kTooFewValues;
      line.what += "only " + std::to_string(std::max(read, 0)) + " of the six values read";
    }
    else
    {
      line.problem = CalibrationProblem::kNotFinite;
      line.what += "a value is not a finite number";
    }
    return line;
  }
  line.kind = CalibrationLine::kLoaded;
  const size_t values_at = static_cast<size_t>(equals + 1 - s);
  for (int i = 0; i < 6; ++i)
  {
    // The + 1 steps over the comma. In "Radar4D_1 = 1.2,-0.4,..." the values start at 11, so the
    // first field is 11 to 15 and the second 16 to 20.
    line.field_begin[i] = i == 0 ? values_at : line.field_end[i - 1] + 1;
    line.field_end[i] = values_at + static_cast<size_t>(end[i]);
  }
  const std::string c_line(s);
  namePassedOver(line, written, c_line.substr(values_at), c_line.substr(line.field_end[5]));
  return line;
}

std::string calibrationValueText(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string calibrationLineText(int radar, const std::array<double, 6>& values)
{
  // Neither the radar number nor the values are checked: a NaN is written as text that parses back
  // as kNotFinite.
  std::string line = kCalibrationKey + std::to_string(radar) + " =";
  for (size_t i = 0; i < values.size(); ++i)
    line += (i == 0 ? " " : ",") + calibrationValueText(values[i]);
  return line;
}

std::string rewriteCalibrationLine(const std::string& line, const CalibrationLine& parsed,
                                   const std::array<double, 6>& values)
{
  std::string out = line.substr(0, parsed.field_begin[0]);
  for (size_t i = 0; i < values.size(); ++i)
  {
    const std::string field = line.substr(parsed.field_begin[i], parsed.field_end[i] - parsed.field_begin[i]);
    // The comma lies between two fields and belongs to neither, so it is put back here.
    if (i > 0)
      out += ",";
    // The field's leading blanks are copied in front of the new number; a non-finite value leaves
    // the old text as it was.
    if (std::isfinite(values[i]))
      out += field.substr(0, field.find_first_not_of(" \t")) + calibrationValueText(values[i]);
    else
      out += field;
  }
  // Text behind the sixth number, including a line end, is carried over.
  return out + line.substr(parsed.field_end[5]);
}
}  // namespace radar_geometry
