// The SVG writer of the report pages.
#include "radar_report/svg_writer.h"

#include <charconv>

#include "radar_report/number_text.h"

namespace radar_report
{
namespace
{
// `text` with &, <, > and " as HTML entities (htmlEscape without a string
// of its own).
void appendEscaped(std::string& out, const char* text)
{
  for (; *text; ++text)
    switch (*text)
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
      default:
        out += *text;
    }
}
}  // namespace

void SvgValue::appendTo(std::string& out) const
{
  switch (kind_)
  {
    case kText:
      appendEscaped(out, text_);
      return;
    case kInteger:
    {
      char text[24];
      out.append(text, std::to_chars(text, text + sizeof text, static_cast<long long>(number_)).ptr);
      return;
    }
    case kCoordinate:
      appendNumber(out, number_, kTenths);
      return;
    case kFixed:
      appendNumber(out, number_, decimals(decimals_));
      return;
  }
}

void SvgWriter::start(const char* name, SvgAttributes attributes)
{
  out_ += '<';
  out_ += name;
  for (const std::pair<const char*, SvgValue>& a : attributes)
  {
    out_ += ' ';
    out_ += a.first;
    out_ += "=\"";
    a.second.appendTo(out_);
    out_ += '"';
  }
}

void SvgWriter::open(const char* name, SvgAttributes attributes)
{
  start(name, attributes);
  out_ += '>';
  open_.push_back(name);
}

void SvgWriter::close()
{
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
}

void SvgWriter::element(const char* name, SvgAttributes attributes)
{
  start(name, attributes);
  out_ += "/>";
}

void SvgWriter::text(const char* name, SvgAttributes attributes, const std::string& text)
{
  start(name, attributes);
  out_ += '>';
  appendEscaped(out_, text.c_str());
  out_ += "</";
  out_ += name;
  out_ += '>';
}
}  // namespace radar_report
