// One row of the pinned frames panel: eight text fields for one fixed
// transform (child frame, parent frame, x, y, z, yaw, pitch, roll) and the
// values list that the panel's copy action and broadcast worker read.
#ifndef PINNED_FRAMES_PLUGIN_TF_SETTING_WIDGET_H
#define PINNED_FRAMES_PLUGIN_TF_SETTING_WIDGET_H

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMutex>
#include <QString>
#include <QVector>
#include <QWidget>

namespace pinned_frames_plugin
{
// Entries of the values list.
enum TFValueIndex
{
  kChildFrame = 0,
  kParentFrame = 1,
  kXValue = 2,
  kYValue = 3,
  kZValue = 4,
  kYawRad = 5,
  kPitchRad = 6,
  kRollRad = 7,
  kTfValueCount = 8
};

// Degrees to radians as the panel has always converted them (not pi / 180).
constexpr double kDegreeFactor = 0.01745;

// An angle field's text in degrees as the radian text of the values list:
// QString::toDouble (C locale, 0 for anything that is not a number) times
// kDegreeFactor, fixed-point with six decimals.
QString radianText(const QString& degrees);

class TFSettingWidget : public QWidget
{
  Q_OBJECT
public:
  explicit TFSettingWidget(QWidget* parent = nullptr);

  // child, parent, x, y, z as typed; yaw, pitch, roll in radians (six
  // decimals). Eight empty strings until the first change of a field.
  QVector<QString> values;
  QLineEdit* x_field;
  QLineEdit* y_field;
  QLineEdit* z_field;
  QLineEdit* yaw_field;
  QLineEdit* roll_field;
  QLineEdit* pitch_field;
  QLineEdit* child_field;
  QLineEdit* parent_field;
  QHBoxLayout* row_layout;
  // The panel's broadcast lock, held while the values list is replaced so a
  // broadcast pass never sees it half written. Set by the panel; a row on
  // its own (no panel) refreshes without a lock.
  QMutex* broadcast_lock = nullptr;

public Q_SLOTS:
  // Rebuilds the whole values list from the eight fields.
  void tfValueChanged();
};
}  // namespace pinned_frames_plugin

#endif  // PINNED_FRAMES_PLUGIN_TF_SETTING_WIDGET_H
