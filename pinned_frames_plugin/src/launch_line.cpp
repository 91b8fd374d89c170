/*
 * Turns a row's values list into text for a launch file. Names and numbers pass through as typed
 * apart from escaping, while the pitch changes sign and the node name is reduced to allowed
 * characters.
 */
#include "pinned_frames_plugin/launch_line.h"

#include "pinned_frames_plugin/tf_setting_widget.h"

namespace pinned_frames_plugin
{
QString xmlEscaped(const QString& text)
{
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
  {
    // One pass over the input, so the ampersands of inserted entities are not escaped again: a<&b
    // gives a&lt;&amp;b.
    switch (c.unicode())
    {
      case '&':
        out += QLatin1String("&amp;");
        break;
      case '<':
        out += QLatin1String("&lt;");
        break;
      case '>':
        out += QLatin1String("&gt;");
        break;
      case '"':
        out += QLatin1String("&quot;");
        break;
      case '\'':
        out += QLatin1String("&apos;");
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString nodeNameSafe(const QString& text)
{
  QString out;
  // Code points, so a character outside the basic plane becomes one '_'.
  for (const uint c : text.toUcs4())
  {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += allowed ? QChar(c) : QChar('_');
  }
  return out;
}

QString broadcastPitchText(const QString& pitch)
{
  if (pitch.isEmpty())
    return pitch;
  const double broadcast = -pitch.toDouble();
  // Negating 0 gives -0.0, which equals 0.0 and is swapped for the positive zero; "0.349000"
  // becomes "-0.349000".
  return QString::number(broadcast == 0.0 ? 0.0 : broadcast, 'f', 6);
}

QString launchLine(const QVector<QString>& values)
{
  // In the publisher's argument order, which puts the parent before the child, the reverse of the
  // values list.
  const QString args[] = {values[kXValue],
                          values[kYValue],
                          values[kZValue],
                          values[kYawRad],
                          broadcastPitchText(values[kPitchRad]),
                          values[kRollRad],
                          values[kParentFrame],
                          values[kChildFrame]};
  QString line =
      QStringLiteral("<node pkg=\"tf\" type=\"static_transform_publisher\" name=\"static_transform_publisher_");
  line += nodeNameSafe(values[kChildFrame]);  // holds nothing to escape
  line += QStringLiteral("\" args=\"");
  for (const QString& arg : args)
    line += QLatin1Char(' ') + xmlEscaped(arg);
  // The last argument is the publisher's sending period in milliseconds.
  line += QStringLiteral(" 1000\" />\r\n");
  return line;
}
}  // namespace pinned_frames_plugin
