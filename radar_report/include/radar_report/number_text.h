// How the report writes numbers and stamps, everywhere: each table column
// and drawing says its precision, one formatter writes it.
#ifndef RADAR_REPORT_NUMBER_TEXT_H
#define RADAR_REPORT_NUMBER_TEXT_H

#include <string>

#include <ros/time.h>

namespace radar_report
{
// The precision of a number's text.
struct Precision
{
  enum Kind
  {
    kSignificant,  // `digits` significant digits, as printf's "%.<digits>g" (an output stream's default: 6)
    kDecimals,     // `digits` decimals, as printf's "%.<digits>f"
    kTenths,       // one decimal, none for a whole number; not finite: 0 (drawing coordinates)
  };
  Kind kind;
  int digits;
};
constexpr Precision significant(int digits) { return Precision{Precision::kSignificant, digits}; }
constexpr Precision decimals(int digits) { return Precision{Precision::kDecimals, digits}; }
constexpr Precision kTenths{Precision::kTenths, 1};

// Appends `v` in the precision `p`.
void appendNumber(std::string& out, double v, Precision p = significant(6));
std::string numberText(double v, Precision p);

// Appends a stamp: the seconds, ".", the first `decimals` digits of the
// nanoseconds (cut, not rounded).
void appendStamp(std::string& out, const ros::Time& t, int decimals = 9);
std::string stampText(const ros::Time& t, int decimals = 9);
}  // namespace radar_report

#endif  // RADAR_REPORT_NUMBER_TEXT_H
