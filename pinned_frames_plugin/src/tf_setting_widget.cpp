/*
 * Shows one row of eight text fields and keeps a list of strings that mirrors them. A change in
 * any field runs the one slot, which builds the list anew and swaps it in under the broadcast
 * lock, so a reader holding that lock sees the old list or the new one, never a mix.
 */
#include "pinned_frames_plugin/tf_setting_widget.h"

#include <QMutexLocker>

namespace pinned_frames_plugin
{
// Text that does not parse counts as 0, and "90" becomes "1.570500".
QString radianText(const QString& degrees) { return QString::number(degrees.toDouble() * kDegreeFactor, 'f', 6); }

TFSettingWidget::TFSettingWidget(QWidget* parent) : QWidget(parent)
{
  row_layout = new QHBoxLayout(this);
  child_field = new QLineEdit();
  parent_field = new QLineEdit();
  x_field = new QLineEdit();
  y_field = new QLineEdit();
  z_field = new QLineEdit();
  roll_field = new QLineEdit();
  yaw_field = new QLineEdit();
  pitch_field = new QLineEdit();
  // Gives the list its full size before any edit; the entries stay empty until then.
  values.resize(kTfValueCount);

  child_field->setPlaceholderText(tr("child name"));
  parent_field->setPlaceholderText(tr("parent name"));
  x_field->setPlaceholderText(tr("x"));
  y_field->setPlaceholderText(tr("y"));
  z_field->setPlaceholderText(tr("z"));
  yaw_field->setPlaceholderText(tr("yaw(°)"));
  pitch_field->setPlaceholderText(tr("pitch(°)"));
  roll_field->setPlaceholderText(tr("roll(°)"));

  // Display order; note that pitch comes before roll here as in the values.
  QLineEdit* const shown[] = {child_field, parent_field, x_field, y_field, z_field, yaw_field, pitch_field, roll_field};
  for (QLineEdit* field : shown)
    row_layout->addWidget(field);
  for (QLineEdit* field : shown)
    connect(field, SIGNAL(textChanged(const QString&)), this, SLOT(tfValueChanged()));
}

void TFSettingWidget::tfValueChanged()
{
  // Filled before locking and declared before hold, so the old strings are released after the
  // unlock.
  QVector<QString> fresh(kTfValueCount);
  fresh[kChildFrame] = child_field->text();
  fresh[kParentFrame] = parent_field->text();
  fresh[kXValue] = x_field->text();
  fresh[kYValue] = y_field->text();
  fresh[kZValue] = z_field->text();
  fresh[kYawRad] = radianText(yaw_field->text());
  fresh[kPitchRad] = radianText(pitch_field->text());
  fresh[kRollRad] = radianText(roll_field->text());
  QMutexLocker hold(broadcast_lock);  // no lock when the row has no panel
  values.swap(fresh);
}
}  // namespace pinned_frames_plugin
