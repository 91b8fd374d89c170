// The launch line that Copy writes for one row: layout, the pitch that the
// panel broadcasts, XML escaping and valid node names.
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "pinned_frames_plugin/launch_line.h"

using pinned_frames_plugin::broadcastPitchText;
using pinned_frames_plugin::launchLine;
using pinned_frames_plugin::nodeNameSafe;
using pinned_frames_plugin::xmlEscaped;

namespace
{
std::string line(const QVector<QString>& values) { return launchLine(values).toStdString(); }

// The name and args attributes of a launch line, as an XML reader sees them.
struct ParsedNode
{
  bool ok = false;
  QString name, args;
};

ParsedNode parse(const QString& launch_line)
{
  QXmlStreamReader xml("<launch>" + launch_line + "</launch>");
  ParsedNode node;
  while (!xml.atEnd())
  {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("node"))
    {
      node.name = xml.attributes().value("name").toString();
      node.args = xml.attributes().value("args").toString();
    }
  }
  node.ok = !xml.hasError();
  return node;
}
}  // namespace

TEST(LaunchLine, LaysOutTheStaticTransformPublisherNode)
{
  struct Case
  {
    QVector<QString> values;
    std::string expected;
  };
  const Case cases[] = {
      // The laser example: pitch and roll entries computed as 0.
      {{"laser", "base_link", "0.1", "0", "0.2", "1.570500", "0.000000", "0.000000"},
       "<node pkg=\"tf\" type=\"static_transform_publisher\" name=\"static_transform_publisher_laser\" "
       "args=\" 0.1 0 0.2 1.570500 0.000000 0.000000 base_link laser 1000\" />\r\n"},
      // A new row: eight empty entries, only spaces before the period.
      {QVector<QString>(8),
       "<node pkg=\"tf\" type=\"static_transform_publisher\" name=\"static_transform_publisher_\" "
       "args=\"         1000\" />\r\n"},
      // Entries copied as typed (no trimming, no number check); roll 10 degrees.
      {{"cam", "laser", " 2 ", "abc", "", "0.000000", "", "0.174500"},
       "<node pkg=\"tf\" type=\"static_transform_publisher\" name=\"static_transform_publisher_cam\" "
       "args=\"  2  abc  0.000000  0.174500 laser cam 1000\" />\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, line(c.values));
}

TEST(LaunchLine, WritesThePitchThatIsBroadcast)
{
  struct Case
  {
    QString stored, copied;
  };
  const Case cases[] = {
      {"0.174500", "-0.174500"},                                       // 10 degrees typed
      {"-0.785250", "0.785250"},                                       // -45 degrees typed
      {"0.000000", "0.000000"},                                        // never -0.000000
      {"-0.000000", "0.000000"}, {"6.282000", "-6.282000"}, {"", ""},  // a new row stays empty
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.copied, broadcastPitchText(c.stored)) << c.stored.toStdString();
    const QVector<QString> values = {"c", "p", "1", "2", "3", "0.000000", c.stored, "0.000000"};
    const std::string expected =
        "<node pkg=\"tf\" type=\"static_transform_publisher\" name=\"static_transform_publisher_c\" "
        "args=\" 1 2 3 0.000000 " +
        c.copied.toStdString() + " 0.000000 p c 1000\" />\r\n";
    EXPECT_EQ(expected, line(values)) << c.stored.toStdString();
  }
}

TEST(LaunchLine, EscapesTheFiveXmlCharacters)
{
  EXPECT_EQ("a&amp;b&lt;c&gt;d&quot;e&apos;f", xmlEscaped("a&b<c>d\"e'f").toStdString());
  EXPECT_EQ("&amp;amp;", xmlEscaped("&amp;").toStdString());
  EXPECT_EQ("base_link laser", xmlEscaped("base_link laser").toStdString());
  EXPECT_EQ("", xmlEscaped("").toStdString());
}

TEST(LaunchLine, NodeNamesHoldOnlyRosNameCharacters)
{
  struct Case
  {
    QString child, name;
  };
  const Case cases[] = {
      {"laser", "laser"},
      {"Laser_2", "Laser_2"},
      {"/laser", "_laser"},
      {"front/radar.1-a", "front_radar_1_a"},
      {"a b~c", "a_b_c"},
      {QString::fromUtf8("r\u00e4d\U0001F600"), "r_d_"},  // one '_' per character
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.name.toStdString(), nodeNameSafe(c.child).toStdString()) << c.child.toStdString();
}

TEST(LaunchLine, SpecialEntriesSurviveAnXmlReaderUnchanged)
{
  const QVector<QString> values = {"/cam\"1\"", "a&b<c>", "1", "2", "3", "0.000000", "", "'q'"};
  const QString text = launchLine(values);
  const ParsedNode node = parse(text);
  ASSERT_TRUE(node.ok) << text.toStdString();
  EXPECT_EQ("static_transform_publisher__cam_1_", node.name.toStdString());
  // Arguments keep the frame names exactly, special characters included.
  EXPECT_EQ(" 1 2 3 0.000000  'q' a&b<c> /cam\"1\" 1000", node.args.toStdString());
}
