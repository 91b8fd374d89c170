// The launch-file line that tf's static transform publisher needs to publish
// a row's transform without the panel.
#ifndef PINNED_FRAMES_PLUGIN_LAUNCH_LINE_H
#define PINNED_FRAMES_PLUGIN_LAUNCH_LINE_H

#include <QString>
#include <QVector>

namespace pinned_frames_plugin
{
// One <node .../> line, ending with CR LF, for a row's values list. Every
// entry is XML-escaped; the node name holds only characters a ROS name may
// hold; the pitch is the one the panel broadcasts (the typed one negated).
QString launchLine(const QVector<QString>& values);

// `text` with the five XML special characters replaced by their entities.
QString xmlEscaped(const QString& text);

// `text` with every character that a ROS node name cannot hold (anything but
// ASCII letters, digits and '_') replaced by '_'.
QString nodeNameSafe(const QString& text);

// The radian text of the broadcast pitch: the stored pitch text negated with
// six decimals ("0.000000" for zero, never "-0.000000"); empty stays empty.
QString broadcastPitchText(const QString& pitch);
}  // namespace pinned_frames_plugin

#endif  // PINNED_FRAMES_PLUGIN_LAUNCH_LINE_H
