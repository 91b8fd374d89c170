// drive_report's command line: the settings it gives and the errors it names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_report/options.h"
#include "radar_report/runner.h"

using radar_report::ReportOptions;

TEST(Options, Parsed)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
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
         EXPECT_TRUE(o.radars.empty());
         EXPECT_EQ(1, o.jobs);
         EXPECT_EQ(".", o.out_dir);
         EXPECT_EQ(-1, o.worker_fd);
       }},
      {"every option, both spellings",
       {"--params", "p.yaml", "--calib=c.conf", "--radars", "3,0,5", "--jobs=4", "--out", "r", "a.bag", "b.bag"},
       [](const ReportOptions& o)
       {
         EXPECT_EQ("p.yaml", o.params_file);
         EXPECT_EQ("c.conf", o.calib_file);
         EXPECT_EQ((std::vector<int>{3, 0, 5}), o.radars);
         EXPECT_EQ(4, o.jobs);
         EXPECT_EQ("r", o.out_dir);
         EXPECT_EQ((std::vector<std::string>{"a.bag", "b.bag"}), o.bags);
       }},
      {"bags after --",
       {"--", "--odd.bag", "-"},
       [](const ReportOptions& o) {
         EXPECT_EQ((std::vector<std::string>{"--odd.bag", "-"}), o.bags);
       }},
      {"help", {"--help"}, [](const ReportOptions& o) { EXPECT_TRUE(o.help); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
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
  const std::vector<Case> cases = {
      {{}, "no bag given"},
      {{"--params"}, "--params needs a value"},
      {{"--out=", "a.bag"}, "--out needs a value"},
      {{"--bogus", "a.bag"}, "unknown option --bogus"},
      {{"--radars", "0,6", "a.bag"}, "--radars: \"6\" is not a radar number from 0 to 5"},
      {{"--radars", "1,1", "a.bag"}, "--radars: radar 1 is named twice"},
      {{"--radars", "0,", "a.bag"}, "--radars: expected a comma-separated list such as 0,1,2"},
      {{"--radars", "-1", "a.bag"}, "--radars: \"-1\" is not a radar number from 0 to 5"},
      {{"--jobs", "0", "a.bag"}, "--jobs: \"0\" is not a number of processes from 1 to 1024"},
      {{"--jobs", "2x", "a.bag"}, "--jobs: \"2x\" is not a number of processes from 1 to 1024"},
      {{"--worker-fd", "3", "a.bag", "b.bag"}, "--worker-fd serves exactly one bag"},
  };
  for (const Case& c : cases)
  {
    ReportOptions o;
    EXPECT_EQ(c.error, radar_report::parseArguments(c.args, o));
  }
}

TEST(Options, WorkerGetsTheSameSettings)
{
  ReportOptions o;
  ASSERT_EQ("", radar_report::parseArguments({"--params", "p.yaml", "--radars", "2,0", "--jobs", "3", "x.bag"}, o));
  const std::vector<std::string> args = radar_report::workerArguments(o, "-odd.bag", "out/x", 7);
  ReportOptions w;
  ASSERT_EQ("", radar_report::parseArguments(args, w));
  EXPECT_EQ("p.yaml", w.params_file);
  EXPECT_EQ((std::vector<int>{2, 0}), w.radars);
  EXPECT_EQ("out/x", w.out_dir);
  EXPECT_EQ(7, w.worker_fd);
  EXPECT_EQ(std::vector<std::string>{"-odd.bag"}, w.bags);
}

TEST(Options, ReportFolders)
{
  EXPECT_EQ(std::vector<std::string>{"out"}, radar_report::reportDirs({"/d/a.bag"}, "out"));
  EXPECT_EQ((std::vector<std::string>{"out/a", "out/b", "out/a_2", "out/c.bak"}),
            radar_report::reportDirs({"/d/a.bag", "b.bag", "/e/a.bag", "c.bak"}, "out"));
}
