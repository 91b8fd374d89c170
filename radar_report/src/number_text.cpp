// The report's one number and stamp formatter.
#include "radar_report/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace radar_report
{
namespace
{
// A drawing coordinate: printf's float formatting would cost more than the
// drawing's geometry.
void appendTenths(std::string& out, double v)
{
  if (!std::isfinite(v))
    v = 0;
  long long tenths = std::llround(v * 10);
  char text[32];
  char* end = text;
  if (tenths < 0)
  {
    *end++ = '-';
    tenths = -tenths;
  }
  end = std::to_chars(end, text + sizeof text, tenths / 10).ptr;
  if (tenths % 10)
  {
    *end++ = '.';
    *end++ = static_cast<char>('0' + tenths % 10);
  }
  out.append(text, end);
}
}  // namespace

void appendNumber(std::string& out, double v, Precision p)
{
  char text[64];
  switch (p.kind)
  {
    case Precision::kSignificant:
      // to_chars writes what printf's %g does, at a fraction of its cost.
      if (std::isfinite(v))
        out.append(text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, p.digits).ptr);
      else
        out.append(text, static_cast<size_t>(std::snprintf(text, sizeof text, "%.*g", p.digits, v)));
      return;
    case Precision::kDecimals:
      out.append(text, static_cast<size_t>(std::snprintf(text, sizeof text, "%.*f", p.digits, v)));
      return;
    case Precision::kTenths:
      appendTenths(out, v);
      return;
  }
}

std::string numberText(double v, Precision p)
{
  std::string text;
  appendNumber(text, v, p);
  return text;
}

void appendStamp(std::string& out, const ros::Time& t, int decimals)
{
  char text[16];
  out.append(text, std::to_chars(text, text + sizeof text, t.sec).ptr);
  char* end = std::to_chars(text, text + sizeof text, t.nsec).ptr;
  const size_t digits = static_cast<size_t>(end - text);
  out += '.';
  // Nine digits with leading zeros, the first `decimals` of them.
  const size_t zeros = 9 - std::min<size_t>(9, digits);
  const size_t want = static_cast<size_t>(decimals);
  out.append(std::min(zeros, want), '0');
  if (want > zeros)
    out.append(text, std::min(digits, want - zeros));
}

std::string stampText(const ros::Time& t, int decimals)
{
  std::string text;
  appendStamp(text, t, decimals);
  return text;
}
}  // namespace radar_report
