// The verdicts a processed bag gave, kept by the sinks the report's judges
// hand them to, for tests that look at every verdict.
#ifndef RADAR_REPORT_TEST_JUDGED_VERDICTS_H
#define RADAR_REPORT_TEST_JUDGED_VERDICTS_H

#include <map>
#include <string>
#include <vector>

#include "area_gate/verdict_line.h"
#include "radar_report/bag_report.h"

struct JudgedVerdicts
{
  // By radar number as its topic writes it ("0", "00").
  std::map<std::string, std::vector<radar_check_msgs::Verdict>> verdicts;
  std::map<std::string, std::vector<radar_summary::FrameFacts>> facts;

  // The sinks that keep them (each radar's vector made before its judge
  // runs, so that judges on threads of their own touch only their own).
  radar_report::SinkFn sinks()
  {
    verdicts.clear();
    facts.clear();
    return [this](const radar_report::RadarRun& run) -> radar_report::VerdictSink
    {
      std::vector<radar_check_msgs::Verdict>& v = verdicts[run.radar_num];
      std::vector<radar_summary::FrameFacts>& f = facts[run.radar_num];
      return [&v, &f](const radar_check_msgs::Verdict& verdict, const radar_summary::FrameFacts& frame)
      {
        v.push_back(verdict);
        f.push_back(frame);
      };
    };
  }

  // The verdict lines of the radar, as the gate prints them.
  std::vector<std::string> lines(const std::string& radar_num) const
  {
    std::vector<std::string> out;
    const auto it = verdicts.find(radar_num);
    if (it != verdicts.end())
      for (const radar_check_msgs::Verdict& v : it->second)
        out.push_back(verdictLine(v));
    return out;
  }
};

#endif  // RADAR_REPORT_TEST_JUDGED_VERDICTS_H
