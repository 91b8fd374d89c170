// The panel as rviz gets it: made through pluginlib from the package's
// plug-in description, its labels found by name, and waits that serve the
// GUI's events.
#ifndef RADAR_BOARD_TEST_PANEL_TEST_SUPPORT_H
#define RADAR_BOARD_TEST_PANEL_TEST_SUPPORT_H

#include <memory>
#include <string>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <pluginlib/class_loader.hpp>
#include <rviz/panel.h>

#include "radar_test_tools/wait_until.h"

namespace board_test
{
// The panel made by rviz's panel class loader; as in rviz, the loader and
// the library it loaded stay until the program ends.
inline std::unique_ptr<rviz::Panel> loadPanel()
{
  static auto* loader = new pluginlib::ClassLoader<rviz::Panel>("rviz", "rviz::Panel");
  return std::unique_ptr<rviz::Panel>(loader->createUnmanagedInstance("radar_board/Radar Check"));
}

// The text of the panel's label `name` ("state_0", "lost_1", ...), or
// "(none)" when it has none of that name.
inline std::string labelText(const QWidget& panel, const std::string& name)
{
  const QLabel* label = panel.findChild<QLabel*>(QString::fromStdString(name));
  return label ? label->text().toStdString() : "(none)";
}

// Waits for `done`, serving the GUI's events (the panel's refresh timer).
template <typename F>
bool waitServing(F done, double timeout_s)
{
  return radar_test_tools::waitUntil(
      [&]
      {
        QCoreApplication::processEvents();
        return done();
      },
      timeout_s, 0.02);
}
}  // namespace board_test

#endif  // RADAR_BOARD_TEST_PANEL_TEST_SUPPORT_H
