// A test-only rviz display: twice a second it writes the status of every
// display of the rviz window (and rviz's Global Status) to the file named by
// its "Report File" property, one line per status entry:
//   <Ok|Warn|Error> TAB <display path> TAB <entry name>: <entry text>
// and one line per display's overall level with the entry "(level)". Tests
// read the file to tell whether any display is in Error.
#include <cstdio>
#include <fstream>
#include <string>

#include <QString>

#include <pluginlib/class_list_macros.hpp>
#include <rviz/display.h>
#include <rviz/display_context.h>
#include <rviz/display_group.h>
#include <rviz/properties/status_list.h>
#include <rviz/properties/string_property.h>

namespace radar_test_tools
{
class DisplayStatusReport : public rviz::Display
{
public:
  DisplayStatusReport()
  {
    report_file_ = new rviz::StringProperty("Report File", "", "file the statuses are written to", this);
  }

  void update(float wall_dt, float /*ros_dt*/) override
  {
    since_report_ += wall_dt;
    if (since_report_ < kReportPeriod)
      return;
    since_report_ = 0;
    const std::string path = report_file_->getStdString();
    if (path.empty())
      return;
    std::string text;
    walk(context_->getRootDisplayGroup(), "", text);
    const std::string partial = path + ".partial";
    {
      std::ofstream out(partial);
      out << text;
    }
    std::rename(partial.c_str(), path.c_str());  // readers see whole reports only
  }

private:
  static constexpr float kReportPeriod = 0.5;  // s of wall time

  // Appends the status lists below `p`; `path` names p's display.
  void walk(rviz::Property* p, const std::string& path, std::string& text)
  {
    for (int i = 0; i < p->numChildren(); ++i)
    {
      rviz::Property* child = p->childAt(i);
      if (child == this)
        continue;
      if (rviz::StatusList* status = dynamic_cast<rviz::StatusList*>(child))
      {
        const std::string owner = path.empty() ? status->getName().toStdString() : path;
        text += word(status->getLevel()) + "\t" + owner + "\t(level)\n";
        for (int k = 0; k < status->numChildren(); ++k)
          if (rviz::StatusProperty* entry = dynamic_cast<rviz::StatusProperty*>(status->childAt(k)))
            text += word(entry->getLevel()) + "\t" + owner + "\t" + entry->getName().toStdString() + ": " +
                    entry->getValue().toString().toStdString() + "\n";
      }
      else if (dynamic_cast<rviz::Display*>(child))
        walk(child, (path.empty() ? "" : path + "/") + child->getName().toStdString(), text);
    }
  }

  static std::string word(rviz::StatusProperty::Level level)
  {
    return rviz::StatusProperty::statusWord(level).toStdString();
  }

  rviz::StringProperty* report_file_;
  float since_report_ = 0;
};
}  // namespace radar_test_tools

PLUGINLIB_EXPORT_CLASS(radar_test_tools::DisplayStatusReport, rviz::Display)
