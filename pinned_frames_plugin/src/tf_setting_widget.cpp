#include "pinned_frames_plugin/tf_setting_widget.h"

#include <QMutexLocker>

namespace pinned_frames_plugin
{
QString radianText(const QString& degrees) { return QString::number(degrees.toDouble() * DEGREE_FACTOR, 'f', 6); }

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
  values.resize(TF_VALUE_COUNT);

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
  QVector<QString> fresh(TF_VALUE_COUNT);
  fresh[CHILD_FRAME] = child_field->text();
  fresh[PARENT_FRAME] = parent_field->text();
  fresh[X_VALUE] = x_field->text();
  fresh[Y_VALUE] = y_field->text();
  fresh[Z_VALUE] = z_field->text();
  fresh[YAW_RAD] = radianText(yaw_field->text());
  fresh[PITCH_RAD] = radianText(pitch_field->text());
  fresh[ROLL_RAD] = radianText(roll_field->text());
  QMutexLocker hold(broadcast_lock);  // no lock when the row has no panel
  values.swap(fresh);
}
}  // namespace pinned_frames_plugin
