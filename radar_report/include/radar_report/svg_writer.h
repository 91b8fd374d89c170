// A small SVG writer for the report pages: elements with attributes written
// in order into one text, attribute values and text escaped, numbers in the
// precision each attribute asks for. No DOM is kept: a chart of thousands of
// points costs what its text does.
#ifndef RADAR_REPORT_SVG_WRITER_H
#define RADAR_REPORT_SVG_WRITER_H

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace radar_report
{
// Appends the `size` characters of `text` to `out` with &, <, > and " written
// as HTML entities: the one escaping of the pages' text and attribute values.
void appendHtmlEscaped(std::string& out, const char* text, size_t size);

// An attribute's value: text, a whole number, or a number with a given
// precision.
class SvgValue
{
public:
  SvgValue(const char* text) : kind_(kText), text_(text) {}
  SvgValue(const std::string& text) : kind_(kText), text_(text.c_str()) {}
  SvgValue(int number) : kind_(kInteger), number_(number) {}
  // A drawing coordinate: one decimal, none for a whole number.
  static SvgValue coordinate(double v) { return SvgValue(kCoordinate, v); }
  // `decimals` decimals, as printf's "%.*f" writes them.
  static SvgValue fixed(double v, int decimals) { return SvgValue(kFixed, v, decimals); }

  void appendTo(std::string& out) const;

private:
  enum Kind
  {
    kText,
    kInteger,
    kCoordinate,
    kFixed,
  };
  SvgValue(Kind kind, double v, int decimals = 0) : kind_(kind), number_(v), decimals_(decimals) {}
  Kind kind_;
  const char* text_ = nullptr;
  double number_ = 0;
  int decimals_ = 0;
};

using SvgAttributes = std::initializer_list<std::pair<const char*, SvgValue>>;

class SvgWriter
{
public:
  // <name attributes...>, closed by close().
  void open(const char* name, SvgAttributes attributes);
  // </name> of the element opened last and not yet closed.
  void close();
  // <name attributes.../>
  void element(const char* name, SvgAttributes attributes);
  // <name attributes...>text</name>, the text escaped.
  void text(const char* name, SvgAttributes attributes, const std::string& text);
  // Text written as it is: a drawing another writer made.
  void raw(const std::string& text) { out_ += text; }

  const std::string& str() const { return out_; }

private:
  void start(const char* name, SvgAttributes attributes);
  std::string out_;
  std::vector<const char*> open_;
};
}  // namespace radar_report

#endif  // RADAR_REPORT_SVG_WRITER_H
