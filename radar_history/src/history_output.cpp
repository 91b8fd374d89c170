// The CSV tables drive_history prints, and the escapes of its page.
#include "radar_history/history_output.h"

#include <cstdio>

namespace radar_history
{
// Prints trend rows, regressions and drive entries as CSV, each writer putting out its header and
// then one line per item. The fields are streamed in the order the header names them, so a column
// has to change in both places. Numbers go through withDecimals, and an absent one leaves its
// field empty. The two escapes at the end serve the HTML page: one for text and attribute values,
// the other for the path in a link.
const char kTrendCsvHeader[] =
    "drive_start,vehicle,bag,radar,passes,frames,in_view,pass_ratio_in_view,yaw_difference_deg,"
    "pitch_difference_deg,x_difference_m,y_difference_m";
const char kRegressionsCsvHeader[] = "vehicle,radar,figure,from,to,change,from_drive,to_drive,from_bag,to_bag";
const char kListCsvHeader[] = "drive_start,vehicle,bag,what_if,radars,content_hash,setup_hash,report_folder";

namespace
{
std::string fixed(const std::optional<double>& v, int decimals) { return v ? withDecimals(*v, decimals) : ""; }

std::string csvField(const std::string& text)
{
  // Only a comma, a quote or a line break calls for quoting. Inside, each quote is doubled: a,"b"
  // becomes "a,""b""".
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string out = "\"";
  for (char c : text)
    out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}
}  // namespace

std::string withDecimals(double v, int decimals)
{
  char text[64];
  // snprintf writes at most the buffer's size, ending zero included.
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

void writeTrendCsv(std::ostream& out, const std::vector<TrendRow>& rows)
{
  out << kTrendCsvHeader << "\n";
  for (const TrendRow& r : rows)
    out << isoTimeOf(r.drive_start_s) << "," << csvField(r.vehicle) << "," << csvField(r.bag) << "," << r.radar << ","
        << r.passes << "," << r.frames << "," << r.in_view << "," << fixed(r.pass_ratio_in_view, 4) << ","
        << fixed(r.yaw_difference_deg, 3) << "," << fixed(r.pitch_difference_deg, 3) << ","
        << fixed(r.x_difference_m, 4) << "," << fixed(r.y_difference_m, 4) << "\n";
}

void writeRegressionsCsv(std::ostream& out, const std::vector<Regression>& regressions)
{
  out << kRegressionsCsvHeader << "\n";
  for (const Regression& g : regressions)
  {
    // The ratio gets four decimals as in the trend table, the angle three.
    const int decimals = g.figure == "pass_ratio_in_view" ? 4 : 3;
    out << csvField(g.vehicle) << "," << g.radar << "," << g.figure << "," << fixed(g.from, decimals) << ","
        << fixed(g.to, decimals) << "," << fixed(g.change, decimals) << "," << isoTimeOf(g.from_drive_s) << ","
        << isoTimeOf(g.to_drive_s) << "," << csvField(g.from_bag) << "," << csvField(g.to_bag) << "\n";
  }
}

void writeListCsv(std::ostream& out, const std::vector<DriveEntry>& drives)
{
  out << kListCsvHeader << "\n";
  for (const DriveEntry& d : drives)
  {
    // The names share one field, joined by spaces, so the number of columns does not depend on the
    // number of radars.
    std::string radars;
    for (const std::string& r : d.radars)
      radars += (radars.empty() ? "" : " ") + r;
    out << isoTimeOf(d.drive_start_s) << "," << csvField(d.vehicle) << "," << csvField(d.bag) << ","
        << (d.what_if ? 1 : 0) << "," << radars << "," << d.content_hash << "," << d.setup_hash << ","
        << csvField(d.report_folder) << "\n";
  }
}

// Each character of the input is looked at once, so the "&" of an entity just added is not escaped
// again. Both kinds of quote are replaced, which lets the result stand inside a quoted attribute.
std::string htmlEscape(const std::string& text)
{
  std::string out;
  for (char ch : text)
    switch (ch)
    {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += ch;
    }
  return out;
}

std::string urlEncodePath(const std::string& path)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, since a byte above 127 in a signed char would give a negative index into the digits.
  // Slashes stay as they are, to keep the path's parts apart.
  for (unsigned char ch : path)
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' ||
        ch == '_' || ch == '~' || ch == '/')
      out += static_cast<char>(ch);
    else
    {
      // The high four bits come first: a space, 0x20, becomes %20, and a UTF-8 letter of two bytes
      // becomes two such groups.
      out += '%';
      out += digits[ch >> 4];
      out += digits[ch & 15];
    }
  return out;
}
}  // namespace radar_history
