// The panel on the GUI side: its widget tree, Add, Delete and Copy, the
// registration names, and the broadcast lock around every change.
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <rviz/config.h>

#include "panel_test_support.h"
#include "pinned_frames_plugin/pinned_frames_panel.h"

using pinned_frames_plugin::PinnedFramesPanel;
using pinned_frames_plugin::TFSettingWidget;
using namespace pinned_frames_test;

namespace
{
// Stops right where the name taken from the child frame begins, so a test appends that name, the
// closing quote and the args.
const std::string kPrefix = "<node pkg=\"tf\" type=\"static_transform_publisher\" name=\"static_transform_publisher_";

// The lines of `n` new rows: empty names, only spaces before the period.
std::string emptyLines(int n)
{
  // A row that was never edited has empty texts for its angles too, not 0.000000. The nine spaces
  // are the leading one plus one after each of the eight empty values.
  std::string text;
  for (int i = 0; i < n; ++i)
    text += kPrefix + "\" args=\"         1000\" />\r\n";
  return text;
}

// Names the clipboard mode on both sides, so the X11 mouse selection cannot mix in. Qt needs a
// living QApplication for this.
std::string clipboard() { return QApplication::clipboard()->text(QClipboard::Clipboard).toStdString(); }

void setClipboard(const char* text) { QApplication::clipboard()->setText(text, QClipboard::Clipboard); }

// Deletes rows until `n` are left.
void keepRows(PinnedFramesPanel& panel, int n)
{
  // Delete takes the bottom row, so the first `n` rows survive with their indexes unchanged. `n`
  // must not be negative: Delete on an empty panel does nothing, and the loop would never end.
  while (panel.rows.size() > n)
    panel.delOneTFWidget();
}

// The rows layout shows the button bar and then exactly the row list.
void expectLayoutMatchesRows(const PinnedFramesPanel& panel)
{
  // The extra item is the button bar. A mismatch stops this helper before itemAt() can return null
  // for a missing item, but the calling test goes on.
  ASSERT_EQ(panel.rows.size() + 1, panel.rows_layout->count());
  EXPECT_EQ(panel.button_bar, panel.rows_layout->itemAt(0)->widget());
  // Row i sits at layout position i + 1, so a row added to the list but placed elsewhere on screen
  // is caught here.
  for (int i = 0; i < panel.rows.size(); ++i)
    EXPECT_EQ(panel.rows[i], panel.rows_layout->itemAt(i + 1)->widget()) << "row " << i;
}
}  // namespace

TEST(PinnedFramesPanel, NewPanelShowsCopyDeleteAddAboveSixEmptyRows)
{
  PinnedFramesPanel panel;
  // The meta-object gives this full name only if the class has its own Q_OBJECT; otherwise the
  // name of the base class would appear.
  EXPECT_STREQ("pinned_frames_plugin::PinnedFramesPanel", panel.metaObject()->className());
  EXPECT_STREQ("pinned_frames_plugin::BroadcastTFThread", panel.broadcast_worker->metaObject()->className());
  // indexOfSlot() returns -1 for an unknown slot and wants the normalised signature: no argument
  // names, no extra spaces.
  for (const char* slot : {"addOneTFWidget()", "delOneTFWidget()", "copyTFParameters()"})
    EXPECT_GE(panel.metaObject()->indexOfSlot(slot), 0) << slot;

  QVBoxLayout* outer = qobject_cast<QVBoxLayout*>(panel.layout());
  ASSERT_NE(nullptr, outer);
  ASSERT_EQ(1, outer->count());
  QScrollArea* scroll = qobject_cast<QScrollArea*>(outer->itemAt(0)->widget());
  ASSERT_NE(nullptr, scroll);
  EXPECT_TRUE(scroll->widgetResizable());
  ASSERT_NE(nullptr, scroll->widget());
  EXPECT_EQ(panel.rows_layout, scroll->widget()->layout());
  EXPECT_EQ(0, panel.rows_layout->margin());
  EXPECT_EQ(0, panel.rows_layout->spacing());

  EXPECT_EQ(panel.button_bar_layout, panel.button_bar->layout());
  ASSERT_EQ(3, panel.button_bar_layout->count());
  // Both arrays follow the order in the bar from left to right, so index i ties together the
  // member, its position and its caption.
  const QPushButton* buttons[] = {panel.copy_button, panel.delete_button, panel.add_button};
  const char* captions[] = {"Copy", "Delete", "Add"};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(buttons[i], panel.button_bar_layout->itemAt(i)->widget());
    EXPECT_EQ(captions[i], buttons[i]->text().toStdString());
  }

  ASSERT_EQ(6, panel.rows.size());
  expectLayoutMatchesRows(panel);
  // The angle texts must be empty as well: they turn into 0.000000 only once some field of the row
  // changes.
  for (const TFSettingWidget* row : panel.rows)
    for (const QString& v : row->values)
      EXPECT_TRUE(v.isEmpty());
}

TEST(PinnedFramesPanel, ButtonsRunAddDeleteAndCopy)
{
  PinnedFramesPanel panel;
  // click() runs the connected slot before it returns, so the row count can be checked at once: 6
  // + 1 = 7, then two deletes leave 5.
  panel.add_button->click();
  EXPECT_EQ(7, panel.rows.size());
  panel.delete_button->click();
  panel.delete_button->click();
  EXPECT_EQ(5, panel.rows.size());
  // A known old text shows that Copy really wrote; without it, text left over from an earlier test
  // could pass.
  setClipboard("old");
  panel.copy_button->click();
  EXPECT_EQ(emptyLines(5), clipboard());
}

TEST(PinnedFramesPanel, CopyOnANewPanelGivesSixLinesWithEmptyEntries)
{
  PinnedFramesPanel panel;
  setClipboard("old");
  panel.copyTFParameters();
  EXPECT_EQ(emptyLines(6), clipboard());
}

TEST(PinnedFramesPanel, DeletesEmptyThePanelAndAddAppendsAtTheBottom)
{
  PinnedFramesPanel panel;
  // QPointer turns null when its object is destroyed. No event loop runs in this test, so a row
  // handed to deleteLater() would still be non-null at the check below.
  QPointer<TFSettingWidget> last = panel.rows.last();
  QPointer<TFSettingWidget> first = panel.rows.first();
  panel.delOneTFWidget();
  EXPECT_TRUE(last.isNull());  // the bottom row is destroyed
  EXPECT_EQ(first.data(), panel.rows.first());
  // Five rows are left after the first Delete, so this loop runs five times and ends with an empty
  // list and only the button bar in the layout.
  for (int left = 4; left >= 0; --left)
  {
    panel.delOneTFWidget();
    EXPECT_EQ(left, panel.rows.size());
    expectLayoutMatchesRows(panel);
  }
  EXPECT_TRUE(first.isNull());
  panel.delOneTFWidget();  // a seventh Delete does nothing
  EXPECT_EQ(0, panel.rows.size());
  expectLayoutMatchesRows(panel);

  setClipboard("old");
  // With no rows Copy still writes, replacing the old text with an empty one instead of leaving it
  // in place.
  panel.copyTFParameters();
  EXPECT_EQ("", clipboard());

  panel.addOneTFWidget();
  ASSERT_EQ(1, panel.rows.size());
  expectLayoutMatchesRows(panel);
  // Marks the first row, so the next Add shows where it inserts: a row put on top would push this
  // text to index 1.
  panel.rows[0]->child_field->setText("top");
  panel.addOneTFWidget();
  ASSERT_EQ(2, panel.rows.size());
  expectLayoutMatchesRows(panel);
  EXPECT_EQ("top", panel.rows[0]->values[0].toStdString());
  EXPECT_TRUE(panel.rows[1]->values[0].isEmpty());
}

TEST(PinnedFramesPanel, CopyWritesOneLinePerRowInRowOrder)
{
  PinnedFramesPanel panel;
  keepRows(panel, 2);
  // The texts go in as yaw, pitch, roll after x, y, z. Angles are multiplied by 0.01745, so yaw 90
  // gives 1.570500 and roll -30 gives -0.523500. An empty angle gives 0.000000, and the copied
  // line puts the parent before the child.
  typeRow(panel.rows[0], RowText{"laser", "base_link", "0.1", "0", "0.2", "90", "", ""});
  typeRow(panel.rows[1], RowText{"camera", "laser", "1", "2", "3", "", "10", "-30"});
  panel.copyTFParameters();
  EXPECT_EQ(kPrefix + "laser\" args=\" 0.1 0 0.2 1.570500 0.000000 0.000000 base_link laser 1000\" />\r\n" + kPrefix +
                "camera\" args=\" 1 2 3 0.000000 -0.174500 -0.523500 laser camera 1000\" />\r\n",
            clipboard());
}

TEST(PinnedFramesPanel, CopyWritesTheLaserExampleByteForByte)
{
  PinnedFramesPanel panel;
  keepRows(panel, 1);
  typeRow(panel.rows[0], RowText{"laser", "base_link", "0.1", "0", "0.2", "90", "", ""});
  panel.copyTFParameters();
  // The whole line is spelled out here without kPrefix, so a mistake in that constant cannot hide
  // in the expected text as well.
  EXPECT_EQ(
      "<node pkg=\"tf\" type=\"static_transform_publisher\" name=\"static_transform_publisher_laser\" "
      "args=\" 0.1 0 0.2 1.570500 0.000000 0.000000 base_link laser 1000\" />\r\n",
      clipboard());
}

TEST(PinnedFramesPanel, CopyWritesTheBroadcastPitchAndKeepsTheTypedOneInTheRow)
{
  struct Case
  {
    const char* pitch;
    std::string stored, copied;
  };
  // Pitch 10 is stored as 0.174500 and copied with its sign turned. Zero must not come out as
  // -0.000000, which plain negation of 0.0 would print. For -0.00001 the product is about
  // -0.00000017, so the stored text is a negative zero and the copied one a plain zero.
  const Case cases[] = {
      {"10", "0.174500", "-0.174500"},
      {"-45", "-0.785250", "0.785250"},
      {"0", "0.000000", "0.000000"},
      {"-0.00001", "-0.000000", "0.000000"},  // rounds to a negative zero text
  };
  PinnedFramesPanel panel;
  keepRows(panel, 1);
  for (const Case& c : cases)
  {
    typeRow(panel.rows[0], RowText{"c", "p", "1", "2", "3", "", c.pitch, ""});
    // Index 6 is the pitch in the values list; it keeps the typed sign, since only the copied line
    // turns it.
    EXPECT_EQ(c.stored, panel.rows[0]->values[6].toStdString()) << c.pitch;
    panel.copyTFParameters();
    EXPECT_EQ(kPrefix + "c\" args=\" 1 2 3 0.000000 " + c.copied + " 0.000000 p c 1000\" />\r\n", clipboard())
        << c.pitch;
  }
}

TEST(PinnedFramesPanel, CopyEscapesXmlAndGivesValidNodeNames)
{
  PinnedFramesPanel panel;
  keepRows(panel, 3);
  // Only the node name is altered: the slash becomes an underscore there, while args keep /laser
  // as the frame name.
  typeRow(panel.rows[0], RowText{"/laser", "base_link", "1", "2", "3", "", "", ""});
  // Each of the four special characters becomes one underscore in the node name, giving cam__1__.
  // In args the frame names stay whole and are escaped as XML entities instead.
  typeRow(panel.rows[1], RowText{"cam<\"1\">", "a&b", "1", "2", "3", "", "", ""});
  // Typing the parent rebuilds the whole list, so the untouched angles read 0.000000 while x, y
  // and z stay empty. The empty child leaves two spaces before the period.
  panel.rows[2]->parent_field->setText("odom");  // no child: still copied
  panel.copyTFParameters();
  EXPECT_EQ(kPrefix + "_laser\" args=\" 1 2 3 0.000000 0.000000 0.000000 base_link /laser 1000\" />\r\n" + kPrefix +
                "cam__1__\" args=\" 1 2 3 0.000000 0.000000 0.000000 a&amp;b cam&lt;&quot;1&quot;&gt; 1000\" />\r\n" +
                kPrefix + "\" args=\"    0.000000 0.000000 0.000000 odom  1000\" />\r\n",
            clipboard());
}

TEST(PinnedFramesPanel, RowsAreNotSavedInTheRvizConfiguration)
{
  rviz::Config config;
  {
    PinnedFramesPanel panel;
    panel.setName("Pinned Frames");
    typeRow(panel.rows[0], RowText{"laser", "base_link", "1", "2", "3", "90", "10", "5"});
    // A seventh row makes the saved panel differ from a new one in its row count too, so a count
    // that was saved would show up after loading.
    panel.addOneTFWidget();
    panel.save(config);
  }
  for (rviz::Config::MapIterator it = config.mapIterator(); it.isValid(); it.advance())
    EXPECT_TRUE(it.currentKey() == "Name" || it.currentKey() == "Class") << it.currentKey().toStdString();

  // The first panel is gone by now, so whatever this one shows can come only from the config or
  // from its own constructor.
  PinnedFramesPanel again;
  again.load(config);
  ASSERT_EQ(6, again.rows.size());
  for (const TFSettingWidget* row : again.rows)
  {
    EXPECT_TRUE(row->child_field->text().isEmpty());
    for (const QString& v : row->values)
      EXPECT_TRUE(v.isEmpty());
  }
}

TEST(PinnedFramesPanel, ChangesWaitForTheBroadcastPassInProgress)
{
  PinnedFramesPanel panel;
  // The worker's own mutex: the panel's changes and those typed into its rows must all wait for
  // this one lock.
  QMutex& lock = panel.broadcast_worker->lock;
  const auto rowCount = [&] { return panel.rows.size(); };

  // The count read while the lock is held must still be the old 6; the new row may appear only
  // after the release.
  EXPECT_EQ(6, observedWhileLocked<int>(lock, rowCount, [&] { panel.addOneTFWidget(); }));
  EXPECT_EQ(7, panel.rows.size());
  EXPECT_EQ(7, observedWhileLocked<int>(lock, rowCount, [&] { panel.delOneTFWidget(); }));
  EXPECT_EQ(6, panel.rows.size());
  // Typing goes through the row, not the panel, so this shows that the panel gave its rows the
  // same lock. The list entry stays empty until the release.
  const std::string child = observedWhileLocked<std::string>(
      lock, [&] { return panel.rows[2]->values[0].toStdString(); },
      [&] { panel.rows[2]->child_field->setText("laser"); });
  EXPECT_EQ("", child);
  EXPECT_EQ("laser", panel.rows[2]->values[0].toStdString());
}
