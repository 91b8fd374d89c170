// The report pages in a real browser: drive_report's report.html and
// index.html rendered by headless chromium; the screenshots must show the
// pass (green) and fail (red) strips, the kept targets' line and the
// roll-up's coloured cells. The screenshots stay beside the test's binary.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drive_bags.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using radar_test_tools::NodeProcess;
using radar_test_tools::readFile;
using radar_test_tools::writeFile;

namespace
{
struct Rgb
{
  int r, g, b;
};

// The pixels of a PNG, read through ImageMagick's convert as binary PPM.
bool readPixels(const std::string& png, const std::string& ppm, int& width, int& height, std::vector<Rgb>& pixels)
{
  NodeProcess convert("/usr/bin/convert", {png, "-depth", "8", "ppm:" + ppm});
  if (convert.wait(60) != 0)
    return false;
  const std::string data = readFile(ppm);
  int maxval = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3 || maxval != 255)
    return false;
  const size_t start = static_cast<size_t>(consumed) + 1;
  if (data.size() < start + 3ul * width * height)
    return false;
  pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] =
        Rgb{static_cast<unsigned char>(data[start + 3 * i]), static_cast<unsigned char>(data[start + 3 * i + 1]),
            static_cast<unsigned char>(data[start + 3 * i + 2])};
  return true;
}

size_t near(const std::vector<Rgb>& pixels, const Rgb& want, int tolerance = 14)
{
  size_t n = 0;
  for (const Rgb& p : pixels)
    if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
        std::abs(p.b - want.b) <= tolerance)
      ++n;
  return n;
}

class ReportPage : public ::testing::Test
{
protected:
  void SetUp() override { dir = radar_test_tools::makeTempDir("report_page_"); }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  // Renders `page` in headless chromium into `png`; its exit status.
  int screenshot(const std::string& page, const std::string& png, const std::string& size)
  {
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--hide-scrollbars",
                                     "--user-data-dir=" + radar_test_tools::makeTempDir("chromium_"),
                                     "--window-size=" + size,
                                     "--screenshot=" + png,
                                     "file://" + page};
    if (::geteuid() == 0)
      args.insert(args.begin(), "--no-sandbox");
    NodeProcess chromium("/usr/bin/chromium", args, dir);
    const int status = chromium.wait(120);
    radar_test_tools::removeTree(args[args.size() - 4].substr(std::string("--user-data-dir=").size()));
    return status;
  }

  std::string dir;
};
}  // namespace

TEST_F(ReportPage, RenderedInHeadlessChromium)
{
  writeFile(dir + "/radars.conf", "Radar4D_0 = 0,0,0,0,0,0\n");
  // Bag a: the object seen throughout (good); bag b: lost at frame 35 while
  // still ahead (fair).
  drive_bags::Scene scene;
  scene.frames = 60;
  drive_bags::writeDrive(dir + "/a.bag", scene);
  for (int i = 0; i < scene.frames; ++i)
    scene.seen.push_back(i < 35);
  drive_bags::writeDrive(dir + "/b.bag", scene);
  writeFile(dir + "/site.yaml", drive_bags::objectParams(scene));
  NodeProcess report(radar_test_tools::develProgram("radar_report", "drive_report"),
                     {"--params", "site.yaml", "--calib", "radars.conf", "--out", "out", "a.bag", "b.bag"}, dir);
  ASSERT_EQ(0, report.wait(60)) << report.err();

  const std::string keep = SCREENSHOT_DIR;
  ASSERT_EQ(0, screenshot(dir + "/out/b/report.html", keep + "/report_page.png", "1280,1600"));
  ASSERT_EQ(0, screenshot(dir + "/out/index.html", keep + "/index_page.png", "1000,400"));

  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  ASSERT_TRUE(readPixels(keep + "/report_page.png", dir + "/page.ppm", width, height, pixels));
  EXPECT_EQ(1280, width);
  EXPECT_EQ(1600, height);
  // The strips of the pass chart at the foot of each chart (#3a9d4a and
  // #d9534f at 0.9 over white), and the kept targets' line (#1f4e8c).
  EXPECT_GT(near(pixels, {78, 167, 92}), 2000u);
  EXPECT_GT(near(pixels, {221, 100, 97}), 1000u);
  EXPECT_GT(near(pixels, {31, 78, 140}, 30), 200u);
  // Text: dark pixels, and most of the page is background.
  EXPECT_GT(near(pixels, {34, 34, 34}, 40), 2000u);
  EXPECT_GT(near(pixels, {255, 255, 255}, 2), pixels.size() / 3);

  ASSERT_TRUE(readPixels(keep + "/index_page.png", dir + "/index.ppm", width, height, pixels));
  // The roll-up's two rows: the pass ratio in view of a is good, its cell
  // green (#d8f0dc); b's fair, yellow (#fbeec8).
  EXPECT_GT(near(pixels, {216, 240, 220}, 4), 500u);
  EXPECT_GT(near(pixels, {251, 238, 200}, 4), 500u);
  EXPECT_GT(near(pixels, {34, 34, 34}, 40), 300u);
}
