// The calibration reader, on temporary files: what it prints, what it
// returns, and which entries it fills.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area_gate/radar_calib_config.h"

namespace
{
// An entry no line has touched: the reader must leave it exactly so.
const RadarCalibConfig kUntouched = {false, -7.0f, -7.0f, -7.0f, -7.0f, -7.0f, -7.0f};

// One expected entry, with the angles in degrees as the file gives them; expectFilled converts
// them.
struct Filled
{
  int radar;
  float pos_x, pos_y, pos_z;
  float yaw_deg, pitch_deg, roll_deg;
};

// One file text and everything the printing reader should make of it.
struct Case
{
  const char* name;
  std::string text;            // file contents
  std::string printed;         // exact standard output
  std::vector<Filled> filled;  // entries expected loaded; all others untouched
};

// A directory of its own for each test, removed with its contents when the object goes out of
// scope, also after a failed assertion.
class TempDir
{
public:
  TempDir()
  {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/area_gate_calib_XXXXXX";
    path = mkdtemp(templ);
  }
  // Also removes the file that a test has set to mode 0: deleting needs write permission on the
  // directory, not on the file.
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string write(const std::string& name, const std::string& text) const
  {
    const std::string file = path + "/" + name;
    // Binary mode keeps "\r\n" and a missing final line break as given. The temporary stream is
    // destroyed at the end of this statement, so the text is on disk before the path is returned.
    // An existing file of that name is replaced.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::string path;
};

// The value -7 appears in none of the file texts below, so an entry the reader has written to
// cannot pass for an untouched one.
RadarCalibConfigSet untouchedSet()
{
  RadarCalibConfigSet set;
  set.fill(kUntouched);
  return set;
}

// Ends the capture before returning, because gtest allows only one capture of standard output at a
// time and the callers' own failure messages should not land in it. Either pointer may be null;
// RefusedBeforeOpening relies on that.
int readCapturing(const char* path, RadarCalibConfigSet* set, std::string& printed)
{
  testing::internal::CaptureStdout();
  const int result = readRadarCalibrationConfig(path, set);
  printed = testing::internal::GetCapturedStdout();
  return result;
}

// Floats are compared exactly, not within a tolerance. Since -0 equals 0, the sign of a zero is
// not checked.
void expectEntry(const RadarCalibConfig& got, const RadarCalibConfig& want, const std::string& what)
{
  EXPECT_EQ(want.loaded, got.loaded) << what;
  EXPECT_EQ(want.pos_x, got.pos_x) << what;
  EXPECT_EQ(want.pos_y, got.pos_y) << what;
  EXPECT_EQ(want.pos_z, got.pos_z) << what;
  EXPECT_EQ(want.yaw, got.yaw) << what;
  EXPECT_EQ(want.pitch, got.pitch) << what;
  EXPECT_EQ(want.roll, got.roll) << what;
}

// That `set` holds the entries `filled` (degrees turned into radians with
// pi/180 rounded to single precision) and every other entry untouched.
void expectFilled(const RadarCalibConfigSet& set, const std::vector<Filled>& filled, const std::string& what)
{
  RadarCalibConfigSet want = untouchedSet();
  // The product is formed in single precision; done in double, it could differ in the last bit and
  // fail the exact comparison.
  for (const Filled& f : filled)
    want[f.radar] = {true,
                     f.pos_x,
                     f.pos_y,
                     f.pos_z,
                     f.yaw_deg * 0.017453292f,
                     f.pitch_deg * 0.017453292f,
                     f.roll_deg * 0.017453292f};
  // Walks the whole set and not just the expected radars, so a line stored under the wrong number
  // fails as well.
  for (size_t i = 0; i < set.size(); ++i)
    expectEntry(set[i], want[i], what + "entry " + std::to_string(i));
}
}  // namespace

// Pins down the line format. The key may stand behind other text, and a key without digits counts
// as radar 0. Blanks may follow an equals sign or comma but not precede a comma. A "#" anywhere
// drops the line without a message. A refused line prints one message, leaves its entry as it was
// and does not stop the lines after it.
TEST(CalibrationReader, FileContents)
{
  // The values take 32 characters and blanks fill the line up to 10000; with the line break that
  // makes 10001. A reader that cut long lines into pieces would have to cope with the blank rest.
  const std::string long_line = "Radar4D_2 = 1.5,2.5,3.5,10,20,30" + std::string(10000 - 32, ' ') + "\n";
  ASSERT_EQ(10001u, long_line.size());
  // On the numeric limits: a radar number beyond int is clamped, so 99999999999 is reported as
  // 2147483647. 1e400 overflows a double, while 3.5e38 fits a double but exceeds the largest
  // float, about 3.4028e38; both are refused. 1e-50 is too small for a float and loads as 0.
  const std::vector<Case> cases = {
      {"empty file", "", "", {}},
      {"comments only", "# radars\n#Radar4D_1 = 1,2,3,4,5,6\n", "", {}},
      {"no key", "Radar3D_1 = 1,2,3,4,5,6\nhello\n\n", "", {}},
      {"two radars",
       "Radar4D_0 = 0.0,0.0,0.5,0.0,0.0,0.0\nRadar4D_1 = 1.2,-0.4,0.5,90,0,0\n",
       "",
       {{0, 0.0f, 0.0f, 0.5f, 0, 0, 0}, {1, 1.2f, -0.4f, 0.5f, 90, 0, 0}}},
      {"radar 6", "Radar4D_6 = 1,2,3,4,5,6\n", "Radar4D_6 parameter format abnormal\n", {}},
      {"radar -1", "Radar4D_-1 = 1,2,3,4,5,6\n", "Radar4D_-1 parameter format abnormal\n", {}},
      {"three values", "Radar4D_3 = 1,2,3\n", "Radar4D_3 parameter format abnormal\n", {}},
      {"no equals sign", "Radar4D_3 1,2,3,4,5,6\n", "Radar4D_3 parameter format abnormal\n", {}},
      {"blank before a comma", "Radar4D_3 = 1 ,2,3,4,5,6\n", "Radar4D_3 parameter format abnormal\n", {}},
      {"blanks after equals and commas", "Radar4D_4 =   1,  2,\t3, 4, 5, 6\n", "", {{4, 1, 2, 3, 4, 5, 6}}},
      {"seventh value ignored", "Radar4D_4 = 1,2,3,4,5,6,7\n", "", {{4, 1, 2, 3, 4, 5, 6}}},
      {"trailing comment skips the line", "Radar4D_4 = 1,2,3,4,5,6 # front left\n", "", {}},
      {"no digits after the key", "Radar4D_x = 1,2,3,4,5,6\n", "", {{0, 1, 2, 3, 4, 5, 6}}},
      {"later line wins",
       "Radar4D_5 = 1,2,3,4,5,6\nRadar4D_5 = -1,-2,-3,-4,-5,-6\n",
       "",
       {{5, -1, -2, -3, -4, -5, -6}}},
      {"bad line between good ones",
       "Radar4D_1 = 1,1,1,1,1,1\nRadar4D_2 = 2,2\nRadar4D_3 = 3,3,3,3,3,3\n",
       "Radar4D_2 parameter format abnormal\n",
       {{1, 1, 1, 1, 1, 1, 1}, {3, 3, 3, 3, 3, 3, 3}}},
      {"final line without line break", "Radar4D_1 = 1,2,3,4,5,6", "", {{1, 1, 2, 3, 4, 5, 6}}},
      {"line of 10000 characters", long_line, "", {{2, 1.5f, 2.5f, 3.5f, 10, 20, 30}}},
      {"text before the key and between number and equals sign",
       "front: Radar4D_3 (left corner) = 0.5,0.25,1,45,0,0\n",
       "",
       {{3, 0.5f, 0.25f, 1, 45, 0, 0}}},
      {"leading blank and sign in the number", "Radar4D_ +2 = 1,2,3,4,5,6\n", "", {{2, 1, 2, 3, 4, 5, 6}}},
      {"overflowing number",
       "Radar4D_99999999999 = 1,2,3,4,5,6\nRadar4D_-99999999999 = 1,2,3,4,5,6\n",
       "Radar4D_2147483647 parameter format abnormal\nRadar4D_-2147483648 parameter format abnormal\n",
       {}},
      {"windows line ends", "Radar4D_1 = 1,2,3,4,5,6\r\n", "", {{1, 1, 2, 3, 4, 5, 6}}},
      {"nan position", "Radar4D_1 = nan,2,3,4,5,6\n", "Radar4D_1 parameter format abnormal\n", {}},
      {"NAN angle", "Radar4D_2 = 1,2,3,4,5,NAN\n", "Radar4D_2 parameter format abnormal\n", {}},
      {"inf and -infinity",
       "Radar4D_3 = 1,inf,3,4,5,6\nRadar4D_4 = 1,2,3,-infinity,5,6\n",
       "Radar4D_3 parameter format abnormal\nRadar4D_4 parameter format abnormal\n",
       {}},
      {"beyond double", "Radar4D_5 = 1,2,1e400,4,5,6\n", "Radar4D_5 parameter format abnormal\n", {}},
      {"beyond float", "Radar4D_0 = 1,2,3,4,3.5e38,6\n", "Radar4D_0 parameter format abnormal\n", {}},
      {"largest and tiny floats load", "Radar4D_0 = 3.4e38,1e-50,3,4,5,6\n", "", {{0, 3.4e38f, 0, 3, 4, 5, 6}}},
      {"non-finite line leaves the earlier entry",
       "Radar4D_1 = 1,1,1,1,1,1\nRadar4D_1 = 2,2,2,2,2,nan\n",
       "Radar4D_1 parameter format abnormal\n",
       {{1, 1, 1, 1, 1, 1, 1}}},
  };
  TempDir dir;
  for (const Case& c : cases)
  {
    const std::string path = dir.write("radars.conf", c.text);
    // A fresh set for each case, so that nothing an earlier file loaded can satisfy this one.
    RadarCalibConfigSet set = untouchedSet();
    std::string printed;
    // The result is 0 even when lines were refused; only a file that cannot be read at all gives
    // -1.
    EXPECT_EQ(0, readCapturing(path.c_str(), &set, printed)) << c.name;
    EXPECT_EQ(c.printed, printed) << c.name;
    expectFilled(set, c.filled, std::string(c.name) + ", ");
  }
}

// Lines that load, and the reader's warnings on them: it loads them as it
// always has and prints nothing more.
TEST(CalibrationReader, WarnsOfWhatLoadedLinesPassOver)
{
  // A remark on a line that was loaded all the same, with the line number counted from 1.
  struct Warning
  {
    int line;
    int radar;
    std::string what;
  };
  struct WarningCase
  {
    const char* name;
    std::string text;
    std::vector<Filled> filled;
    std::vector<Warning> warnings;
    // The defaults here and below let a case without refused lines leave off its last two fields.
    // Aggregate initialisation of a struct with such defaults needs C++14.
    std::string printed = "";  // exact standard output
    size_t skipped = 0;
  };
  const std::vector<WarningCase> cases = {
      {"a clean file",
       "Radar4D_0 = 1,2,3,4,5,6\nRadar4D_1 = 1.5,2,3,4,5,6\n",
       {{0, 1, 2, 3, 4, 5, 6}, {1, 1.5f, 2, 3, 4, 5, 6}},
       {}},
      {"decimal commas",
       "Radar4D_0 = 3,4,-0,8,0,5,0,0,0,0,0,0\n",
       {{0, 3, 4, -0.0f, 8, 0, 5}},
       {{1, 0,
         "Radar4D_0 holds 12 numbers between commas, none with a decimal point, where six values are expected: "
         "decimal commas? Write 3.4, not 3,4 (read as 3, 4, -0, 8, 0, 5)"}}},
      {"trailing text",
       "\nRadar4D_1 = 1,2,3,4,5,0.0xyz\n",
       {{1, 1, 2, 3, 4, 5, 0}},
       {{2, 1, "Radar4D_1 has text behind its sixth value, which the reader passes over: \"xyz\""}}},
      {"seven values",
       "Radar4D_4 = 1.5,2,3,4,5,6,7\n",
       {{4, 1.5f, 2, 3, 4, 5, 6}},
       {{1, 4, "Radar4D_4 holds 7 values where six are expected; the first six are read"}}},
      {"two lines for one radar: the later one is loaded",
       "Radar4D_5 = 1,2,3,4,5,6\n# again\nRadar4D_5 = -1,-2,-3,-4,-5,-6\n",
       {{5, -1, -2, -3, -4, -5, -6}},
       {{3, 5, "Radar4D_5 loaded again: this line replaces line 1"}}},
      {"a skipped line does not count as the first",
       "Radar4D_5 = nan,2,3,4,5,6\nRadar4D_5 = 1,2,3,4,5,6\n",
       {{5, 1, 2, 3, 4, 5, 6}},
       {},
       "Radar4D_5 parameter format abnormal\n",
       1},
      {"three lines, one with text behind it",
       "Radar4D_2 = 1,1,1,1,1,1\nRadar4D_2 = 2,2,2,2,2,2 cm\nRadar4D_2 = 3,3,3,3,3,3\n",
       {{2, 3, 3, 3, 3, 3, 3}},
       {{2, 2, "Radar4D_2 has text behind its sixth value, which the reader passes over: \"cm\""},
        {2, 2, "Radar4D_2 loaded again: this line replaces line 1"},
        {3, 2, "Radar4D_2 loaded again: this line replaces line 2"}}},
  };
  TempDir dir;
  for (const WarningCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("radars.conf", c.text);
    RadarCalibConfigSet set = untouchedSet();
    std::string printed;
    // The same file goes through both readers: this one prints only the refused lines, and the one
    // below hands the warnings over in a report.
    EXPECT_EQ(0, readCapturing(path.c_str(), &set, printed));
    EXPECT_EQ(c.printed, printed);
    expectFilled(set, c.filled, "");

    CalibrationFileReport report;
    set = untouchedSet();
    ASSERT_EQ(0, readRadarCalibrationFile(path.c_str(), &set, report));
    EXPECT_EQ(c.skipped, report.skipped.size());
    // Must be an assertion that stops, since the loop indexes the report by the expected count.
    ASSERT_EQ(c.warnings.size(), report.warnings.size());
    for (size_t i = 0; i < c.warnings.size(); ++i)
    {
      EXPECT_EQ(c.warnings[i].line, report.warnings[i].line);
      EXPECT_EQ(c.warnings[i].radar, report.warnings[i].radar);
      EXPECT_EQ(c.warnings[i].what, report.warnings[i].what);
    }
  }
}

// Checks the conversion at angles of both signs: 90 degrees must load as about 1.5708.
TEST(CalibrationReader, AnglesBecomeRadiansInSinglePrecision)
{
  TempDir dir;
  const std::string path = dir.write("radars.conf", "Radar4D_0 = 0,0,0,90,-45,180\n");
  RadarCalibConfigSet set = untouchedSet();
  std::string printed;
  ASSERT_EQ(0, readCapturing(path.c_str(), &set, printed));
  // pi/180 rounded to single precision, times the single-precision degrees.
  EXPECT_EQ(90.0f * 0.017453292f, set[0].yaw);
  EXPECT_EQ(-45.0f * 0.017453292f, set[0].pitch);
  EXPECT_EQ(180.0f * 0.017453292f, set[0].roll);
  // The comparisons above use the same constant as the expectation, so this one ties it to pi
  // itself; the margin allows for single precision.
  EXPECT_NEAR(M_PI / 2, set[0].yaw, 1e-6);
}

// Each refusal has its own message and returns -1. One set serves all the calls, so the check at
// the end shows that none of them changed an entry.
TEST(CalibrationReader, RefusedBeforeOpening)
{
  TempDir dir;
  const std::string missing = dir.path + "/missing.conf";
  const std::string unreadable = dir.write("unreadable.conf", "Radar4D_1 = 1,2,3,4,5,6\n");
  // Takes away all permissions, so that the file exists but cannot be read by an ordinary user.
  chmod(unreadable.c_str(), 0);
  const bool root = geteuid() == 0;  // root reads a file whatever its mode
  RadarCalibConfigSet set = untouchedSet();
  std::string printed;

  EXPECT_EQ(-1, readCapturing(missing.c_str(), &set, printed));
  EXPECT_EQ("can not access " + missing + "\n", printed);

  // A directory exists and is readable, so it passes the access check and is refused for its kind.
  EXPECT_EQ(-1, readCapturing(dir.path.c_str(), &set, printed));
  EXPECT_EQ("error mode\n", printed);

  EXPECT_EQ(-1, readCapturing(nullptr, &set, printed));
  EXPECT_EQ("please pass correct parameters!\n", printed);
  // The path is missing as well, yet the message is the one about parameters: null pointers are
  // checked before the file is looked at.
  EXPECT_EQ(-1, readCapturing(missing.c_str(), nullptr, printed));
  EXPECT_EQ("please pass correct parameters!\n", printed);

  if (!root)
  {
    EXPECT_EQ(-1, readCapturing(unreadable.c_str(), &set, printed));
    EXPECT_EQ("can not access " + unreadable + "\n", printed);
  }
  expectFilled(set, {}, "");
}

// Covers the reader that reports instead of printing: which lines it passed over and why, and
// which line each entry came from.
TEST(CalibrationReader, ReportsEverySkippedLine)
{
  // What the report says of one line that was not loaded. radar is -1 when the line has no key.
  // abnormal marks the lines whose key was recognised but whose number or values were refused; it
  // is false for a "#", a key in the wrong case or no key.
  struct Skip
  {
    int line;
    int radar;
    bool abnormal;
    std::string what;
  };
  struct ReportCase
  {
    const char* name;
    std::string text;
    std::vector<Skip> skipped;
    // For each radar the number of the line it was loaded from, counted from 1, with 0 for an
    // entry no line filled; {} in a case therefore means that nothing loaded.
    std::array<int, 6> entry_line;
  };
  // The common ending of the messages; the cases put the key in front of it as the file spells it,
  // so radar4d_3 stays in lower case.
  const std::string hash = "skipped: the line holds \"#\", which skips a line whole; put the note on a line of its own";
  const std::vector<ReportCase> cases = {
      {"blank and comment lines are no skips",
       "# radars\n\n   \t\r\n  # Radar4D_1 = 1,2,3,4,5,6\nRadar4D_1 = 1,2,3,4,5,6\n",
       {},
       {0, 5, 0, 0, 0, 0}},
      {"trailing comment",
       "Radar4D_0 = 1,2,3,4,5,6\nRadar4D_2 = 1,2,3,4,5,6 # new bracket\n",
       {{2, 2, false, "Radar4D_2 " + hash}},
       {1, 0, 0, 0, 0, 0}},
      {"key in lower case",
       "radar4d_2 = 1,2,3,4,5,6\n",
       {{1, 2, false, "radar4d_2 skipped: the key must be written Radar4D_ (this case)"}},
       {}},
      {"lower-case key with a comment", "radar4d_3 = 1,2,3,4,5,6 # x\n", {{1, 3, false, "radar4d_3 " + hash}}, {}},
      {"no key", "Radar3D_1 = 1,2,3,4,5,6\n", {{1, -1, false, "skipped: no Radar4D_ key"}}, {}},
      {"five values",
       "\nRadar4D_4 = 1,2,3,4,5\n",
       {{2, 4, true, "Radar4D_4 parameter format abnormal: only 5 of the six values read"}},
       {}},
      {"no equals sign",
       "Radar4D_4 1,2,3,4,5,6\n",
       {{1, 4, true, "Radar4D_4 parameter format abnormal: no \"=\" behind the key"}},
       {}},
      {"nothing behind the equals sign",
       "Radar4D_4 =\n",
       {{1, 4, true, "Radar4D_4 parameter format abnormal: only 0 of the six values read"}},
       {}},
      {"radar 6",
       "Radar4D_6 = 1,2,3,4,5,6\n",
       {{1, 6, true, "Radar4D_6 parameter format abnormal: the radar number is not 0 to 5"}},
       {}},
      {"not finite",
       "Radar4D_5 = 1,2,3,4,5,nan\n",
       {{1, 5, true, "Radar4D_5 parameter format abnormal: a value is not a finite number"}},
       {}},
      {"the later valid line gives the entry's line",
       "Radar4D_3 = 1,2,3,4,5,6\nRadar4D_3 = 1,2,3,4,5,7\n",
       {},
       {0, 0, 0, 2, 0, 0}},
  };
  TempDir dir;
  for (const ReportCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("radars.conf", c.text);
    RadarCalibConfigSet set = untouchedSet();
    CalibrationFileReport report;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, readRadarCalibrationFile(path.c_str(), &set, report));
    // Unlike readRadarCalibrationConfig, this reader leaves standard output alone, even for
    // abnormal lines.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // Skipped lines are no fault of the file; the fault is kept for a file that cannot be read.
    EXPECT_EQ(CalibrationFileReport::kNone, report.fault);
    EXPECT_EQ("", report.faultText());
    EXPECT_EQ(c.entry_line, report.entry_line);
    // Stops the test on a wrong count, before the loop would index past the end of the report.
    ASSERT_EQ(c.skipped.size(), report.skipped.size());
    for (size_t i = 0; i < c.skipped.size(); ++i)
    {
      EXPECT_EQ(c.skipped[i].line, report.skipped[i].line);
      EXPECT_EQ(c.skipped[i].radar, report.skipped[i].radar);
      EXPECT_EQ(c.skipped[i].abnormal, report.skipped[i].abnormal);
      EXPECT_EQ(c.skipped[i].what, report.skipped[i].what);
    }
  }

  // A file that cannot be read: the fault, nothing printed.
  RadarCalibConfigSet set = untouchedSet();
  // Used for both calls below, so the second must replace the fault the first one left: the
  // directory gives kNotRegular, the missing file kNotReadable.
  CalibrationFileReport report;
  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, readRadarCalibrationFile(dir.path.c_str(), &set, report));
  EXPECT_EQ(CalibrationFileReport::kNotRegular, report.fault);
  EXPECT_EQ("is not a regular file", report.faultText());
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(-1, readRadarCalibrationFile((dir.path + "/missing.conf").c_str(), &set, report));
  EXPECT_EQ(CalibrationFileReport::kNotReadable, report.fault);
  EXPECT_TRUE(report.skipped.empty());
}
