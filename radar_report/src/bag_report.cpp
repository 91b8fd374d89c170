// Offline runs of the gate's frame processing over the messages of a bag.
#include "radar_report/bag_report.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <rosbag/bag.h>
#include <rosbag/view.h>
#include <radar_names/topics.h>

#include "area_gate/drive_setup.h"
#include "radar_report/on_threads.h"
#include "radar_report/recorded_order.h"

namespace radar_report
{
namespace
{

// Objects handed back once nothing holds them any more, to be filled again:
// a radar message's arrays, or a message's bytes, keep their storage, so that
// reading a frame into one allocates nothing. The one given back longest ago
// is filled first: the thread that read it last has let go of its memory by
// then, and filling memory another CPU has just read costs more.
template <typename T>
class Pool
{
public:
  // An object of the pool, or a new one when every one is held; back in the
  // pool when its last holder lets go, on whichever thread.
  static boost::shared_ptr<T> take(const std::shared_ptr<Pool>& pool)
  {
    std::unique_ptr<T> object;
    {
      std::lock_guard<std::mutex> lock(pool->mutex_);
      if (!pool->free_.empty())
      {
        object = std::move(pool->free_.front());
        pool->free_.pop_front();
      }
    }
    if (!object)
      object.reset(new T);
    return boost::shared_ptr<T>(object.release(),
                                [pool](T* o)
                                {
                                  std::lock_guard<std::mutex> lock(pool->mutex_);
                                  pool->free_.emplace_back(o);
                                });
  }

private:
  std::mutex mutex_;
  std::deque<std::unique_ptr<T>> free_;  // the most recently given back last
};

// One message of the bag, instantiated, or a radar message's bytes for the
// consumer of its channel to instantiate.
struct BagMessage
{
  enum Kind
  {
    kChassis,
    kRadar,
    kTruth,
  };
  Kind kind = kChassis;
  size_t channel = 0;  // kRadar: index of the radar's channel
  size_t index = 0;    // in recorded order
  ros::Time received;  // the bag's receipt time
  radar_msgs::ChassisMsg::ConstPtr chassis;
  boost::shared_ptr<const std::vector<uint8_t>> radar_bytes;
  radar_check_msgs::SimTruth::ConstPtr truth;

  // The radar message, instantiated from its bytes into a message of `pool`.
  radar_msgs::RadarTarget::ConstPtr radar(const std::shared_ptr<Pool<radar_msgs::RadarTarget>>& pool) const
  {
    const radar_msgs::RadarTarget::Ptr message = Pool<radar_msgs::RadarTarget>::take(pool);
    ros::serialization::IStream in(const_cast<uint8_t*>(radar_bytes->data()),
                                   static_cast<uint32_t>(radar_bytes->size()));
    ros::serialization::deserialize(in, *message);
    return message;
  }
};

// Reads and instantiates messages in recorded order (read() runs on a thread
// of its own; the radar messages only read, into buffers of a pool, for their
// channels' consumers to instantiate) and hands every batch, in recorded
// order, to each of `consumers` consumers (shared, never copied), at most
// kBatchesAhead batches ahead of the slowest. Only read() touches the bag.
class BagReader
{
public:
  using Batch = std::shared_ptr<const std::vector<BagMessage>>;

  // `kinds`: what each topic of `messages` is (chassis, a radar's channel or
  // truth).
  BagReader(RecordedOrder& messages, const std::map<std::string, std::pair<BagMessage::Kind, size_t>>& kinds,
            size_t consumers)
    : messages_(messages), kinds_(kinds), next_(consumers, 0)
  {
  }

  // Reads the bag to its end, or until every consumer has left.
  void read()
  {
    std::unique_ptr<std::vector<BagMessage>> batch(new std::vector<BagMessage>);
    batch->reserve(kBatchMessages);
    const auto pool = std::make_shared<Pool<std::vector<uint8_t>>>();
    size_t index = 0, batch_bytes = 0;
    try
    {
      while (const rosbag::MessageInstance* next = messages_.next())
      {
        const rosbag::MessageInstance& m = *next;
        const auto kind = kinds_.find(m.getTopic());
        if (kind == kinds_.end())
          continue;
        BagMessage message;
        message.kind = kind->second.first;
        message.channel = kind->second.second;
        message.index = index++;
        message.received = m.getTime();
        if (message.kind == BagMessage::kChassis)
          message.chassis = m.instantiate<radar_msgs::ChassisMsg>();
        else if (message.kind == BagMessage::kRadar)
        {
          const boost::shared_ptr<std::vector<uint8_t>> bytes = Pool<std::vector<uint8_t>>::take(pool);
          ByteStream stream{*bytes};
          m.write(stream);
          batch_bytes += bytes->size();
          message.radar_bytes = bytes;
        }
        else
          message.truth = m.instantiate<radar_check_msgs::SimTruth>();
        batch->push_back(std::move(message));
        if (batch->size() == kBatchMessages || batch_bytes >= kBatchBytes)
        {
          if (!hand(std::move(batch)))
            return;
          batch.reset(new std::vector<BagMessage>);
          batch->reserve(kBatchMessages);
          batch_bytes = 0;
        }
      }
    }
    catch (...)
    {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = std::current_exception();
      error_at_ = index;
    }
    if (!batch->empty())
      hand(std::move(batch));
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }

  // Consumer `c`'s next batch in recorded order; null after the last.
  // Rethrows what reading threw.
  Batch next(size_t c)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return next_[c] < first_ + batches_.size() || done_; });
    if (next_[c] == first_ + batches_.size())
    {
      if (error_)
        std::rethrow_exception(error_);
      return nullptr;
    }
    const Batch batch = batches_[next_[c]++ - first_];
    trim();
    return batch;
  }

  // The index in recorded order of the message reading failed at.
  size_t errorAt()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_at_;
  }

  // Consumer `c` takes no more batches.
  void leave(size_t c)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    next_[c] = kGone;
    trim();
    changed_.notify_all();  // the reader stops once every consumer has left
  }

private:
  // A batch holds up to kBatchMessages messages or radar frames of about
  // kBatchBytes (as serialised), whichever comes first: few hand-overs for
  // small frames, little memory in flight for large ones.
  static const size_t kBatchMessages = 128;
  static const size_t kBatchBytes = size_t(1) << 19;
  static const size_t kBatchesAhead = 8;
  static const size_t kGone = static_cast<size_t>(-1);

  // Where rosbag copies a radar message's bytes to.
  struct ByteStream
  {
    std::vector<uint8_t>& buffer;
    uint8_t* advance(uint32_t size)
    {
      buffer.resize(size);
      return buffer.data();
    }
  };

  // Queues the batch; false when the consumers are gone.
  bool hand(std::unique_ptr<std::vector<BagMessage>> batch)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto gone = [this] { return std::all_of(next_.begin(), next_.end(), [](size_t n) { return n == kGone; }); };
    changed_.wait(lock, [&] { return batches_.size() < kBatchesAhead || gone(); });
    if (gone())
      return false;
    batches_.emplace_back(std::move(batch));
    changed_.notify_all();
    return true;
  }

  // Drops the batches every consumer has taken; wakes the reader when that
  // made room.
  void trim()
  {
    const size_t slowest = *std::min_element(next_.begin(), next_.end());
    if (batches_.empty() || first_ >= slowest)
      return;
    do
    {
      batches_.pop_front();
      ++first_;
    } while (!batches_.empty() && first_ < slowest);
    changed_.notify_all();
  }

  RecordedOrder& messages_;
  const std::map<std::string, std::pair<BagMessage::Kind, size_t>>& kinds_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> batches_;
  size_t first_ = 0;          // index of batches_.front() among all batches
  std::vector<size_t> next_;  // per consumer: index of its next batch, kGone once it left
  bool done_ = false;
  std::exception_ptr error_;
  size_t error_at_ = 0;
};

// The CPUs this process may run on (at least 1).
size_t usableCpus()
{
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    return 1;
  return static_cast<size_t>(std::max(1, CPU_COUNT(&allowed)));
}

// The chassis topic, global or as written relative in a bag.
bool isChassisTopic(const std::string& topic)
{
  return topic == radar_names::kChassisTopic || topic == radar_names::kChassisTopic + 1;
}

template <typename M>
std::string typeError(const rosbag::ConnectionInfo& c)
{
  if (c.datatype == ros::message_traits::datatype<M>() && c.md5sum == ros::message_traits::md5sum<M>())
    return "";
  return "topic " + c.topic + " holds " + c.datatype + " (md5 " + c.md5sum + "), not " +
         ros::message_traits::datatype<M>();
}
}  // namespace

std::string openBag(const std::string& path, rosbag::Bag& bag)
{
  try
  {
    bag.open(path, rosbag::bagmode::Read);
  }
  catch (const rosbag::BagUnindexedException& e)
  {
    // What a recorder leaves when it is killed before it closes the bag.
    return std::string("cannot be read: ") + e.what() + " (a recording cut off before its end: `rosbag reindex " +
           path + "` recovers it)";
  }
  catch (const rosbag::BagException& e)
  {
    return std::string("cannot be read: ") + e.what();
  }
  return "";
}

std::string processBag(const std::string& path, const GateSetup& setup, const std::vector<int>& radars,
                       BagReport& report, const ProgressFn& progress, const SinkFn& sinks)
{
  rosbag::Bag bag;
  const std::string error = openBag(path, bag);
  if (!error.empty())
  {
    report = BagReport();
    report.bag = path;
    report.summary = radar_summary::DriveSummary({}, setup.pass_distance);
    return error;
  }
  return processOpenBag(bag, path, setup, radars, report, progress, sinks);
}

namespace
{
// The topics of a bag that a report reads.
struct BagTopics
{
  std::string chassis;
  struct Radar
  {
    int number;
    std::string num;  // as the topic writes it: "0", "00"
    std::string topic;
  };
  std::vector<Radar> radars;  // by radar number
  // The simulator's truth about those radars: its topic and the index of its
  // radar in `radars`.
  struct Truth
  {
    std::string topic;
    size_t radar;
  };
  std::vector<Truth> truth;
};

// A topic name of a bag resolved as a node in the root namespace resolves it.
std::string resolved(const std::string& topic) { return !topic.empty() && topic[0] == '/' ? topic : "/" + topic; }

// Finds the chassis topic, the topics of `radars` (empty: every radar topic
// of the bag) and the simulator's truth about them, each checked for its
// type. Returns an empty string, else why the bag cannot be reported
// (nothing to pair with, a radar missing, or one radar under two names).
std::string findTopics(rosbag::Bag& bag, const std::vector<int>& radars, BagTopics& topics)
{
  std::vector<std::pair<std::string, std::string>> truth_topics;  // radar number as named, topic
  for (const rosbag::ConnectionInfo* c : rosbag::View(bag).getConnections())
  {
    if (isChassisTopic(c->topic))
    {
      const std::string error = typeError<radar_msgs::ChassisMsg>(*c);
      if (!error.empty())
        return error;
      topics.chassis = c->topic;
      continue;
    }
    const std::string truth =
        radar_names::radarNumberOfTopic(c->topic, radar_names::kTruthPrefix, radar_names::NameForm::kTopic);
    if (!truth.empty() && typeError<radar_check_msgs::SimTruth>(*c).empty())
    {
      truth_topics.emplace_back(truth, c->topic);
      continue;
    }
    const std::string num =
        radar_names::radarNumberOfTopic(c->topic, radar_names::kRadarPrefix, radar_names::NameForm::kTopic);
    if (num.empty())
      continue;
    const int n = std::stoi(num);
    if (!radars.empty() && (std::find(radars.begin(), radars.end(), n) == radars.end() || num.size() != 1))
      continue;
    const std::string error = typeError<radar_msgs::RadarTarget>(*c);
    if (!error.empty())
      return error;
    // A radar is its topic's resolved name: "Radar_point_0" as recorded
    // relative is "/Radar_point_0".
    const auto same = std::find_if(topics.radars.begin(), topics.radars.end(),
                                   [&](const BagTopics::Radar& r) { return resolved(r.topic) == resolved(c->topic); });
    if (same == topics.radars.end())
      topics.radars.push_back(BagTopics::Radar{n, num, c->topic});
    else if (same->topic != c->topic)
      return "radar " + resolved(c->topic) + " is recorded under two names, " + same->topic + " and " + c->topic;
  }
  if (topics.chassis.empty())
    return std::string("no chassis topic ") + radar_names::kChassisTopic + " in the bag";
  if (rosbag::View(bag, rosbag::TopicQuery(topics.chassis)).size() == 0)
    return "the chassis topic " + topics.chassis + " holds no message";
  for (int n : radars)
    if (std::none_of(topics.radars.begin(), topics.radars.end(),
                     [&](const BagTopics::Radar& r) { return r.number == n; }))
      return "no topic " + radar_names::radarTopic(n) + " in the bag";
  if (topics.radars.empty())
    return std::string("no radar topic ") + radar_names::kRadarPrefix + "<n> in the bag";
  std::sort(topics.radars.begin(), topics.radars.end(),
            [](const BagTopics::Radar& a, const BagTopics::Radar& b)
            { return a.number != b.number ? a.number < b.number : a.topic < b.topic; });
  for (const std::pair<std::string, std::string>& t : truth_topics)
    for (size_t i = 0; i < topics.radars.size(); ++i)
      if (t.first == topics.radars[i].num &&
          std::none_of(topics.truth.begin(), topics.truth.end(),
                       [&](const BagTopics::Truth& known) { return known.topic == t.second; }))
        topics.truth.push_back(BagTopics::Truth{t.second, i});
  return "";
}

// Where a consumer of the reader stopped: the index in recorded order of the
// message it failed at, and what it threw (null when it did not).
using Failure = std::pair<size_t, std::exception_ptr>;

// Consumer `k` of `consumers`: feeds every batch of `reader` to the judges i
// with i % consumers == k (a radar's truth to its judge); consumer 0 also
// takes the track, the count of truth messages and the progress.
Failure consume(BagReader& reader, size_t k, size_t consumers, const std::vector<std::unique_ptr<RadarJudge>>& judges,
                const GateSetup& setup, BagReport& report, const ProgressFn& progress)
{
  const auto messages = std::make_shared<Pool<radar_msgs::RadarTarget>>();
  size_t at = 0, done = 0;
  Failure failure{0, nullptr};
  try
  {
    for (;;)
    {
      BagReader::Batch batch;
      try
      {
        batch = reader.next(k);
      }
      catch (...)
      {
        at = reader.errorAt();
        throw;
      }
      if (!batch)
        break;
      for (const BagMessage& m : *batch)
      {
        at = m.index;
        if (m.kind == BagMessage::kChassis)
        {
          const ros::MessageEvent<radar_msgs::ChassisMsg const> event(m.chassis, m.received);
          if (k == 0)
            report.track.add(vehicleOnPlane(setup.gate, *m.chassis));
          for (size_t i = k; i < judges.size(); i += consumers)
            judges[i]->addChassis(event, m.index);
        }
        else if (m.kind == BagMessage::kTruth)
        {
          if (k == 0)
            ++report.truth;
          if (m.channel % consumers == k)
            judges[m.channel]->addTruth(*m.truth);
        }
        else
        {
          if (m.channel % consumers == k)
            judges[m.channel]->addRadar(ros::MessageEvent<radar_msgs::RadarTarget const>(m.radar(messages), m.received),
                                        m.index);
          ++done;
          if (k == 0 && progress)
            progress(done, report.frames);
        }
      }
    }
  }
  catch (...)
  {
    failure = {at, std::current_exception()};
  }
  reader.leave(k);
  return failure;
}

// Feeds the messages of `topics` in recorded order to `judges` (one per
// radar of `topics`, in its order): the bag read on a thread of its own, the
// judges on up to one thread fewer than the CPUs the process may use, but on
// two threads where it may use two. The reader needs about half the judges'
// CPU time, so on two CPUs two judging threads beside it keep both busy;
// past that, a thread more than CPUs slows it down.
// Rethrows what a single thread would have met first.
void feedInRecordedOrder(rosbag::Bag& bag, const BagTopics& topics,
                         const std::vector<std::unique_ptr<RadarJudge>>& judges, const GateSetup& setup,
                         BagReport& report, const ProgressFn& progress)
{
  std::vector<std::string> radar_topics, all = {topics.chassis};
  std::map<std::string, std::pair<BagMessage::Kind, size_t>> kinds;
  kinds[topics.chassis] = {BagMessage::kChassis, 0};
  for (size_t i = 0; i < topics.radars.size(); ++i)
  {
    radar_topics.push_back(topics.radars[i].topic);
    kinds[topics.radars[i].topic] = {BagMessage::kRadar, i};
  }
  for (const BagTopics::Truth& t : topics.truth)
    kinds[t.topic] = {BagMessage::kTruth, t.radar};
  all.insert(all.end(), radar_topics.begin(), radar_topics.end());
  for (const BagTopics::Truth& t : topics.truth)
    all.push_back(t.topic);
  report.frames = rosbag::View(bag, rosbag::TopicQuery(radar_topics)).size();
  RecordedOrder messages(bag, all);
  const size_t cpus = usableCpus();
  const size_t consumers =
      std::max<size_t>(1, std::min(judges.size(), std::max<size_t>(std::min<size_t>(cpus, 2), cpus - 1)));
  BagReader reader(messages, kinds, consumers);
  std::vector<Failure> failures(consumers);
  onThreads(consumers + 1,
            [&](size_t k)
            {
              if (k == consumers)
                reader.read();
              else
                failures[k] = consume(reader, k, consumers, judges, setup, report, progress);
            });
  const auto first =
      std::min_element(failures.begin(), failures.end(),
                       [](const Failure& a, const Failure& b) { return a.second && (!b.second || a.first < b.first); });
  if (first->second)
    std::rethrow_exception(first->second);
}
}  // namespace

std::string processOpenBag(rosbag::Bag& bag, const std::string& path, const GateSetup& setup,
                           const std::vector<int>& radars, BagReport& report, const ProgressFn& progress,
                           const SinkFn& sinks)
{
  report = BagReport();
  report.bag = path;
  report.summary = radar_summary::DriveSummary({}, setup.pass_distance);
  std::vector<std::unique_ptr<RadarJudge>> judges;
  try
  {
    BagTopics topics;
    const std::string error = findTopics(bag, radars, topics);
    if (!error.empty())
      return error;
    report.radars.resize(topics.radars.size());
    for (size_t i = 0; i < topics.radars.size(); ++i)
    {
      const BagTopics::Radar& r = topics.radars[i];
      judges.emplace_back(new RadarJudge(setup, r.number, r.num, r.topic, report.radars[i]));
      if (sinks)
        judges.back()->setSink(sinks(report.radars[i]));
    }
    feedInRecordedOrder(bag, topics, judges, setup, report, progress);
    for (const std::unique_ptr<RadarJudge>& j : judges)
      j->finish();
    gatherJudges(judges, report);
  }
  catch (const rosbag::BagException& e)
  {
    return std::string("cannot be read: ") + e.what();
  }
  catch (const ros::Exception& e)
  {
    return std::string("holds a message that cannot be read: ") + e.what();
  }
  // Each radar's mounting estimated on a thread of its own.
  onThreads(judges.size(), [&](size_t i) { judges[i]->finishMounting(); });
  return "";
}

}  // namespace radar_report
