// The calibration line grammar: a table of lines with what each loads or why
// it loads nothing, and the writer against the reader.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_geometry/calibration_line.h"

namespace
{
using radar_geometry::CalibrationLine;
using radar_geometry::CalibrationProblem;
using radar_geometry::parseCalibrationLine;

// Feeds written lines to parseCalibrationLine and compares everything it reports: kind, radar
// number, problem, six values and message. Further tests follow the parsed result onwards: into a
// Mounting with angles in radians, into the character positions of each value, and through
// rewriteCalibrationLine, which needs those positions to replace values in place. Written lines
// are parsed again, so reader and writer are held to the same grammar. The tests share only
// constants and can run in any order.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One line and all that the parser must report for it. Kind and problem are separate: a line can
// be loaded and still name a problem, as the one with seven values does.
struct Case
{
  const char* name;
  std::string line;
  CalibrationLine::Kind kind;
  int radar;
  CalibrationProblem problem;
  std::array<float, 6> values;  // as read, for a loaded line
  std::string what;             // the whole message; empty: only checked to be non-empty when a problem is named
};

// Expected for ignored and skipped lines. The line with five values shows the rule: five were
// read, yet none of them may appear in the result.
const std::array<float, 6> kNone{};
const std::array<float, 6> k123456{1, 2, 3, 4, 5, 6};
}  // namespace

TEST(CalibrationLine, WhatEachLineLoads)
{
  using K = CalibrationLine;
  using P = CalibrationProblem;
  // The part between the key and the reason that the messages of abnormal lines have in common.
  const std::string abnormal = " parameter format abnormal: ";
  // Some rows pin edges of number reading. No digits after the key gives radar 0, and 99999999999
  // is held at 2147483647, the largest 32-bit int, and then refused by range. 3.5e38 is a fine
  // double but lies above the largest float, about 3.4e38, so it counts as not finite. With seven
  // values, one decimal point decides the problem: 1,2,3,4,5,6,7 suggests decimal commas,
  // 1.5,2,3,4,5,6,7 is just too many. The NUL row gives its length, 27, because a plain literal
  // would end at the NUL.
  const std::vector<Case> cases = {
      {"blank", " \t\r\n", K::kIgnored, -1, P::kNone, kNone, ""},
      {"comment line", "  # Radar4D_1 = 1,2,3,4,5,6\n", K::kIgnored, -1, P::kNone, kNone, ""},
      {"a data line", "Radar4D_1 = 1.2,-0.4,0.5,90,0,0\n", K::kLoaded, 1, P::kNone, {1.2f, -0.4f, 0.5f, 90, 0, 0}, ""},
      {"no line end", "Radar4D_5 = 1,2,3,4,5,6", K::kLoaded, 5, P::kNone, k123456, ""},
      {"windows line end", "Radar4D_0 = 1,2,3,4,5,6\r\n", K::kLoaded, 0, P::kNone, k123456, ""},
      {"blanks after equals and commas", "Radar4D_4 =   1,  2,\t3, 4, 5, 6", K::kLoaded, 4, P::kNone, k123456, ""},
      {"blanks behind the sixth value", "Radar4D_4 = 1,2,3,4,5,6   \t", K::kLoaded, 4, P::kNone, k123456, ""},
      {"text before the key and up to the equals sign", "front: Radar4D_3 (left) = 1,2,3,4,5,6", K::kLoaded, 3,
       P::kNone, k123456, ""},
      {"no digits after the key", "Radar4D_x = 1,2,3,4,5,6", K::kLoaded, 0, P::kNone, k123456, ""},
      {"sign and blank before the number", "Radar4D_ +2 = 1,2,3,4,5,6", K::kLoaded, 2, P::kNone, k123456, ""},
      {"exponents", "Radar4D_1 = 1e1,-2.5E-1,0,4,5,6", K::kLoaded, 1, P::kNone, {10, -0.25f, 0, 4, 5, 6}, ""},
      {"trailing comment", "Radar4D_2 = 1,2,3,4,5,6 # new bracket", K::kSkipped, 2, P::kHash, kNone,
       "Radar4D_2 skipped: the line holds \"#\", which skips a line whole; put the note on a line of its own"},
      {"key in lower case", "radar4d_2 = 1,2,3,4,5,6", K::kSkipped, 2, P::kKeyCase, kNone,
       "radar4d_2 skipped: the key must be written Radar4D_ (this case)"},
      {"no key", "Radar3D_1 = 1,2,3,4,5,6", K::kSkipped, -1, P::kNoKey, kNone, "skipped: no Radar4D_ key"},
      {"radar 6", "Radar4D_6 = 1,2,3,4,5,6", K::kSkipped, 6, P::kRadarRange, kNone,
       "Radar4D_6" + abnormal + "the radar number is not 0 to 5"},
      {"radar -1", "Radar4D_-1 = 1,2,3,4,5,6", K::kSkipped, -1, P::kRadarRange, kNone,
       "Radar4D_-1" + abnormal + "the radar number is not 0 to 5"},
      {"overflowing number", "Radar4D_99999999999 = 1,2,3,4,5,6", K::kSkipped, 2147483647, P::kRadarRange, kNone, ""},
      {"no equals sign", "Radar4D_3 1,2,3,4,5,6", K::kSkipped, 3, P::kNoEquals, kNone,
       "Radar4D_3" + abnormal + "no \"=\" behind the key"},
      {"five values", "Radar4D_4 = 1,2,3,4,5", K::kSkipped, 4, P::kTooFewValues, kNone,
       "Radar4D_4" + abnormal + "only 5 of the six values read"},
      {"nothing behind the equals sign", "Radar4D_4 =", K::kSkipped, 4, P::kTooFewValues, kNone,
       "Radar4D_4" + abnormal + "only 0 of the six values read"},
      {"blank before a comma", "Radar4D_3 = 1 ,2,3,4,5,6", K::kSkipped, 3, P::kTooFewValues, kNone,
       "Radar4D_3" + abnormal + "only 1 of the six values read"},
      {"decimal commas with a semicolon between values", "Radar4D_0 = 3,4; -0,8; 0,5; 0; 0; 0", K::kSkipped, 0,
       P::kTooFewValues, kNone, ""},
      {"trailing text inside the values", "Radar4D_1 = 1,2,0.0xyz,4,5,6", K::kSkipped, 1, P::kTooFewValues, kNone, ""},
      {"nan", "Radar4D_1 = nan,2,3,4,5,6", K::kSkipped, 1, P::kNotFinite, kNone,
       "Radar4D_1" + abnormal + "a value is not a finite number"},
      {"-infinity", "Radar4D_4 = 1,2,3,-infinity,5,6", K::kSkipped, 4, P::kNotFinite, kNone, ""},
      {"beyond float", "Radar4D_0 = 1,2,3,4,3.5e38,6", K::kSkipped, 0, P::kNotFinite, kNone, ""},
      {"decimal commas",
       "Radar4D_0 = 3,4,-0,8,0,5,0,0,0,0,0,0",
       K::kLoaded,
       0,
       P::kDecimalComma,
       {3, 4, -0.0f, 8, 0, 5},
       "Radar4D_0 holds 12 numbers between commas, none with a decimal point, where six values are expected: "
       "decimal commas? Write 3.4, not 3,4 (read as 3, 4, -0, 8, 0, 5)"},
      {"seven whole numbers", "Radar4D_4 = 1,2,3,4,5,6,7", K::kLoaded, 4, P::kDecimalComma, k123456, ""},
      {"seven values",
       "Radar4D_4 = 1.5,2,3,4,5,6,7",
       K::kLoaded,
       4,
       P::kTooManyValues,
       {1.5f, 2, 3, 4, 5, 6},
       "Radar4D_4 holds 7 values where six are expected; the first six are read"},
      {"trailing text",
       "Radar4D_1 = 1,2,3,4,5,0.0xyz\n",
       K::kLoaded,
       1,
       P::kTrailingText,
       {1, 2, 3, 4, 5, 0},
       "Radar4D_1 has text behind its sixth value, which the reader passes over: \"xyz\""},
      {"a comma at the end", "Radar4D_1 = 1,2,3,4,5,6,", K::kLoaded, 1, P::kTrailingText, k123456,
       "Radar4D_1 has text behind its sixth value, which the reader passes over: \",\""},
      {"a unit behind the values", "Radar4D_1 = 1,2,3,4,5,6 deg", K::kLoaded, 1, P::kTrailingText, k123456, ""},
      {"a control character shown as ?", "Radar4D_1 = 1,2,3,4,5,6 \x1b[31m", K::kLoaded, 1, P::kTrailingText, k123456,
       "Radar4D_1 has text behind its sixth value, which the reader passes over: \"?[31m\""},
      {"text behind a NUL is not read", std::string("Radar4D_1 = 1,2,3,4,5,6\0xyz", 27), K::kLoaded, 1, P::kNone,
       k123456, ""},
  };
  for (const Case& c : cases)
  {
    // Adds the row's name to a failure, which would otherwise show only the shared line in this
    // loop.
    SCOPED_TRACE(c.name);
    const CalibrationLine got = parseCalibrationLine(c.line);
    EXPECT_EQ(c.kind, got.kind);
    EXPECT_EQ(c.radar, got.radar);
    EXPECT_EQ(static_cast<int>(c.problem), static_cast<int>(got.problem));
    // Rows with an empty `what` leave the wording open; the check after this one still demands
    // that a message exists when there is a problem.
    if (!c.what.empty())
    {
      EXPECT_EQ(c.what, got.what);
    }
    // Holds in both directions: a problem without a message fails, and so does a message without a
    // problem.
    EXPECT_EQ(c.problem == CalibrationProblem::kNone, got.what.empty()) << got.what;
    // Exact float comparison, except that -0 equals 0 here. The sign in the decimal comma row is
    // pinned by its message, which spells out -0.
    EXPECT_EQ(c.values, got.values);
    // The gate prints the abnormal ones: a key in this case, and the line
    // refused for its number or its values.
    const bool abnormal =
        c.kind == K::kSkipped && c.problem != P::kHash && c.problem != P::kKeyCase && c.problem != P::kNoKey;
    // Leaves four problems that make a skipped line abnormal: kRadarRange, kNoEquals,
    // kTooFewValues and kNotFinite. A loaded line is not abnormal, even with a problem.
    EXPECT_EQ(abnormal, got.abnormal());
  }
}

TEST(CalibrationLine, AnglesBecomeRadiansInSinglePrecision)
{
  // The line holds degrees; only the last three values are converted, the positions pass through
  // as read.
  const radar_geometry::Mounting m = parseCalibrationLine("Radar4D_0 = 1.5,-2,0.25,90,-45,180").mounting();
  EXPECT_EQ(1.5f, m.pos_x);
  EXPECT_EQ(-2.0f, m.pos_y);
  EXPECT_EQ(0.25f, m.pos_z);
  // pi/180 rounded to single precision, times the single-precision degrees.
  EXPECT_EQ(90.0f * 0.017453292f, m.yaw);
  EXPECT_EQ(-45.0f * 0.017453292f, m.pitch);
  EXPECT_EQ(180.0f * 0.017453292f, m.roll);
  // The checks above repeat the factor as a literal, so this one ties it to pi independently.
  EXPECT_NEAR(M_PI / 2, m.yaw, 1e-6);
}

TEST(CalibrationLine, FieldsAreWhereTheValuesAreWritten)
{
  // Blanks, a sign, an exponent and a trailing unit, each of which could shift a position by a
  // character.
  const std::string line = "Radar4D_2 =  1.25, -2,3e0,4,  5.5,6 deg";
  const CalibrationLine parsed = parseCalibrationLine(line);
  // Stops here if the line was not loaded, since the positions below mean something only for a
  // loaded one.
  ASSERT_EQ(CalibrationLine::kLoaded, parsed.kind);
  const std::array<std::string, 6> fields = {"  1.25", " -2", "3e0", "4", "  5.5", "6"};
  // Begin is inclusive and end exclusive. Blanks in front belong to the field, while the comma and
  // the " deg" behind the last value do not.
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(fields[i], line.substr(parsed.field_begin[i], parsed.field_end[i] - parsed.field_begin[i])) << i;
}

// Rewriting must change only the values asked for and leave every other character of the line
// alone.
TEST(CalibrationLine, WriterAndReaderAgree)
{
  struct WriteCase
  {
    const char* name;
    std::string line;
    std::array<double, 6> values;  // NaN: keep as written
    std::string written;
  };
  // A NaN keeps the text and not just the number: in the second row z stays "0.5" and does not
  // become "0.5000". Written values get four decimals, so -0.123456 becomes -0.1235 and 179.99996
  // becomes 180.0000. The third row also keeps the two blanks before x, the tab before y and the
  // final carriage return.
  const std::vector<WriteCase> cases = {
      {"every value",
       "Radar4D_1 = 3.4,0.8,0.5,45.0,0.0,0.0",
       {3.65, 0.55, 0.5, 48.5, -2.5, 0},
       "Radar4D_1 = 3.6500,0.5500,0.5000,48.5000,-2.5000,0.0000"},
      {"only x, y, yaw and pitch",
       "Radar4D_1 = 3.4,0.8,0.5,45.0,0.0,0.0",
       {3.65, 0.55, kNaN, 48.5, -2.5, kNaN},
       "Radar4D_1 = 3.6500,0.5500,0.5,48.5000,-2.5000,0.0"},
      {"blanks in front kept, text around kept",
       "front: Radar4D_3 (left) =  1, \t2,3,4,5,6 deg\r",
       {-0.123456, kNaN, kNaN, 179.99996, kNaN, kNaN},
       "front: Radar4D_3 (left) =  -0.1235, \t2,3,180.0000,5,6 deg\r"},
      {"nothing to write",
       "Radar4D_0 = 1, 2, 3, 4, 5, 6",
       {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
       "Radar4D_0 = 1, 2, 3, 4, 5, 6"},
  };
  for (const WriteCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const CalibrationLine parsed = parseCalibrationLine(c.line);
    // The writer takes its positions from this parse, so an unloaded line ends the test here.
    ASSERT_EQ(CalibrationLine::kLoaded, parsed.kind);
    const std::string written = radar_geometry::rewriteCalibrationLine(c.line, parsed, c.values);
    EXPECT_EQ(c.written, written);
    // What is written reads back as the values, to the four decimals written.
    const CalibrationLine back = parseCalibrationLine(written);
    ASSERT_EQ(CalibrationLine::kLoaded, back.kind);
    EXPECT_EQ(parsed.radar, back.radar);
    // 5e-5 is half of the fourth decimal, the most that rounding can move a value: -0.123456
    // written as -0.1235 is off by 0.000044. Values kept as written are compared with the first
    // parse.
    for (size_t i = 0; i < 6; ++i)
      EXPECT_NEAR(std::isfinite(c.values[i]) ? c.values[i] : parsed.values[i], back.values[i], 5e-5) << i;
  }

  // A line made from nothing but a radar number and values. -139.03125 is exact in binary and lies
  // midway between two four-decimal numbers; the tie goes to the even digit, giving -139.0312.
  const std::string line = radar_geometry::calibrationLineText(4, {-0.9, -0.8, 0.5, -139.03125, 3, 0});
  EXPECT_EQ("Radar4D_4 = -0.9000,-0.8000,0.5000,-139.0312,3.0000,0.0000", line);
  const CalibrationLine back = parseCalibrationLine(line);
  EXPECT_EQ(CalibrationLine::kLoaded, back.kind);
  EXPECT_EQ(4, back.radar);
  // Six values with decimal points must not raise the decimal comma or trailing text problems.
  EXPECT_EQ(CalibrationProblem::kNone, back.problem);
  // Compared with the rounded -139.0312f, not the value passed in. The outer parentheses keep the
  // macro from splitting its arguments at the commas in the braces.
  EXPECT_EQ((std::array<float, 6>{-0.9f, -0.8f, 0.5f, -139.0312f, 3, 0}), back.values);
}
