// The report pages read as a program reads them, beside the browser test:
// each inline SVG drawing of report.html parsed (tinyxml2) and held against
// the report's own CSV files (a pass chart per radar and pass, its strips one
// per run of equal verdicts), and index.html's links, from bags named to
// break them, followed to the reports they name.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "drive_bags.h"
#include "radar_report/report_files.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::NodeProcess;
using radar_test_tools::readFile;
using radar_test_tools::writeFile;

namespace
{
std::vector<std::vector<std::string>> csvRows(const std::string& text)
{
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
  {
    rows.emplace_back();
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, ',');)
      rows.back().push_back(f);
    if (!line.empty() && line.back() == ',')
      rows.back().emplace_back();
  }
  return rows;
}

// A stamp "s.nnnnnnnnn" as ns.
long long nanoseconds(const std::string& stamp)
{
  const size_t dot = stamp.find('.');
  return std::stoll(stamp.substr(0, dot)) * 1000000000ll + std::stoll(stamp.substr(dot + 1));
}

// Every element named `name` under `e`, in document order.
void collect(const tinyxml2::XMLElement* e, const char* name, std::vector<const tinyxml2::XMLElement*>& out)
{
  for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
  {
    if (std::string(c->Name()) == name)
      out.push_back(c);
    collect(c, name, out);
  }
}

struct Drawing
{
  std::unique_ptr<tinyxml2::XMLDocument> doc;
  std::vector<const tinyxml2::XMLElement*> of(const char* name) const
  {
    std::vector<const tinyxml2::XMLElement*> out;
    collect(doc->RootElement(), name, out);
    return out;
  }
};

// The page's SVG drawings in order, each parsed on its own (the page around
// them is HTML, not XML).
std::vector<Drawing> drawings(const std::string& page)
{
  std::vector<Drawing> out;
  for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1))
  {
    const size_t end = page.find("</svg>", at);
    EXPECT_NE(std::string::npos, end);
    Drawing d;
    d.doc.reset(new tinyxml2::XMLDocument);
    EXPECT_EQ(tinyxml2::XML_SUCCESS, d.doc->Parse(page.c_str() + at, end + 6 - at)) << d.doc->ErrorStr();
    out.push_back(std::move(d));
  }
  return out;
}

std::string percentDecoded(const std::string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
    {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
    else
      out += text[i];
  return out;
}

class ReportStructure : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("report_structure_");
    writeFile(dir + "/radars.conf", "Radar4D_0 = 0,0,0,0,0,0\nRadar4D_2 = 0,0,0,0,0,0\n");
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  int run(const std::vector<std::string>& args)
  {
    program.reset(new NodeProcess(radar_test_tools::develProgram("radar_report", "drive_report"), args, dir));
    return program->wait(60);
  }

  std::string dir;
  std::unique_ptr<NodeProcess> program;
};
}  // namespace

// Per radar and pass a chart whose pass (green) and fail (red) strips follow
// the runs of equal verdicts of verdicts_<n>.csv between the pass's stamps;
// the whole drive in one chart when the object never comes within the pass
// distance; then an offset and a residual chart per radar and the map.
TEST_F(ReportStructure, ChartsPerRadarAndPassStripsPerRunOfVerdicts)
{
  drive_bags::Scene scene;
  scene.frames = 60;
  for (int i = 0; i < scene.frames; ++i)
    scene.seen.push_back(i % 7 != 3 && i < 45 && (i < 20 || i > 24));
  scene.radar_topics = {"/Radar_point_0", "/Radar_point_2"};
  drive_bags::writeDrive(dir + "/drive.bag", scene);
  writeFile(dir + "/site.yaml", drive_bags::objectParams(scene));
  struct Case
  {
    const char* name;
    const char* pass_distance;
    bool passes;  // the object comes within the pass distance
  };
  for (const Case& c : {Case{"a pass per radar", "100", true}, Case{"no pass", "5", false}})
  {
    SCOPED_TRACE(c.name);
    const std::string out = dir + "/" + c.pass_distance;
    ASSERT_EQ(0, run({"--params", "site.yaml", "--calib", "radars.conf", "--pass-distance", c.pass_distance, "--out",
                      out, "drive.bag"}))
        << program->err();
    const std::vector<std::vector<std::string>> passes = csvRows(readFile(out + "/passes.csv"));
    ASSERT_EQ(c.passes ? 3u : 1u, passes.size());
    const std::vector<Drawing> svgs = drawings(readFile(out + "/report.html"));
    // Two radars: a pass chart each (their one pass or the whole drive),
    // two offset, two residual charts and the map.
    ASSERT_EQ(7u, svgs.size());
    const char* const radars[] = {"0", "2"};
    for (size_t r = 0; r < 2; ++r)
    {
      SCOPED_TRACE(radars[r]);
      const std::vector<std::vector<std::string>> verdicts = csvRows(readFile(out + "/verdicts_" + radars[r] + ".csv"));
      long long from = 0, to = nanoseconds(verdicts.back()[0]);
      if (c.passes)
      {
        ASSERT_EQ(std::string("Radar_point_") + radars[r], passes[r + 1][0]);
        from = nanoseconds(passes[r + 1][2]);
        to = nanoseconds(passes[r + 1][3]);
      }
      // The runs of equal verdicts of the chart's frames, from the CSV.
      std::vector<std::string> runs;
      size_t frames = 0;
      for (size_t i = 1; i < verdicts.size(); ++i)
      {
        const long long t = nanoseconds(verdicts[i][0]);
        if (t < from || t > to)
          continue;
        ++frames;
        if (runs.empty() || runs.back() != verdicts[i][7])
          runs.push_back(verdicts[i][7]);
      }
      ASSERT_GT(runs.size(), 3u);
      std::vector<std::string> strips;
      for (const tinyxml2::XMLElement* rect : svgs[r].of("rect"))
        if (rect->Attribute("fill-opacity", "0.15"))
          strips.push_back(rect->Attribute("fill", "#3a9d4a") ? "1" : rect->Attribute("fill", "#d9534f") ? "0" : "?");
      EXPECT_EQ(runs, strips);
      // The kept targets' line: a point per frame.
      const std::vector<const tinyxml2::XMLElement*> lines = svgs[r].of("polyline");
      ASSERT_EQ(1u, lines.size());
      const std::string points = lines[0]->Attribute("points");
      EXPECT_EQ(frames, static_cast<size_t>(std::count(points.begin(), points.end(), ',')));
      // The offset and the residual charts: dots, no strips.
      for (size_t k : {2 + r, 4 + r})
      {
        EXPECT_TRUE(svgs[k].of("polyline").empty());
        EXPECT_FALSE(svgs[k].of("g").empty());
      }
    }
    // The map: the track and the check area.
    EXPECT_EQ(1u, svgs[6].of("polyline").size());
    EXPECT_EQ(1u, svgs[6].of("polygon").size());
  }
}

// Bags whose names are a scheme, hold a fragment's or a query's mark, a
// per cent sign or spaces: every link of index.html is a relative path that
// leads to the report of the bag it names.
TEST_F(ReportStructure, IndexLinksLeadToTheirReports)
{
  const std::vector<std::string> names = {"javascript:alert(1);0", "a#b", "a?b", "100%", "a b", "%41", "plain"};
  drive_bags::Scene scene;
  scene.frames = 10;
  writeFile(dir + "/site.yaml", drive_bags::objectParams(scene));
  std::vector<std::string> args = {"--params", "site.yaml", "--calib", "radars.conf", "--jobs", "3", "--out", "out"};
  for (const std::string& name : names)
  {
    drive_bags::writeDrive(dir + "/" + name + ".bag", scene);
    args.push_back("./" + name + ".bag");
  }
  ASSERT_EQ(0, run(args)) << program->err();
  const std::string index = readFile(dir + "/out/index.html");
  std::map<std::string, std::string> href_of;  // bag as the link shows it -> href
  for (size_t at = index.find("<a href=\""); at != std::string::npos; at = index.find("<a href=\"", at + 1))
  {
    const size_t start = at + 9, end = index.find('"', start);
    const size_t text = index.find('>', end) + 1;
    href_of[index.substr(text, index.find("</a>", text) - text)] = index.substr(start, end - start);
  }
  ASSERT_EQ(names.size(), href_of.size()) << index;
  for (const std::string& name : names)
  {
    SCOPED_TRACE(name);
    const auto found = href_of.find("./" + name + ".bag");
    ASSERT_NE(href_of.end(), found);
    const std::string& href = found->second;
    // A relative path: no scheme, fragment, query or blank; every % an escape.
    EXPECT_EQ(std::string::npos, href.find_first_of(":#? \"<>&")) << href;
    for (size_t p = href.find('%'); p != std::string::npos; p = href.find('%', p + 1))
      EXPECT_TRUE(p + 2 < href.size() && std::isxdigit(static_cast<unsigned char>(href[p + 1])) &&
                  std::isxdigit(static_cast<unsigned char>(href[p + 2])))
          << href;
    const std::string target = dir + "/out/" + percentDecoded(href);
    struct stat st;
    ASSERT_EQ(0, ::stat(target.c_str(), &st)) << target;
    EXPECT_NE(std::string::npos, readFile(target).find("<h1>Drive report: ./" + name + ".bag</h1>")) << target;
  }
}
