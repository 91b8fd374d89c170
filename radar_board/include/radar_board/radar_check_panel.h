// The rviz panel "Radar Check": one large, coloured row per radar (state,
// distance to the check area, pass ratio and nearest pass of the current
// pass, frames per second, pairing offset, frames lost, mounting
// difference), refreshed four times a second from the board's feed. It reads
// ROS topics only, never rviz's visualization manager, so it works in any Qt
// program that ran ros::init. The radars shown are its setting "Radars"
// (e.g. "0,1,2"), kept in the rviz configuration; the radars' fields of
// view and mountings, for OUT OF VIEW, come from the program's private
// parameters ~sensors_file and ~calib_file_path (drive_view.launch sets
// them on rviz). Text from messages is shown as plain text.
#ifndef RADAR_BOARD_RADAR_CHECK_PANEL_H
#define RADAR_BOARD_RADAR_CHECK_PANEL_H

#include <memory>
#include <vector>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <rviz/panel.h>

#include "radar_board/board_feed.h"

namespace radar_board
{
class RadarCheckPanel : public rviz::Panel
{
  Q_OBJECT
  // The feed's longestHoldS(): the longest the feed's thread held the lock
  // that refresh() takes, in s of that thread's CPU time.
  Q_PROPERTY(double longestFeedHoldS READ longestFeedHoldS)
public:
  explicit RadarCheckPanel(QWidget* parent = nullptr);
  ~RadarCheckPanel() override;

  void save(rviz::Config config) const override;
  void load(const rviz::Config& config) override;
  double longestFeedHoldS() const { return feed ? feed->longestHoldS() : 0.0; }

  // Child widgets, named for tests and style sheets: "radars" (the
  // setting), "status" (the feed's status), "notes" (verdicts that name
  // another radar than their topic's), and per shown radar n the
  // labels "state_<n>", "distance_<n>", "pass_ratio_<n>", "nearest_pass_<n>",
  // "fps_<n>", "offset_<n>", "lost_<n>", "mounting_<n>".
  QLineEdit* radars_field;
  QLabel* status_label;
  QLabel* notes_label;
  QGridLayout* grid;
  QTimer* refresh_timer;
  std::unique_ptr<BoardFeed> feed;

public Q_SLOTS:
  // Reads the setting; on a valid list that differs from the shown one,
  // shows those radars with a feed of their own. An invalid list is marked
  // and keeps the radars shown.
  void applyRadars();
  // Copies the feed's rows into the labels.
  void refresh();

private:
  void showRadars(const std::vector<int>& radars);
  std::vector<int> shown_;
  std::vector<std::vector<QLabel*>> labels_;  // per shown radar: state, then the figures
};
}  // namespace radar_board

#endif  // RADAR_BOARD_RADAR_CHECK_PANEL_H
