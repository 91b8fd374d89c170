#ifndef RADAR_REPORT_RECORDED_ORDER_H
#define RADAR_REPORT_RECORDED_ORDER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rosbag/bag.h>
#include <rosbag/view.h>

namespace radar_report
{
// The messages of some topics of a bag (each topic once however often it is
// named) in recorded order: by receipt time, and messages of one receipt
// time in the order their topics first appear in the bag (the order the
// simulator writes a sample's chassis, frames and truth, all at the
// sample's time). rosbag::View leaves the order of equal receipt times open
// and, going from chunk to chunk and back where a sample spans two chunks,
// reads many of such a bag's chunks twice; this reads each of them once.
class RecordedOrder
{
public:
  RecordedOrder(const rosbag::Bag& bag, const std::vector<std::string>& topics);
  RecordedOrder(const RecordedOrder&) = delete;
  RecordedOrder& operator=(const RecordedOrder&) = delete;

  // The next message, or null after the last; valid until the next call.
  const rosbag::MessageInstance* next();

private:
  struct Topic
  {
    std::unique_ptr<rosbag::View> view;
    rosbag::View::iterator at;
    uint32_t first_connection;  // the lowest connection id of the topic
  };
  std::vector<Topic> topics_;
  Topic* taken_ = nullptr;  // the topic of the message last returned
};
}  // namespace radar_report

#endif
