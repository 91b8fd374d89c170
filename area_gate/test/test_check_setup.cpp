// The check_setup program from outside: its exit status and what it prints
// for the demo's files, for files with the usual mistakes, for settings that
// decide the verdict before any frame comes, for --help and for a bad command
// line. It needs no master, and none is started.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::NodeProcess;

namespace
{
// One limit for each wait() in these tests; what wait() returns is compared with the expected exit
// status, so a program that fails to end in time has to show up there.
const double kTimeout = 20.0;

// Splits at newlines and keeps only lines that are ended by one: "a\n\nb\n" gives "a", "" and "b",
// but "a\nb" gives "a" alone and an empty text gives no lines. The comparisons below therefore
// also ask the program to end its last line with a newline.
std::vector<std::string> linesOf(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  // The step moves start behind the newline just used before it searches again; searching from the
  // old start would find the same newline for ever. A start equal to the text's length is allowed:
  // find() then returns npos and the loop ends.
  for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
    lines.push_back(text.substr(start, end - start));
  return lines;
}
}  // namespace

// The table pins the status of each call and, where a case lists them, the exact lines. The demo
// and --help cases leave their standard output open there, so both are run once more behind the
// loop to check it by its prefixes and its last line.
TEST(CheckSetup, ExitStatusAndLines)
{
  const std::string dir = radar_test_tools::makeTempDir("check_setup_");
  // The "/../" stays in the path on purpose of the comparisons below: the program is expected to
  // print each path just as it was given, not in a shortened form.
  const std::string demo_site = std::string(SOURCE_DIR) + "/../radar_demo/config/sites/demo.yaml";
  const std::string demo_calib = std::string(SOURCE_DIR) + "/config/radars.conf";
  const std::string site = dir + "/site.yaml";
  radar_test_tools::writeFile(site, "polygon_method: 0\ntarget_longitute: 121.0\ndis_x_far: \"2.0\"\n");
  const std::string calib = dir + "/radars.conf";
  // The first entry is sound and puts radar 0 at x 1. The second holds a "#" behind its values, so
  // it is skipped whole and radar 1 falls back to the identity mounting: one cause that yields two
  // of the problem lines.
  radar_test_tools::writeFile(calib, "Radar4D_0 = 1,0,0,0,0,0\nRadar4D_1 = 1,0,0,0,0,0 # left\n");

  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;  // the exact lines of standard output; none when empty
    // When this is empty, standard error must be empty as a whole; when it is not, standard output
    // must be.
    std::string err;               // the start of standard error
  };
  // Expected in two places: on standard error behind the message for a bad command line, and at
  // the start of standard output for --help.
  const std::string usage = "usage: check_setup --site FILE.yaml --calib FILE [--radars 0,1,2|all]";
  // Status 0 stands for sound files or --help, 1 for problems found in the files, 2 for a command
  // line that cannot be used. The long case also fixes the order of the output: a line per radar,
  // the site file's problems, the calibration file's, the radar without an entry, and last the
  // count, here 2 + 1 + 1 = 4.
  const std::vector<Case> cases = {
      {"the demo's files, three radars", {"--site", demo_site, "--calib", demo_calib, "--radars", "0,1,2"}, 0, {}, ""},
      {"a misspelt key, a wrong type, a trailing comment, a missing entry",
       {"--site", site, "--calib", calib, "--radars", "0,1"},
       1,
       {"radar 0: mounting " + calib +
            ":1 at x 1 y 0 z 0 m, yaw 0 pitch 0 roll 0 degrees; check area: rectangle around 0.0000000, 0.0000000, "
            "1 m beyond, 1 m short, 1 m left, 1 m right, times 1; speed band 100 %; pass when 3 of the last 5 "
            "frames keep a target",
        "radar 1: identity mounting (no entry); check area: rectangle around 0.0000000, 0.0000000, 1 m beyond, 1 m "
        "short, 1 m left, 1 m right, times 1; speed band 100 %; pass when 3 of the last 5 frames keep a target",
        site + ":2: target_longitute: not a parameter of the gate; did you mean target_longitude?",
        site + ":3: dis_x_far: \"2.0\" is a string, not a number; its default (1.0) is used",
        calib + ":2: Radar4D_1 skipped: the line holds \"#\", which skips a line whole; put the note on a line of "
                "its own",
        "radar 1: no calibration entry Radar4D_1 loaded from \"" + calib +
            "\" (line 2 names it but was skipped); using the identity mounting (all six values 0)",
        "check_setup: " + site + " and " + calib + ": 4 problems"},
       ""},
      {"--help", {"--help"}, 0, {}, ""},
      {"no arguments", {}, 2, {}, "check_setup: --site FILE.yaml is needed\n" + usage},
      {"a bad radar",
       {"--site", site, "--calib", calib, "--radars", "7"},
       2,
       {},
       "check_setup: --radars: radar 7 is not a radar number: each must be 0 to 5\n" + usage},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    NodeProcess program(radar_test_tools::develProgram("area_gate", "check_setup"), c.args);
    EXPECT_EQ(c.status, program.wait(kTimeout));
    // An empty list means that the output is not compared here, not that it must be empty.
    if (!c.out.empty())
    {
      EXPECT_EQ(c.out, linesOf(program.out()));
    }
    // Position 0 makes this a test of the prefix. An empty c.err is found at 0 in whatever text
    // there is, so the check below is needed to show that nothing was written.
    EXPECT_EQ(0u, program.err().find(c.err)) << program.err();
    if (c.err.empty())
      EXPECT_EQ("", program.err());
    else
      EXPECT_EQ("", program.out());
  }

  // The demo's files: a line per radar, then the verdict.
  NodeProcess demo(radar_test_tools::develProgram("area_gate", "check_setup"),
                   {"--site", demo_site, "--calib", demo_calib, "--radars", "0,1,2"});
  ASSERT_EQ(0, demo.wait(kTimeout));
  const std::vector<std::string> lines = linesOf(demo.out());
  // Three radars and the verdict. It is an ASSERT because the lines are indexed up to lines[3]
  // below.
  ASSERT_EQ(4u, lines.size()) << demo.out();
  // The prefix stops at the colon before the entry's line number, so entries may move within the
  // demo's calibration file without breaking this test.
  for (int radar = 0; radar < 3; ++radar)
    EXPECT_EQ(0u, lines[radar].find("radar " + std::to_string(radar) + ": mounting " + demo_calib + ":"))
        << lines[radar];
  EXPECT_EQ("check_setup: " + demo_site + " and " + demo_calib + ": sound", lines[3]);

  NodeProcess help(radar_test_tools::develProgram("area_gate", "check_setup"), {"--help"});
  ASSERT_EQ(0, help.wait(kTimeout));
  EXPECT_EQ(0u, help.out().find(usage)) << help.out();
  radar_test_tools::removeTree(dir);
}

// Each rule of a setting that makes the verdict independent of the frames or
// the check area empty or nowhere: the site file, the problem lines between
// the radar's line and the last line, and the exit status.
TEST(CheckSetup, SettingsThatDecideTheVerdict)
{
  const std::string dir = radar_test_tools::makeTempDir("check_setup_rules_");
  // The calibration is the package's own and the two sound cases expect no problem with it, so
  // what a case reports comes from its site file.
  const std::string calib = std::string(SOURCE_DIR) + "/config/radars.conf";
  const std::string rectangle = "polygon_method: 0\ntarget_longitude: 121.0\ntarget_latitude: 31.0\n";
  const std::string square = "vertex_list: [121.0, 31.0, 121.001, 31.0, 121.001, 31.001, 121.0, 31.001]\n";
  const std::string nothing_inside = ": nothing is inside the check area and every frame fails";
  const std::string no_frame_passes = ": no frame passes, whatever the radar sees";
  const std::string nowhere = ": no place on Earth: the check area is never near the vehicle";
  // For a negative extent that still leaves a rectangle: dis_y_right -0.5 with the default 1 m to
  // the left is 0.5 m wide, but beside the object. With dis_x_far -2 and dis_x_close 1 the sum is
  // -1, and the case below expects the message about no length instead.
  const std::string misses =
      ": an extent runs from the object outwards: a negative one puts that edge on the object's other side, so the "
      "object is not inside the check area";
  struct Case
  {
    const char* name;
    std::string site;
    // 0 just where problems is empty, else 1.
    int status;
    // An entry starts with the line number, or with a space when the problem belongs to no line of
    // the file, as in the last case.
    std::vector<std::string> problems;  // each after "<site>:"
  };
  const std::vector<Case> cases = {
      {"a sound rectangle", rectangle + "dis_x_far: 2.0\ntolerantV: 0.3\n", 0, {}},
      {"a sound polygon", square + "area_times: 1.5\nenlarge_times: 2.0\n", 0, {}},
      {"check_frame_count below 1",
       rectangle + "check_frame_count: -3\n",
       1,
       {"4: check_frame_count -3 is 0 or less: every frame passes, also one of a radar that sees nothing"}},
      {"check_frame_count 0",
       rectangle + "check_frame_count: 0\n",
       1,
       {"4: check_frame_count 0 is 0 or less: every "
        "frame passes, also one of a radar that sees "
        "nothing"}},
      {"more frames needed than the window holds",
       rectangle + "check_frame_count: 6\ncheck_frame_number: 5\n",
       1,
       {"4: check_frame_count 6 is more than check_frame_number 5" + no_frame_passes}},
      {"a window of no frames",
       rectangle + "check_frame_number: 0\n",
       1,
       {"4: check_frame_number 0: the window holds no frame" + no_frame_passes}},
      {"a window that never forgets",
       rectangle + "check_frame_number: -1\n",
       1,
       {"4: check_frame_number -1 is negative: the window never forgets: once check_frame_count frames have kept a "
        "target every later frame passes, also when the radar sees nothing"}},
      {"a rectangle without length",
       rectangle + "dis_x_far: -2.0\n",
       1,
       {"4: dis_x_far -2 and dis_x_close 1 leave the rectangle no length" + nothing_inside}},
      {"a rectangle without width",
       rectangle + "dis_y_left: 0\ndis_y_right: 0\n",
       1,
       {"4: dis_y_left 0 and dis_y_right 0 leave the rectangle no width" + nothing_inside}},
      {"a negative extent that leaves a rectangle beside the object",
       rectangle + "dis_y_right: -0.5\n",
       1,
       {"4: dis_y_right -0.5 is negative" + misses}},
      {"area_times 0",
       rectangle + "area_times: 0\n",
       1,
       {"4: area_times 0: the check area shrinks to a point" + nothing_inside}},
      {"a negative area_times",
       square + "area_times: -1.0\n",
       1,
       {"2: area_times -1 is negative: the check area is turned over through its centre: a rectangle then holds "
        "nothing, a polygon lies mirrored"}},
      {"a latitude beyond the pole",
       "polygon_method: 0\ntarget_latitude: 95.0\n",
       1,
       {"2: target_latitude 95 is beyond 90 degrees" + nowhere}},
      {"a longitude beyond 180 degrees",
       "polygon_method: 0\ntarget_longitude: -190.0\n",
       1,
       {"2: target_longitude -190 is beyond 180 degrees" + nowhere}},
      {"a vertex beyond the pole",
       "vertex_list: [121.0, 31.0, 121.001, 95.0, 121.0, 31.001]\n",
       1,
       {"1: vertex 2 of vertex_list: latitude 95 is beyond 90 degrees" + nowhere}},
      {"vertices that coincide",
       "vertex_list: [121.0, 31.0, 121.0, 31.0, 121.0, 31.0, 121.0, 31.0]\n",
       1,
       {"1: the 4 vertices of vertex_list coincide: a polygon without an area" + nothing_inside}},
      {"vertices on one line",
       "vertex_list: [121.0, 31.0, 121.001, 31.001, 121.002, 31.002]\n",
       1,
       {"1: the 3 vertices of vertex_list lie on one line: a polygon without an area" + nothing_inside}},
      {"enlarge_times 0",
       square + "enlarge_times: 0\n",
       1,
       {"2: enlarge_times 0: the polygon is flattened onto a line" + nothing_inside}},
      {"an empty speed band",
       rectangle + "tolerantV: 0\n",
       1,
       {"4: tolerantV 0 is 0 or less: the speed band is empty (both of its bounds are strict): no target is kept and "
        "every frame fails"}},
      {"a negative speed band",
       rectangle + "tolerantV: -0.3\n",
       1,
       {"4: tolerantV -0.3 is 0 or less: the speed band is empty (both of its bounds are strict): no target is kept "
        "and every frame fails"}},
      {"a speed band above the object's speed",
       rectangle + "tolerantV: 2.5\n",
       1,
       {"4: tolerantV 2.5 is 2 or more: the speed band begins at or above the speed a standing object shows: the "
        "object itself is never kept"}},
      {"two rules at once, in the table's order",
       rectangle + "check_frame_count: 0\ntolerantV: 0\n",
       1,
       {"5: tolerantV 0 is 0 or less: the speed band is empty (both of its bounds are strict): no target is kept and "
        "every frame fails",
        "4: check_frame_count 0 is 0 or less: every frame passes, also one of a radar that sees nothing"}},
      {"a key given twice",
       rectangle + "tolerantV: 0.3\ntolerantV: 0.5\n",
       1,
       {"5: tolerantV is given again (first on line 4); the last is used"}},
      {"a last line without its colon",
       "polygon_method: 0\ntarget_latitude 31.0\n",
       1,
       {"2: \"target_latitude 31.0\" is not followed by a colon: not a name and a value (roslaunch refuses the file)",
        " polygon_method 1 (polygon), but vertex_list holds 0 values, fewer than the 3 longitude, latitude pairs of "
        "a polygon" +
            nothing_inside}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string site = dir + "/site.yaml";
    radar_test_tools::writeFile(site, c.site);
    // With one radar there is exactly one line ahead of the problems, which the slice at the end
    // of the loop relies on.
    NodeProcess program(radar_test_tools::develProgram("area_gate", "check_setup"),
                        {"--site", site, "--calib", calib, "--radars", "0"});
    EXPECT_EQ(c.status, program.wait(kTimeout)) << program.out();
    std::vector<std::string> lines = linesOf(program.out());
    // The first and the last line must be two different ones: with fewer than two lines the range
    // begin() + 1 to end() - 1 would run backwards. With just two it is empty, as the sound cases
    // expect.
    ASSERT_GE(lines.size(), 2u) << program.out();
    EXPECT_EQ(0u, lines.front().find("radar 0: mounting ")) << lines.front();
    EXPECT_EQ(0u, lines.back().find("check_setup: " + site + " and " + calib + ": ")) << lines.back();
    std::vector<std::string> expected;
    for (const std::string& problem : c.problems)
      expected.push_back(site + ":" + problem);
    // Compares the whole list, so a missing, an additional or a reordered problem fails as well as
    // a changed word.
    EXPECT_EQ(expected, std::vector<std::string>(lines.begin() + 1, lines.end() - 1));
  }
  radar_test_tools::removeTree(dir);
}

// Calibration lines the gate loads only in part, or twice: each named with
// its file and line, exit status 1.
TEST(CheckSetup, LinesTheReaderHalfReads)
{
  const std::string dir = radar_test_tools::makeTempDir("check_setup_lines_");
  // The demo's site file is sound, so the single problem expected of each case comes from the
  // calibration text.
  const std::string demo_site = std::string(SOURCE_DIR) + "/../radar_demo/config/sites/demo.yaml";
  const std::string calib = dir + "/radars.conf";
  struct Case
  {
    const char* name;
    std::string text;
    std::string problem;  // after "<calib>:"
  };
  const std::vector<Case> cases = {
      {"decimal commas", "Radar4D_0 = 3,6,0,0,0,5,0,0,0,0,0,0\n",
       "1: Radar4D_0 holds 12 numbers between commas, none with a decimal point, where six values are expected: "
       "decimal commas? Write 3.4, not 3,4 (read as 3, 6, 0, 0, 0, 5)"},
      {"trailing text", "Radar4D_0 = 3.6,0,0.5,0,0,0.0xyz\n",
       "1: Radar4D_0 has text behind its sixth value, which the reader passes over: \"xyz\""},
      {"seven whole numbers", "Radar4D_0 = 4,0,1,0,0,0,7\n",
       "1: Radar4D_0 holds 7 numbers between commas, none with a decimal point, where six values are expected: "
       "decimal commas? Write 3.4, not 3,4 (read as 4, 0, 1, 0, 0, 0)"},
      {"seven values with decimal points", "Radar4D_0 = 3.6,0.0,0.5,0.0,0.0,0.0,7.5\n",
       "1: Radar4D_0 holds 7 values where six are expected; the first six are read"},
      {"two lines for one radar", "Radar4D_0 = 3.6,0,0.5,0,0,0\n\nRadar4D_0 = 3.5,0,0.5,0,0,0\n",
       "3: Radar4D_0 loaded again: this line replaces line 1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    radar_test_tools::writeFile(calib, c.text);
    NodeProcess program(radar_test_tools::develProgram("area_gate", "check_setup"),
                        {"--site", demo_site, "--calib", calib, "--radars", "0"});
    // The same status for all cases: a line that is read in part is still loaded, but it counts as
    // a problem.
    EXPECT_EQ(1, program.wait(kTimeout));
    const std::vector<std::string> lines = linesOf(program.out());
    // The radar's line, one problem and the verdict; the checks below index all three.
    ASSERT_EQ(3u, lines.size()) << program.out();
    // The radar is reported as mounted by the file and not with the identity mounting, which shows
    // that the questionable entry was used.
    EXPECT_EQ(0u, lines[0].find("radar 0: mounting " + calib + ":")) << lines[0];
    EXPECT_EQ(calib + ":" + c.problem, lines[1]);
    // The count is worded in the singular here, against "4 problems" in the first test.
    EXPECT_EQ("check_setup: " + demo_site + " and " + calib + ": 1 problem", lines[2]);
    // Problems in the files belong on standard output; standard error is left to a bad command
    // line.
    EXPECT_EQ("", program.err());
  }
  radar_test_tools::removeTree(dir);
}
