// Offline runs of the gate's frame processing over the messages of a bag.
#include "radar_report/bag_report.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>

#include <rosbag/bag.h>
#include <rosbag/view.h>

#include "area_gate/frame_pairing.h"
#include "area_gate/verdict_line.h"

namespace radar_report
{
namespace
{
const std::regex kRadarTopic("/?Radar_point_([0-9]+)");
const std::regex kTruthTopic("/?sim_truth_([0-9]+)");

// One radar's gate and the node's pairing, fed from the bag.
struct RadarChannel
{
  Area_Gate gate;
  RadarRun* run = nullptr;
  FramePairing pairing{[this](const radar_msgs::RadarTarget::ConstPtr& radar,
                              const radar_msgs::ChassisMsg::ConstPtr& chassis) { onPair(radar, chassis); }};

  void onPair(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis)
  {
    if (Area_Gate::shortestTargetArray(*radar) < radar->target_count)
      return;  // the node drops such a frame with a warning
    CheckArea area;
    run->verdicts.push_back(gate.processFrame(*radar, *chassis, area));
    run->lines.push_back(verdictLine(run->verdicts.back()));
    run->pairing_offsets.push_back((radar->header.stamp - chassis->header.stamp).toSec());
    const double expected = std::fabs(gate.expected_v);
    for (const pcl::PointXYZINormal& p : gate.cloud)
    {
      run->kept_dx.push_back(p.x - area.area_x);
      run->kept_dy.push_back(p.y - area.area_y);
      run->kept_dv.push_back(std::fabs(p.normal_x) - expected);
    }
  }
};

// A radar topic's number as the gate's radar_num, or "" when the name is not
// a radar topic the gate could serve.
std::string radarNumOf(const std::string& topic)
{
  std::smatch m;
  if (!std::regex_match(topic, m, kRadarTopic))
    return "";
  return Area_Gate::isRadarIndex(m[1]) ? std::string(m[1]) : "";
}

bool isChassisTopic(const std::string& topic) { return topic == "/Chassis_RTK" || topic == "Chassis_RTK"; }

template <typename M>
std::string typeError(const rosbag::ConnectionInfo& c)
{
  if (c.datatype == ros::message_traits::datatype<M>() && c.md5sum == ros::message_traits::md5sum<M>())
    return "";
  return "topic " + c.topic + " holds " + c.datatype + " (md5 " + c.md5sum + "), not " +
         ros::message_traits::datatype<M>();
}
}  // namespace

Spread spreadOf(std::vector<double> values)
{
  Spread s;
  s.count = values.size();
  if (values.empty())
    return s;
  for (double v : values)
    if (std::fabs(v) > std::fabs(s.largest))
      s.largest = v;
  const size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  s.median = values[mid];
  if (values.size() % 2 == 0)
    s.median = (s.median + *std::max_element(values.begin(), values.begin() + mid)) / 2;
  return s;
}

std::string processBag(const std::string& path, const GateSetup& setup, const std::vector<int>& radars,
                       BagReport& report, const ProgressFn& progress)
{
  report = BagReport();
  report.bag = path;
  rosbag::Bag bag;
  try
  {
    bag.open(path, rosbag::bagmode::Read);
  }
  catch (const rosbag::BagException& e)
  {
    return std::string("cannot be read: ") + e.what();
  }

  // Which topics: the chassis and the radars, each of its own type.
  std::string chassis_topic;
  std::vector<std::pair<int, std::string>> found;                 // radar number, topic
  std::vector<std::pair<std::string, std::string>> truth_topics;  // radar number as named, topic
  try
  {
    rosbag::View all(bag);
    for (const rosbag::ConnectionInfo* c : all.getConnections())
    {
      if (isChassisTopic(c->topic))
      {
        const std::string error = typeError<radar_msgs::ChassisMsg>(*c);
        if (!error.empty())
          return error;
        chassis_topic = c->topic;
        continue;
      }
      std::smatch truth;
      if (std::regex_match(c->topic, truth, kTruthTopic) && typeError<radar_check_msgs::SimTruth>(*c).empty())
      {
        truth_topics.emplace_back(truth[1], c->topic);
        continue;
      }
      const std::string num = radarNumOf(c->topic);
      if (num.empty())
        continue;
      const int n = std::stoi(num);
      if (!radars.empty() && (std::find(radars.begin(), radars.end(), n) == radars.end() || num.size() != 1))
        continue;
      const std::string error = typeError<radar_msgs::RadarTarget>(*c);
      if (!error.empty())
        return error;
      if (std::none_of(found.begin(), found.end(),
                       [&](const std::pair<int, std::string>& f) { return f.second == c->topic; }))
        found.emplace_back(n, c->topic);
    }
  }
  catch (const rosbag::BagException& e)
  {
    return std::string("cannot be read: ") + e.what();
  }
  if (chassis_topic.empty())
    return "no chassis topic /Chassis_RTK in the bag";
  for (int n : radars)
    if (std::none_of(found.begin(), found.end(), [&](const std::pair<int, std::string>& f) { return f.first == n; }))
      return "no topic Radar_point_" + std::to_string(n) + " in the bag";
  if (found.empty())
    return "no radar topic Radar_point_<n> in the bag";
  std::sort(found.begin(), found.end());

  report.radars.resize(found.size());
  std::vector<std::unique_ptr<RadarChannel>> channels;
  std::vector<std::string> topics = {chassis_topic};
  for (size_t i = 0; i < found.size(); ++i)
  {
    RadarRun& run = report.radars[i];
    run.topic = found[i].second;
    run.radar_num = radarNumOf(run.topic);
    std::unique_ptr<RadarChannel> channel(new RadarChannel);
    channel->gate = setup.gate;
    channel->run = &run;
    channel->gate.radar_num = run.radar_num;
    channel->gate.pub_name = "pcl_" + run.radar_num;
    channel->gate.loadCalibration(setup.calib_file);
    channels.push_back(std::move(channel));
    topics.push_back(run.topic);
  }
  const size_t radar_topics_end = topics.size();
  for (const std::pair<std::string, std::string>& t : truth_topics)
    for (const RadarRun& run : report.radars)
      if (t.first == run.radar_num && std::find(topics.begin(), topics.end(), t.second) == topics.end())
        topics.push_back(t.second);

  try
  {
    rosbag::View radar_view(
        bag, rosbag::TopicQuery(std::vector<std::string>(topics.begin() + 1, topics.begin() + radar_topics_end)));
    report.frames = radar_view.size();
    rosbag::View view(bag, rosbag::TopicQuery(topics));
    size_t done = 0;
    for (const rosbag::MessageInstance& m : view)
    {
      if (m.getTopic() == chassis_topic)
      {
        const radar_msgs::ChassisMsg::ConstPtr chassis = m.instantiate<radar_msgs::ChassisMsg>();
        const ros::MessageEvent<radar_msgs::ChassisMsg const> event(chassis, m.getTime());
        for (const std::unique_ptr<RadarChannel>& c : channels)
          c->pairing.addChassis(event);
        continue;
      }
      if (std::find(topics.begin() + radar_topics_end, topics.end(), m.getTopic()) != topics.end())
      {
        report.truth.push_back(*m.instantiate<radar_check_msgs::SimTruth>());
        continue;
      }
      for (const std::unique_ptr<RadarChannel>& c : channels)
        if (c->run->topic == m.getTopic())
          c->pairing.addRadar(
              ros::MessageEvent<radar_msgs::RadarTarget const>(m.instantiate<radar_msgs::RadarTarget>(), m.getTime()));
      if (progress)
        progress(++done, report.frames);
    }
  }
  catch (const rosbag::BagException& e)
  {
    return std::string("cannot be read: ") + e.what();
  }
  catch (const ros::Exception& e)
  {
    return std::string("holds a message that cannot be read: ") + e.what();
  }
  return "";
}
}  // namespace radar_report
