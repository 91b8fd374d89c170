// The SVG writer of the report pages.
#include "radar_report/svg_writer.h"

#include <charconv>
#include <cstring>

#include "radar_report/number_text.h"

namespace radar_report
{
// Builds SVG markup by appending to a string. start() leaves its tag unfinished, and open(),
// element() and text() each end it in their own way. Names go out as given, while text values and
// content pass through this escaping, which copies all but four characters unchanged.
void appendHtmlEscaped(std::string& out, const char* text, size_t size)
{
  for (const char* end = text + size; text != end; ++text)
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

void SvgValue::appendTo(std::string& out) const
{
  switch (kind_)
  {
    case kText:
      // Needs a terminated, non-null text_; strlen stops at the first zero byte.
      appendHtmlEscaped(out, text_, std::strlen(text_));
      return;
    case kInteger:
    {
      // The longest 64-bit value takes 20 characters with its sign; to_chars adds no terminator,
      // so its end pointer bounds the append.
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

// Needs an element still open, as back() on an empty stack is undefined. After open("svg") and
// open("g"), the first call writes </g>, the second </svg>.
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
  appendHtmlEscaped(out_, text.data(), text.size());
  out_ += "</";
  out_ += name;
  out_ += '>';
}
}  // namespace radar_report
