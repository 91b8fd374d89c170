/*
 * Merges the messages of several topics of a bag into one sequence ordered by recording time. The
 * constructor opens one view per topic that has messages, and next() picks the earliest of their
 * current messages. A topic is advanced only at the following call, so the pointer next() returns
 * is good until then. Once the topics run out, next() returns null.
 */
#include "radar_report/recorded_order.h"

#include <algorithm>

namespace radar_report
{
RecordedOrder::RecordedOrder(const rosbag::Bag& bag, const std::vector<std::string>& topics)
{
  // A topic named twice would get two views and deliver its messages twice.
  std::vector<std::string> names = topics;
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names)
  {
    Topic topic;
    // The view lives on the heap because its iterator refers back to it, while the Topic itself
    // moves when topics_ grows or loses an element.
    topic.view.reset(new rosbag::View(bag, rosbag::TopicQuery(name)));
    topic.at = topic.view->begin();
    if (topic.at == topic.view->end())
      continue;
    const std::vector<const rosbag::ConnectionInfo*> connections = topic.view->getConnections();
    topic.first_connection = (*std::min_element(connections.begin(), connections.end(),
                                                [](const rosbag::ConnectionInfo* a, const rosbag::ConnectionInfo* b)
                                                { return a->id < b->id; }))
                                 ->id;
    topics_.push_back(std::move(topic));
  }
}

const rosbag::MessageInstance* RecordedOrder::next()
{
  if (taken_ && ++taken_->at == taken_->view->end())
    topics_.erase(topics_.begin() + (taken_ - topics_.data()));
  // The erase shifts later topics down, so the old pointer must not be used again and the search
  // starts afresh.
  taken_ = nullptr;
  for (Topic& topic : topics_)
  {
    if (!taken_)
    {
      taken_ = &topic;
      continue;
    }
    // On equal stamps the topic with the lowest connection id goes first, which keeps the order
    // the same on each run: with ids 4 and 2 both at 10.0 s, the topic with id 2 is taken.
    const ros::Time time = topic.at->getTime(), best = taken_->at->getTime();
    if (time < best || (time == best && topic.first_connection < taken_->first_connection))
      taken_ = &topic;
  }
  return taken_ ? &*taken_->at : nullptr;
}
}  // namespace radar_report
