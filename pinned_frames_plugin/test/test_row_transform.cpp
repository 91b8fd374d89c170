// The transform that the broadcast worker sends for one row, from the texts
// as typed: frames required, numbers that do not parse as 0, the pitch
// negated, and rows holding a number that is not finite not sent at all
// while their copied line stays as typed.
#include <limits>
#include <string>

#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include "pinned_frames_plugin/broadcast_tf_thread.h"
#include "pinned_frames_plugin/launch_line.h"

using namespace pinned_frames_plugin;

namespace
{
// The values list that a row shows for these field texts (angles in degrees).
QVector<QString> valuesOf(const char* child, const char* parent, const char* x, const char* y, const char* z,
                          const char* yaw, const char* pitch, const char* roll)
{
  return {child, parent, x, y, z, radianText(yaw), radianText(pitch), radianText(roll)};
}
}  // namespace

TEST(RowTransform, SentRowsAndTheirTransform)
{
  struct Case
  {
    const char* name;
    QVector<QString> values;
    double x, y, z, roll, pitch, yaw;  // as sent; pitch negated, radians
  };
  const Case cases[] = {
      {"plain", valuesOf("laser", "base_link", "1", "2", "3", "", "", ""), 1, 2, 3, 0, 0, 0},
      {"fixed factor", valuesOf("c", "p", "0", "0", "0", "90", "", ""), 0, 0, 0, 0, 0, 1.5705},
      {"pitch negated", valuesOf("c", "p", "0", "0", "0", "", "10", ""), 0, 0, 0, 0, -0.1745, 0},
      {"text as zero", valuesOf("c", "p", "abc", "1,5", "", "x", "", ""), 0, 0, 0, 0, 0, 0},
      {"blank names are names", valuesOf(" ", " ", "1", "0", "0", "", "", ""), 1, 0, 0, 0, 0, 0},
      {"largest finite", valuesOf("c", "p", "1e308", "-1e308", "0", "", "", ""), 1e308, -1e308, 0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    tf::Transform t;
    ASSERT_TRUE(rowTransform(c.values, t));
    EXPECT_EQ(tf::Vector3(c.x, c.y, c.z), t.getOrigin());
    double roll, pitch, yaw;
    t.getBasis().getRPY(roll, pitch, yaw);
    EXPECT_NEAR(c.roll, roll, 1e-12);
    EXPECT_NEAR(c.pitch, pitch, 1e-12);
    EXPECT_NEAR(c.yaw, yaw, 1e-12);
  }
}

TEST(RowTransform, RowsWithoutBothNamesOrWithANumberThatIsNotFiniteAreNotSent)
{
  struct Case
  {
    const char* name;
    QVector<QString> values;
  };
  const Case cases[] = {
      {"no child", valuesOf("", "p", "1", "2", "3", "", "", "")},
      {"no parent", valuesOf("c", "", "1", "2", "3", "", "", "")},
      {"x nan", valuesOf("c", "p", "nan", "0", "0", "", "", "")},
      {"y inf", valuesOf("c", "p", "0", "inf", "0", "", "", "")},
      {"z -inf", valuesOf("c", "p", "0", "0", "-inf", "", "", "")},
      {"x overflows", valuesOf("c", "p", "1e400", "0", "0", "", "", "")},
      {"yaw nan", valuesOf("c", "p", "0", "0", "0", "NaN", "", "")},
      {"pitch overflows", valuesOf("c", "p", "0", "0", "0", "", "1e400", "")},
      {"roll inf", valuesOf("c", "p", "0", "0", "0", "", "", "Inf")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    tf::Transform t;
    EXPECT_FALSE(rowTransform(c.values, t));
  }
}

TEST(RowTransform, ARowThatIsNotSentIsStillCopiedAsTyped)
{
  EXPECT_EQ(
      "<node pkg=\"tf\" type=\"static_transform_publisher\" name=\"static_transform_publisher_laser\" "
      "args=\" nan 1e400 0 1.570500 0.000000 0.000000 base_link laser 1000\" />\r\n",
      launchLine(valuesOf("laser", "base_link", "nan", "1e400", "0", "90", "", "")).toStdString());
}
