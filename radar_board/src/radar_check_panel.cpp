// The "Radar Check" panel: the board's rows as a grid of labels.
#include "radar_board/radar_check_panel.h"

#include <string>

#include <QFont>
#include <QStringList>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <pluginlib/class_list_macros.hpp>
#include <xmlrpcpp/XmlRpcValue.h>

#include "radar_names/radar_list.h"
#include "radar_names/topics.h"

namespace radar_board
{
namespace
{
// Shows the board's rows in an rviz panel by polling a BoardFeed on a timer. A list from the
// constructor, the saved configuration or the text field goes through applyRadars(), which hands a
// changed, valid one to showRadars(); that replaces the feed, the labels and shown_ together, and
// refresh() then fills the labels from a snapshot. Row i of a snapshot belongs to row i of
// labels_, so these three must keep to the same list.
const char kDefaultRadars[] = "0,1,2,3,4,5";
const int kRefreshMs = 250;

// The radars field's tooltip while its list reads.
QString radarsTip() { return QString("the radars shown, e.g. 0,1,2 (each 0 to %1)").arg(radar_names::kMaxRadar); }

// The order is shared with the cases of rowText(), and kHeaders has the radar number in front, so
// column c stands under header c + 1. A new column needs all three changed, and the loop bounds 8
// and 9 too.
const char* const kColumns[] = {"state", "distance", "pass_ratio", "nearest_pass", "fps", "offset", "lost", "mounting"};
const char* const kHeaders[] = {"radar", "state",  "distance", "pass",    "nearest pass",
                                "fps",   "offset", "lost",     "mounting"};

std::string rowText(const Row& row, int column)
{
  switch (column)
  {
    case 0:
      return stateWord(row.state);
    case 1:
      return row.distance;
    case 2:
      return row.pass_ratio;
    case 3:
      return row.nearest_pass;
    case 4:
      return row.fps;
    case 5:
      return row.offset;
    case 6:
      return row.lost;
    default:
      return row.mounting;
  }
}
}  // namespace

RadarCheckPanel::RadarCheckPanel(QWidget* parent)
  : rviz::Panel(parent),
    radars_field(new QLineEdit(kDefaultRadars)),
    status_label(new QLabel()),
    notes_label(new QLabel()),
    grid(new QGridLayout()),
    refresh_timer(new QTimer(this))
{
  // The object names let code outside find the widgets with findChild.
  radars_field->setObjectName("radars");
  radars_field->setToolTip(radarsTip());
  status_label->setObjectName("status");
  status_label->setTextFormat(Qt::PlainText);
  status_label->setStyleSheet("color: #d42020; font-weight: bold;");
  notes_label->setObjectName("notes");
  notes_label->setTextFormat(Qt::PlainText);
  notes_label->setStyleSheet("color: #d42020;");
  QHBoxLayout* setting = new QHBoxLayout();
  setting->addWidget(new QLabel("Radars:"));
  setting->addWidget(radars_field);
  // Giving the layout this panel makes it the parent of the widgets added, which are then deleted
  // with it.
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->addLayout(setting);
  layout->addWidget(status_label);
  layout->addLayout(grid);
  layout->addWidget(notes_label);
  layout->addStretch(1);
  grid->setHorizontalSpacing(10);
  for (int c = 0; c < 9; ++c)
    grid->addWidget(new QLabel(QString("<b>%1</b>").arg(kHeaders[c])), 0, c);

  // The string form of connect is resolved at run time: a renamed slot still compiles but is no
  // longer called.
  connect(radars_field, SIGNAL(editingFinished()), this, SLOT(applyRadars()));
  connect(refresh_timer, SIGNAL(timeout()), this, SLOT(refresh()));
  // Comes after the layout is complete, since it fills the grid. The default list is thus running
  // even when no configuration is loaded.
  applyRadars();
  refresh_timer->start(kRefreshMs);
}

RadarCheckPanel::~RadarCheckPanel() = default;

void RadarCheckPanel::save(rviz::Config config) const
{
  rviz::Panel::save(config);
  // The text as typed, whether or not it reads as a list.
  config.mapSetValue("Radars", radars_field->text());
}

void RadarCheckPanel::load(const rviz::Config& config)
{
  rviz::Panel::load(config);
  QString radars;
  // Without a saved list the radars already shown stay.
  if (config.mapGetString("Radars", &radars))
  {
    radars_field->setText(radars);
    // setText does not emit editingFinished, so the list has to be applied here.
    applyRadars();
  }
}

// A list that does not read turns the field pink with the error as its tooltip, while the radars
// shown before keep running.
void RadarCheckPanel::applyRadars()
{
  std::vector<int> radars;
  std::string error;
  if (!radar_names::parseRadars(XmlRpc::XmlRpcValue(radars_field->text().toStdString()), radars, error))
  {
    radars_field->setStyleSheet("background: #ffd0d0;");
    radars_field->setToolTip(QString::fromStdString(error));
    return;
  }
  radars_field->setStyleSheet("");
  radars_field->setToolTip(radarsTip());
  // editingFinished also comes when the field merely loses focus; an unchanged list keeps its feed
  // and the passes gathered so far. The test of feed lets the first call through.
  if (radars != shown_ || !feed)
    showRadars(radars);
}

void RadarCheckPanel::showRadars(const std::vector<int>& radars)
{
  // The new feed is built before the old one is destroyed, so both exist for a moment. The empty
  // view model has no mountings, so no row here becomes OUT OF VIEW.
  feed.reset(new BoardFeed(radars, ViewModel(), true));
  for (const std::vector<QLabel*>& row : labels_)
    for (QLabel* label : row)
      delete label;  // also takes it out of the grid
  // The pointers are dangling after the deletes and must be gone before refresh() runs.
  labels_.clear();
  shown_ = radars;
  QFont big = font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  QFont figures = font();
  figures.setPointSize(figures.pointSize() + 3);
  for (size_t i = 0; i < radars.size(); ++i)
  {
    const QString n = QString::number(radars[i]);
    std::vector<QLabel*> row;
    QLabel* radar = new QLabel(n);
    radar->setFont(big);
    row.push_back(radar);
    for (int c = 0; c < 8; ++c)
    {
      QLabel* label = new QLabel("-");
      label->setTextFormat(Qt::PlainText);  // figures from messages are never markup
      label->setObjectName(QString("%1_%2").arg(kColumns[c]).arg(n));
      label->setFont(c == 0 ? big : figures);
      if (c == 0)
      {
        label->setAlignment(Qt::AlignCenter);
        // Wide enough for the longest state word from the start, so that the column does not jump
        // as states change; the 16 pixels cover the style sheet's padding of 6 on either side.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance("OUT OF VIEW") + 16);
      }
      // The panel as wide from the start as once the mounting estimate
      // comes, so that the docked panel does not narrow rviz's view then.
      if (c == 7)
        label->setMinimumWidth(
            label->fontMetrics().horizontalAdvance(QString::fromUtf8("yaw +0.00\u00b0 pitch +0.00\u00b0")));
      row.push_back(label);
    }
    // Grid row 0 holds the headers, so the first radar goes to row 1.
    for (int c = 0; c < 9; ++c)
      grid->addWidget(row[c], static_cast<int>(i) + 1, c);
    labels_.push_back(row);
  }
  // Fills the new labels at once instead of at the next timer tick.
  refresh();
}

void RadarCheckPanel::refresh()
{
  if (!feed)
    return;
  // One snapshot serves the whole redraw, so the status, rows and notes belong together.
  const BoardFeed::Snapshot s = feed->snapshot();
  status_label->setText(QString::fromStdString(s.status));
  status_label->setVisible(!s.status.empty());
  QStringList notes;
  for (size_t i = 0; i < s.rows.size() && i < labels_.size(); ++i)
  {
    const Row& row = s.rows[i];
    // Label 0 is the radar number, which does not change; the figures start at label 1.
    for (int c = 0; c < 8; ++c)
      labels_[i][c + 1]->setText(QString::fromStdString(rowText(row, c)));
    labels_[i][1]->setStyleSheet(
        QString("color: white; background: %1; padding: 2px 6px;").arg(stateColour(row.state)));
    // A tooltip that looks like markup is shown as markup: the problems
    // escaped inside one that is.
    labels_[i][1]->setToolTip(row.setup.empty()
                                  ? QString()
                                  : "<qt>" + QString::fromStdString("set-up: " + row.setup).toHtmlEscaped() + "</qt>");
    if (!row.misnamed.empty())
      notes << QString::fromStdString("radar " + std::to_string(row.radar) + " on " +
                                      radar_names::verdictTopic(row.radar) + ": " + row.misnamed);
  }
  notes_label->setText(notes.join("\n"));
  // Hidden when there are no notes, so the empty label takes no room in the panel.
  notes_label->setVisible(!notes.isEmpty());
}
}  // namespace radar_board

// Registers the class with pluginlib, through which rviz creates the panel by name at run time.
PLUGINLIB_EXPORT_CLASS(radar_board::RadarCheckPanel, rviz::Panel)
