// The "Radar Check" panel made through pluginlib in offscreen Qt against a
// master of the test's own: every state from the verdicts fed to it, the
// figures beside them, OUT OF VIEW from the files its private parameters
// name, text from messages shown as plain text, the radar taken from the
// topic, its setting through a save and load of an rviz configuration file,
// and a GUI thread that the feed never holds up.
#include <string>

#include <fstream>

#include <radar_check_msgs/Verdict.h>
#include <visualization_msgs/Marker.h>

#include <QLineEdit>
#include <QVariant>

#include <gtest/gtest.h>
#include <ros/ros.h>
#include <rviz/config.h>
#include <rviz/yaml_config_reader.h>
#include <rviz/yaml_config_writer.h>

#include "feed_publisher.h"
#include "panel_test_support.h"
#include "radar_board/board_rows.h"
#include "radar_test_tools/private_master.h"

using namespace board_test;

namespace
{
const double kTimeout = 20.0;

std::string states(const QWidget& panel)
{
  std::string all;
  for (int n = 0; n < 6; ++n)
    all += labelText(panel, "state_" + std::to_string(n)) + ";";
  return all;
}
}  // namespace

TEST(RadarCheckPanel, ShowsEveryStateAndTheFigures)
{
  std::unique_ptr<rviz::Panel> panel = loadPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ("0,1,2,3,4,5", panel->findChild<QLineEdit*>("radars")->text().toStdString());
  ros::NodeHandle nh;
  FeedPublisher feed(nh);
  std::string expected;
  for (const char* state : kExpectedStates)
    expected += std::string(state) + ";";
  EXPECT_TRUE(waitServing([&] { return states(*panel) == expected; }, kTimeout)) << states(*panel);

  EXPECT_EQ("40.0 m", labelText(*panel, "distance_0"));
  EXPECT_EQ("100%", labelText(*panel, "pass_ratio_0"));
  EXPECT_EQ("40.0 m", labelText(*panel, "nearest_pass_0"));
  EXPECT_EQ("10.0", labelText(*panel, "fps_0"));
  EXPECT_EQ("+4 ms", labelText(*panel, "offset_0"));
  EXPECT_EQ("7", labelText(*panel, "lost_0"));
  EXPECT_EQ("yaw +0.50\u00b0 pitch +0.25\u00b0", labelText(*panel, "mounting_0"));
  EXPECT_EQ("0%", labelText(*panel, "pass_ratio_1"));
  EXPECT_EQ("-", labelText(*panel, "nearest_pass_1"));
  EXPECT_EQ("-", labelText(*panel, "lost_1"));  // a gate without the count
  EXPECT_EQ("-", labelText(*panel, "mounting_1"));
  EXPECT_EQ("-", labelText(*panel, "distance_3"));
  EXPECT_EQ("-", labelText(*panel, "distance_4"));  // STALE: the last verdict is over 2 s old
  // A row without an estimate is as wide as one with it: the docked panel
  // does not widen, and narrow rviz's view, when the estimates come.
  const QLabel* estimate = panel->findChild<QLabel*>("mounting_0");
  const QLabel* none = panel->findChild<QLabel*>("mounting_1");
  ASSERT_TRUE(estimate && none);
  EXPECT_GE(none->minimumWidth(), estimate->fontMetrics().horizontalAdvance(estimate->text()));
  const QLabel* setup = panel->findChild<QLabel*>("state_5");
  ASSERT_TRUE(setup);
  EXPECT_NE(-1, setup->toolTip().indexOf(kSetupProblems)) << setup->toolTip().toStdString();
  for (int n = 0; n < 6; ++n)
  {
    SCOPED_TRACE(n);
    const QLabel* state = panel->findChild<QLabel*>(QString("state_%1").arg(n));
    ASSERT_TRUE(state);
    const char* colour = "";
    for (int s = 0; s <= static_cast<int>(radar_board::State::kFail); ++s)
      if (kExpectedStates[n] == std::string(radar_board::stateWord(static_cast<radar_board::State>(s))))
        colour = radar_board::stateColour(static_cast<radar_board::State>(s));
    ASSERT_NE(std::string(""), colour);
    EXPECT_NE(-1, state->styleSheet().indexOf(colour)) << state->styleSheet().toStdString();
  }
  EXPECT_TRUE(panel->findChild<QLabel*>("status")->isHidden());
}

// As the pinned frames panel's broadcast test: the lock the GUI thread takes
// for a refresh is held by the feed's thread only for a message's update,
// also while six radars send 500 verdicts a second each.
TEST(RadarCheckPanel, TheFeedNeverHoldsUpTheGui)
{
  std::unique_ptr<rviz::Panel> panel = loadPanel();
  ros::NodeHandle nh;
  std::vector<ros::Publisher> pubs;
  for (int n = 0; n < 6; ++n)
    pubs.push_back(nh.advertise<radar_check_msgs::Verdict>("/verdict_" + std::to_string(n), 1000));
  ASSERT_TRUE(waitServing([&] { return pubs[5].getNumSubscribers() > 0; }, kTimeout));
  radar_check_msgs::Verdict v;
  v.area_x = 50;
  v.window_needed = 3;
  v.window_length = 5;
  for (int i = 0; i < 2000; ++i)
  {
    for (int n = 0; n < 6; ++n)
    {
      v.radar_topic = "Radar_point_" + std::to_string(n);
      v.seq = i;
      v.passed = i % 3 != 0;
      pubs[n].publish(v);
    }
    if (i % 10 == 0)
    {
      QCoreApplication::processEvents();
      ros::WallDuration(0.02).sleep();
    }
  }
  EXPECT_TRUE(waitServing([&] { return labelText(*panel, "pass_ratio_5") != "-"; }, kTimeout));
  const double held = panel->property("longestFeedHoldS").toDouble();
  EXPECT_GT(held, 0.0);
  EXPECT_LT(held, 0.002);
}

TEST(RadarCheckPanel, SettingSurvivesASaveAndLoadOfTheConfiguration)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_board_config_");
  const QString file = QString::fromStdString(dir + "/view.rviz");
  {
    std::unique_ptr<rviz::Panel> panel = loadPanel();
    QLineEdit* radars = panel->findChild<QLineEdit*>("radars");
    radars->setText("4, 1");
    radars->editingFinished();
    EXPECT_EQ("NO DATA", labelText(*panel, "state_4"));
    EXPECT_EQ("(none)", labelText(*panel, "state_0"));
    rviz::Config config;
    panel->save(config);
    rviz::YamlConfigWriter writer;
    writer.writeFile(config, file);
    ASSERT_FALSE(writer.error()) << writer.errorMessage().toStdString();
  }
  rviz::YamlConfigReader reader;
  rviz::Config config;
  reader.readFile(config, file);
  ASSERT_FALSE(reader.error()) << reader.errorMessage().toStdString();
  std::unique_ptr<rviz::Panel> panel = loadPanel();
  panel->load(config);
  EXPECT_EQ("4, 1", panel->findChild<QLineEdit*>("radars")->text().toStdString());
  EXPECT_EQ("NO DATA", labelText(*panel, "state_4"));
  EXPECT_EQ("NO DATA", labelText(*panel, "state_1"));
  EXPECT_EQ("(none)", labelText(*panel, "state_0"));

  // A list that does not read keeps the radars shown, and is not what is saved
  // as valid: the field says why.
  QLineEdit* radars = panel->findChild<QLineEdit*>("radars");
  radars->setText("1,7");
  radars->editingFinished();
  EXPECT_EQ("NO DATA", labelText(*panel, "state_4"));
  EXPECT_NE(-1, radars->toolTip().indexOf("7")) << radars->toolTip().toStdString();
}

// The files of the program's private parameters give the view: the rear
// radar on the approach is OUT OF VIEW. Text from /diagnostics and names
// from verdicts are plain text in every label: markup shows as written.
TEST(RadarCheckPanel, OutOfViewAndPlainTextFromMessages)
{
  // The example vehicle's mountings: 0 front, 1 and 2 the front corners, 3
  // and 4 the rear corners, 5 at the rear looking back.
  const std::string calib = radar_test_tools::makeTempDir("radar_board_view_") + "/radars.conf";
  std::ofstream(calib) << "Radar4D_0 = 3.6,0.0,0.5,0.0,0.0,0.0\nRadar4D_1 = 3.4,0.8,0.5,45.0,0.0,0.0\n"
                          "Radar4D_2 = 3.4,-0.8,0.5,-45.0,0.0,0.0\nRadar4D_3 = -0.9,0.8,0.5,135.0,0.0,0.0\n"
                          "Radar4D_4 = -0.9,-0.8,0.5,-135.0,0.0,0.0\nRadar4D_5 = -1.1,0.0,0.5,180.0,0.0,0.0\n";
  ros::param::set("~calib_file_path", calib);
  std::unique_ptr<rviz::Panel> panel = loadPanel();
  ros::NodeHandle nh;
  ros::Publisher verdicts0 = nh.advertise<radar_check_msgs::Verdict>("/verdict_0", 10);
  ros::Publisher verdicts5 = nh.advertise<radar_check_msgs::Verdict>("/verdict_5", 10);
  ros::Publisher area5 = nh.advertise<visualization_msgs::Marker>("/check_area_5", 10);
  ros::Publisher diagnostics = nh.advertise<diagnostic_msgs::DiagnosticArray>("/diagnostics", 10);
  ASSERT_TRUE(waitServing(
      [&]
      {
        return verdicts0.getNumSubscribers() > 0 && verdicts5.getNumSubscribers() > 0 &&
               area5.getNumSubscribers() > 0 && diagnostics.getNumSubscribers() > 0;
      },
      kTimeout));
  const std::string badge = "<span style=\"background:#1fa33a\">PASS</span>";
  const std::string image = "<img src=\"x\">";
  const auto publish = [&]
  {
    // Radar 5 (rear) on the approach, the object 30 m ahead, 3 m right.
    visualization_msgs::Marker area;
    for (const double dy : {-1.5, 1.5})
      for (const double dx : {-2.0, 2.0})
      {
        geometry_msgs::Point p;
        p.x = 30 + dx;
        p.y = -3 + dy;
        area.points.push_back(p);
      }
    area5.publish(area);
    radar_check_msgs::Verdict v;
    v.radar_topic = "Radar_point_5";
    v.area_x = 30;
    v.window_length = 5;
    v.window_needed = 3;
    verdicts5.publish(v);
    // On radar 0's topic, a verdict naming radar 5 in markup.
    v.radar_topic = "<b>Radar_point_5</b>";
    v.passed = true;
    verdicts0.publish(v);
    diagnostic_msgs::DiagnosticStatus s;
    s.name = "gate: Radar_point_0";
    s.hardware_id = "Radar_point_0";
    diagnostic_msgs::KeyValue kv;
    kv.key = "frames lost";
    kv.value = badge;
    s.values.push_back(kv);
    kv.key = "setup problems";
    kv.value = image;
    s.values.push_back(kv);
    diagnostic_msgs::DiagnosticArray a;
    a.status.push_back(s);
    diagnostics.publish(a);
  };
  EXPECT_TRUE(waitServing(
      [&]
      {
        publish();
        ros::WallDuration(0.02).sleep();
        return labelText(*panel, "state_5") == "OUT OF VIEW" && labelText(*panel, "lost_0") == badge;
      },
      kTimeout))
      << labelText(*panel, "state_5") << " " << labelText(*panel, "lost_0");
  for (const char* name : {"state_0", "lost_0", "distance_0", "pass_ratio_0", "mounting_0", "status", "notes"})
  {
    SCOPED_TRACE(name);
    const QLabel* label = panel->findChild<QLabel*>(name);
    ASSERT_TRUE(label);
    EXPECT_EQ(Qt::PlainText, label->textFormat());
  }
  EXPECT_EQ("SETUP", labelText(*panel, "state_0"));    // the set-up problems of radar 0's gate
  EXPECT_EQ("NO DATA", labelText(*panel, "state_3"));  // radar 0's verdicts named no other row
  const QString tip = panel->findChild<QLabel*>("state_0")->toolTip();
  EXPECT_NE(-1, tip.indexOf("&lt;img src=&quot;x&quot;&gt;")) << tip.toStdString();
  EXPECT_EQ(-1, tip.indexOf("<img")) << tip.toStdString();
  const QLabel* notes = panel->findChild<QLabel*>("notes");
  EXPECT_FALSE(notes->isHidden());
  EXPECT_NE(-1, notes->text().indexOf("verdict_0: ")) << notes->text().toStdString();
  EXPECT_NE(-1, notes->text().indexOf("<b>Radar_point_5</b>")) << notes->text().toStdString();
  ros::param::del("~calib_file_path");
}
