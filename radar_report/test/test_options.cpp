// drive_report's command line: the settings it gives and the errors it names.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_report/options.h"
#include "radar_report/runner.h"

using radar_report::ReportOptions;

// Checks the command line in process, on vectors of strings, without starting drive_report.
// parseArguments fills a ReportOptions and returns an empty string, or returns the text of the
// error. workerArguments goes the other way, from options back to arguments, and is tested by
// parsing its result again. reportDirs gives one folder for each bag, in the order of the bags,
// and reports errors in the same way as the parser.
TEST(Options, Parsed)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    // Each case looks just at the fields it is about; the defaults of the others are covered by
    // the first case.
    std::function<void(const ReportOptions&)> check;
  };
  const std::vector<Case> cases = {
      {"one bag, defaults",
       {"a.bag"},
       [](const ReportOptions& o)
       {
         EXPECT_EQ(std::vector<std::string>{"a.bag"}, o.bags);
         EXPECT_EQ("", o.params_file);
         EXPECT_EQ("", o.calib_file);
         // An empty list means every radar of the bag; \"--radars all\" further down gives the
         // same.
         EXPECT_TRUE(o.radars.empty());
         EXPECT_EQ(1, o.jobs);
         EXPECT_EQ(".", o.out_dir);
         // Zero is a valid descriptor, so -1 stands for none given.
         EXPECT_EQ(-1, o.worker_fd);
         EXPECT_EQ("", o.sensors_file);
         EXPECT_EQ(100, o.pass_distance);
         EXPECT_FALSE(o.lines);
         EXPECT_FALSE(o.resume);
         EXPECT_FALSE(o.rollup_only);
       }},
      {"every option, both spellings",
       {"--params", "p.yaml", "--calib=c.conf", "--radars", "3, 0,5", "--jobs=4", "--out", "r", "--sensors", "s.yaml",
        "--pass-distance=42.5", "--lines", "--resume", "a.bag", "b.bag"},
       [](const ReportOptions& o)
       {
         EXPECT_EQ("s.yaml", o.sensors_file);
         EXPECT_EQ(42.5, o.pass_distance);
         EXPECT_TRUE(o.lines);
         EXPECT_TRUE(o.resume);
         EXPECT_EQ("p.yaml", o.params_file);
         EXPECT_EQ("c.conf", o.calib_file);
         // The blank in \"3, 0,5\" is dropped, and the radars stay in the order given rather than
         // sorted.
         EXPECT_EQ((std::vector<int>{3, 0, 5}), o.radars);
         EXPECT_EQ(4, o.jobs);
         EXPECT_EQ("r", o.out_dir);
         EXPECT_EQ((std::vector<std::string>{"a.bag", "b.bag"}), o.bags);
       }},
      {"bags after --",
       {"--", "--odd.bag", "-"},
       [](const ReportOptions& o) {
         // After the bare \"--\" even a word that starts with dashes is a bag, and so is a single
         // \"-\".
         EXPECT_EQ((std::vector<std::string>{"--odd.bag", "-"}), o.bags);
       }},
      {"help", {"--help"}, [](const ReportOptions& o) { EXPECT_TRUE(o.help); }},
      {"every radar of the bag, said as all",
       {"--radars", "all", "a.bag"},
       [](const ReportOptions& o) { EXPECT_TRUE(o.radars.empty()); }},
      {"an option given again: the later value",
       {"--out", "r", "--jobs=2", "a.bag", "--out=s", "--jobs", "3"},
       [](const ReportOptions& o)
       {
         // The two spellings override each other, \"--out=s\" after \"--out r\", and options may
         // still follow a bag.
         EXPECT_EQ("s", o.out_dir);
         EXPECT_EQ(3, o.jobs);
         EXPECT_EQ(std::vector<std::string>{"a.bag"}, o.bags);
       }},
      {"the plan of bags, a folder each",
       {"--plan", "--folder-per-bag", "a.bag"},
       [](const ReportOptions& o)
       {
         EXPECT_TRUE(o.plan);
         EXPECT_TRUE(o.folder_per_bag);
         EXPECT_FALSE(o.lines);
       }},
      {"roll-up without a bag",
       {"--rollup", "--out", "r"},
       [](const ReportOptions& o)
       {
         EXPECT_TRUE(o.rollup_only);
         EXPECT_TRUE(o.bags.empty());
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh object for each case, so that no setting carries over from the one before.
    ReportOptions o;
    EXPECT_EQ("", radar_report::parseArguments(c.args, o));
    c.check(o);
  }
}

TEST(Options, Refused)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string error;
  };
  // Errors are compared whole, so any change of wording shows here. A value must be used up to its
  // end: \"2x\" and \"5m\" are refused rather than read as 2 and 5. The word after an option is
  // its value even with a leading dash, so \"-1\" is a bad radar number and not an unknown option.
  // An empty value counts as missing, whether written \"--out=\" or as an empty word.
  const std::vector<Case> cases = {
      {{}, "no bag given"},
      {{"--params"}, "--params needs a value"},
      {{"--out=", "a.bag"}, "--out needs a value"},
      {{"--bogus", "a.bag"}, "unknown option --bogus"},
      {{"--par", "p.yaml", "a.bag"}, "unknown option --par"},  // no abbreviations
      {{"-x", "a.bag"}, "unknown option -x"},
      {{"--radars", "All", "a.bag"}, "--radars: \"All\" is not a radar number from 0 to 5"},
      {{"--radars", "0,6", "a.bag"}, "--radars: \"6\" is not a radar number from 0 to 5"},
      {{"--radars", "1,1", "a.bag"}, "--radars: radar 1 is named twice"},
      {{"--radars", "0,", "a.bag"}, "--radars: expected a comma-separated list such as 0,1,2"},
      {{"--radars", "0,,1", "a.bag"}, "--radars: expected a comma-separated list such as 0,1,2"},
      {{"--radars", "-1", "a.bag"}, "--radars: \"-1\" is not a radar number from 0 to 5"},
      {{"--jobs", "0", "a.bag"}, "--jobs: \"0\" is not a number of processes from 1 to 1024"},
      {{"--jobs", "2x", "a.bag"}, "--jobs: \"2x\" is not a number of processes from 1 to 1024"},
      {{"--worker-fd", "3", "a.bag", "b.bag"}, "--worker-fd serves exactly one bag"},
      {{"--pass-distance", "0", "a.bag"}, "--pass-distance: \"0\" is not a distance in metres above 0"},
      {{"--pass-distance", "nan", "a.bag"}, "--pass-distance: \"nan\" is not a distance in metres above 0"},
      {{"--pass-distance", "5m", "a.bag"}, "--pass-distance: \"5m\" is not a distance in metres above 0"},
      {{"--rollup", "a.bag"}, "--rollup takes no bag"},
      {{"--db", "", "a.bag"}, "--db needs a value"},
      {{"--vehicle", "van_7", "a.bag"}, "--vehicle names the vehicle stored with --db, which is not given"},
  };
  for (const Case& c : cases)
  {
    ReportOptions o;
    EXPECT_EQ(c.error, radar_report::parseArguments(c.args, o));
  }
}

// Options go through workerArguments and back through parseArguments, so a setting that either
// side drops comes back as its default and fails the comparison. A new option that a worker needs
// belongs in this test too.
TEST(Options, WorkerGetsTheSameSettings)
{
  ReportOptions o;
  ASSERT_EQ("", radar_report::parseArguments(
                    {"--params", "p.yaml", "--radars", "2,0", "--jobs", "3", "--sensors", "s.yaml", "--pass-distance",
                     "0.1", "--lines", "--db", "postgresql://u:pw@host/db", "--vehicle", "van 7", "x.bag"},
                    o));
  // The bag's name starts with a dash, so it comes back as a bag only if the arguments keep it
  // from being read as an option.
  const std::vector<std::string> args = radar_report::workerArguments(o, "-odd.bag", "out/.x.partial", "out/x", 7);
  ReportOptions w;
  ASSERT_EQ("", radar_report::parseArguments(args, w));
  EXPECT_EQ("p.yaml", w.params_file);
  EXPECT_EQ((std::vector<int>{2, 0}), w.radars);
  // The worker writes into one folder while report_folder carries the other path; the two must not
  // be swapped.
  EXPECT_EQ("out/.x.partial", w.out_dir);
  EXPECT_EQ("out/x", w.report_folder);
  EXPECT_EQ("postgresql://u:pw@host/db", w.db);
  EXPECT_EQ("van 7", w.vehicle);
  EXPECT_EQ(7, w.worker_fd);
  EXPECT_EQ("s.yaml", w.sensors_file);
  // 0.1 has no exact binary form, so this holds only if the number is written with enough digits
  // to read back as the same double.
  EXPECT_EQ(0.1, w.pass_distance);
  EXPECT_TRUE(w.lines);
  EXPECT_EQ(std::vector<std::string>{"-odd.bag"}, w.bags);
}

TEST(Options, EveryBagGetsAFolderOfItsOwn)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> bags;
  };
  // Each set invites a clash: between two bags, with a name made up to tell bags apart, or with
  // rollup.csv and index.html in the top folder. In the last set little or nothing is left of a
  // name once \".bag\" is taken off.
  const std::vector<Case> cases = {
      // A bag named like the number another pair of names would get.
      {"same names in two folders and the next number's name", {"x/a.bag", "y/a.bag", "a_2.bag"}},
      {"a name that a hash suffix would give", {"x/a.bag", "y/a.bag", "a~00000000.bag"}},
      {"names of the top folder's own files", {"rollup.csv.bag", "index.html.bag", "d/rollup.csv"}},
      {"hidden and empty names", {".bag", "..bag", "x/.bag"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<std::string> dirs;
    ASSERT_EQ("", radar_report::reportDirs(c.bags, "out", dirs));
    ASSERT_EQ(c.bags.size(), dirs.size());
    // The set drops duplicates, so equal sizes mean that no two bags share a folder.
    std::set<std::string> unique(dirs.begin(), dirs.end());
    EXPECT_EQ(dirs.size(), unique.size());
    for (const std::string& d : dirs)
    {
      EXPECT_EQ(0u, d.find("out/")) << d;
      // \"out/\" takes up indexes 0 to 3, so index 4 starts the folder's own name. It must not be
      // hidden, and a later slash would put it more than one level down.
      EXPECT_NE('.', d[4]) << d;
      EXPECT_EQ(std::string::npos, d.find('/', 4)) << d;
      EXPECT_NE("out/rollup.csv", d);
      EXPECT_NE("out/index.html", d);
    }
  }

  // Unique names stay readable; the folder depends only on the bag's path
  // and the set, not on the order.
  std::vector<std::string> dirs, again;
  // Only the two bags called a.bag get a suffix after \"a~\". b.bag loses its ending, while c.bak
  // keeps it because only \".bag\" is taken off.
  ASSERT_EQ("", radar_report::reportDirs({"/d/a.bag", "b.bag", "/e/a.bag", "c.bak"}, "out", dirs));
  EXPECT_EQ("out/b", dirs[1]);
  EXPECT_EQ("out/c.bak", dirs[3]);
  EXPECT_EQ(0u, dirs[0].find("out/a~"));
  ASSERT_EQ("", radar_report::reportDirs({"/e/a.bag", "c.bak", "/d/a.bag", "b.bag"}, "out", again));
  // /d/a.bag is first in one call and third in the other, and /e/a.bag the reverse, hence the
  // crossed indexes.
  EXPECT_EQ(dirs[0], again[2]);
  EXPECT_EQ(dirs[2], again[0]);

  ASSERT_EQ("", radar_report::reportDirs({"/d/a.bag"}, "out", dirs));
  // A single bag is reported in the output folder itself. The four entries of the earlier call
  // must be gone, so dirs is replaced and not added to.
  EXPECT_EQ(std::vector<std::string>{"out"}, dirs);
  // Paths are compared after \"..\" is resolved, so a second spelling of the same bag is caught
  // even with another bag in between.
  EXPECT_EQ("the bag /d/../d/a.bag is given twice (as /d/a.bag)",
            radar_report::reportDirs({"/d/a.bag", "b.bag", "/d/../d/a.bag"}, "out", dirs));
}
