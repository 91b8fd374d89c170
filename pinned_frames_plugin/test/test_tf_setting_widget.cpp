// One transform row: its fields and placeholders, and the values list that
// every change of a field rebuilds under the panel's broadcast lock.
#include <QLineEdit>
#include <QMutex>
#include <QString>

#include <gtest/gtest.h>

#include "panel_test_support.h"
#include "pinned_frames_plugin/tf_setting_widget.h"

using pinned_frames_plugin::TFSettingWidget;
using namespace pinned_frames_test;

namespace
{
using Field = QLineEdit* TFSettingWidget::*;

// Copies the list into standard strings, which compare in one step, length included, and print
// readably when a check fails.
std::vector<std::string> valuesOf(const TFSettingWidget& row)
{
  std::vector<std::string> v;
  for (const QString& s : row.values)
    v.push_back(s.toStdString());
  return v;
}
}  // namespace

TEST(TFSettingWidget, NewRowShowsEightEmptyFieldsWithTheirPlaceholders)
{
  // No lock is given to this row, nor to those in the next two tests: a row must also work without
  // a panel.
  TFSettingWidget row(nullptr);
  EXPECT_STREQ("pinned_frames_plugin::TFSettingWidget", row.metaObject()->className());
  EXPECT_EQ(row.row_layout, row.layout());
  const struct
  {
    // A pointer to member names a field without needing a row, so the table can be built apart
    // from the row it is applied to.
    Field field;
    const char* placeholder;
  } shown[] = {
      {&TFSettingWidget::child_field, "child name"},
      {&TFSettingWidget::parent_field, "parent name"},
      {&TFSettingWidget::x_field, "x"},
      {&TFSettingWidget::y_field, "y"},
      {&TFSettingWidget::z_field, "z"},
      {&TFSettingWidget::yaw_field, "yaw(\u00b0)"},
      {&TFSettingWidget::pitch_field, "pitch(\u00b0)"},
      {&TFSettingWidget::roll_field, "roll(\u00b0)"},
  };
  // Stops here on a wrong count, since itemAt() returns null past the end and the loop would use
  // it.
  ASSERT_EQ(8, row.row_layout->count());
  for (int i = 0; i < 8; ++i)
  {
    QLineEdit* field = row.*shown[i].field;
    EXPECT_EQ(field, row.row_layout->itemAt(i)->widget()) << "position " << i;
    // The degree sign takes two bytes in UTF-8, so the text has to be decoded as such before it is
    // compared.
    EXPECT_EQ(QString::fromUtf8(shown[i].placeholder), field->placeholderText()) << "position " << i;
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(&row, field->parentWidget());
  }
  // In yaw(°) the sign is at index 4 and must be a single character; a text decoded wrongly would
  // have another character there.
  EXPECT_EQ(QChar(0x00B0), row.yaw_field->placeholderText().at(4));
  // Eight empty strings: until a field changes, even the angles have no 0.000000.
  EXPECT_EQ(std::vector<std::string>(8), valuesOf(row));
}

TEST(TFSettingWidget, RefreshConvertsAnglesAndKeepsOtherTextsAsTyped)
{
  struct Case
  {
    Field field;
    QString text;
    // The order is child, parent, x, y, z, yaw, pitch, roll, with the angles in radians.
    std::vector<std::string> values;
  };
  const std::string zero = "0.000000";
  // A change to one field also converts the other angles, so empty ones become 0.000000. Spaces
  // around an angle are ignored (10 gives 0.174500) but stay in x and in names. Text that is no
  // number, such as 1,5 with a comma, counts as 0. The factor is 0.01745, so 360 gives 6.282000
  // and not two pi.
  const Case cases[] = {
      {&TFSettingWidget::yaw_field, "90", {"", "", "", "", "", "1.570500", zero, zero}},
      {&TFSettingWidget::pitch_field, "-45", {"", "", "", "", "", zero, "-0.785250", zero}},
      {&TFSettingWidget::roll_field, "abc", {"", "", "", "", "", zero, zero, zero}},
      {&TFSettingWidget::roll_field, "1,5", {"", "", "", "", "", zero, zero, zero}},
      {&TFSettingWidget::roll_field, " 10 ", {"", "", "", "", "", zero, zero, "0.174500"}},
      {&TFSettingWidget::yaw_field, "360", {"", "", "", "", "", "6.282000", zero, zero}},
      {&TFSettingWidget::yaw_field, "1e2", {"", "", "", "", "", "1.745000", zero, zero}},
      {&TFSettingWidget::x_field, " 2 ", {"", "", " 2 ", "", "", zero, zero, zero}},
      {&TFSettingWidget::y_field, "abc", {"", "", "", "abc", "", zero, zero, zero}},
      {&TFSettingWidget::z_field, "-0.5", {"", "", "", "", "-0.5", zero, zero, zero}},
      {&TFSettingWidget::child_field, " laser", {" laser", "", "", "", "", zero, zero, zero}},
      {&TFSettingWidget::parent_field, "base_link", {"", "base_link", "", "", "", zero, zero, zero}},
  };
  for (const Case& c : cases)
  {
    // Each case gets a fresh row, so no text from the case before can show up in the list.
    TFSettingWidget row(nullptr);
    (row.*c.field)->setText(c.text);
    EXPECT_EQ(c.values, valuesOf(row)) << c.text.toStdString();
    EXPECT_EQ(c.text, (row.*c.field)->text());  // the field keeps what was typed
  }
}

TEST(TFSettingWidget, EveryKeystrokeRebuildsTheWholeList)
{
  TFSettingWidget row(nullptr);
  // insert() adds at the cursor like typing does, and each key triggers its own rebuild.
  for (const char* key : {"l", "a", "s", "e", "r"})
    row.child_field->insert(key);
  row.parent_field->setText("base_link");
  // The list follows half-typed numbers too: 9 gives 9 * 0.01745 = 0.157050, and the 0 typed next
  // makes it 90 and 1.570500.
  row.yaw_field->insert("9");
  EXPECT_EQ("0.157050", row.values[5].toStdString());
  row.yaw_field->insert("0");
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ((std::vector<std::string>{"laser", "base_link", "", "", "", "1.570500", "0.000000", "0.000000"}),
            valuesOf(row));
  // Clearing a field counts as a change as well: its entry becomes empty and the others keep their
  // values.
  row.child_field->clear();
  EXPECT_EQ((std::vector<std::string>{"", "base_link", "", "", "", "1.570500", "0.000000", "0.000000"}), valuesOf(row));
}

TEST(TFSettingWidget, RefreshWaitsForTheBroadcastLock)
{
  TFSettingWidget row(nullptr);
  QMutex lock;
  // Set by hand here, as there is no panel to do it; it must be in place before the text changes,
  // or the refresh would have nothing to wait for.
  row.broadcast_lock = &lock;
  const std::string seen = observedWhileLocked<std::string>(
      lock, [&] { return row.values[0].toStdString(); }, [&] { row.child_field->setText("laser"); });
  EXPECT_EQ("", seen);  // the refresh did not touch the list while a pass held the lock
  EXPECT_EQ("laser", row.values[0].toStdString());
}
