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
#include <radar_geometry/geodesy.h>
#include <radar_names/topics.h>

#include "area_gate/frame_pairing.h"
#include "area_gate/pairing_log.h"
#include "area_gate/verdict_line.h"
#include "radar_report/on_threads.h"
#include "radar_report/recorded_order.h"
#include "radar_report/report_mounting.h"

namespace radar_report
{
namespace
{

// A vehicle-frame point of a vehicle at `vehicle` (east and north of the
// object, m) heading `heading_enu` (degrees counter-clockwise from east) on
// the local plane.
PlanePoint onPlane(const PlanePoint& vehicle, double heading_enu, const pointXY& p)
{
  const double h = heading_enu * radar_geometry::kPi / 180;
  return PlanePoint{static_cast<float>(vehicle.east + p.x * std::cos(h) - p.y * std::sin(h)),
                    static_cast<float>(vehicle.north + p.x * std::sin(h) + p.y * std::cos(h))};
}

// The vehicle of a chassis sample on the local plane of the gate's object.
PlanePoint vehicleOnPlane(const Area_Gate& gate, const radar_msgs::ChassisMsg& chassis)
{
  const pointXY p =
      Area_Gate::DistanceFromA2BXY(pointLONandLAT{gate.core.params.target_longitude, gate.core.params.target_latitude},
                                   pointLONandLAT{chassis.longitude, chassis.latitude}, 0);
  return PlanePoint{static_cast<float>(p.x), static_cast<float>(p.y)};
}

// One radar's gate and the node's pairing, fed from the bag. Touches only its
// own run and state, so that the channels of a bag run on threads of their
// own; what the report gathers across radars is entered afterwards.
struct RadarChannel
{
  RadarChannel(const Area_Gate& configured, RadarRun& run) : gate(configured), run(&run)
  {
    PairingLimits limits;
    limits.max_pair_offset_s = gate.core.params.max_pair_offset;
    pairing.reset(new FramePairing(
        [this](const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis)
        { return onPair(radar, chassis); },
        limits, pairingLog(limits, WarningClock::kReceipt)));
  }

  Area_Gate gate;
  RadarRun* run;
  const radar_geometry::SensorModel* sensors = nullptr;
  int radar_number = 0;
  // Index in recorded order of the message being fed; past the last while the
  // pairing finishes.
  size_t message = 0;
  std::unique_ptr<radar_mounting::MountingEstimator> mounting;
  std::unique_ptr<FramePairing> pairing;

  // A judged frame's check area outline, for the one nearest the vehicle.
  struct Outline
  {
    size_t message;  // the message (in recorded order) that released the frame
    double distance_m;
    radar_msgs::ChassisMsg::ConstPtr chassis;
    std::vector<pointXY> points;
  };
  std::vector<Outline> outlines;

  bool onPair(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis)
  {
    if (Area_Gate::shortestTargetArray(*radar) < radar->target_count)
      return false;  // the node drops such a frame with a warning
    const area_gate::FrameResult& result = gate.processFrame(*radar, *chassis);
    const CheckArea& area = result.area;
    run->verdicts.push_back(gate.verdictOf(result, *radar));
    run->pairing_offsets.push_back((radar->header.stamp - chassis->header.stamp).toSec());
    mounting->addFrame(*radar, *chassis);
    radar_summary::FrameFacts facts;
    facts.distance_m = std::hypot(area.area_x, area.area_y);
    facts.in_view = sensors->inView(radar_number, run->mounting, area.area_x, area.area_y) ? 1 : 0;
    run->facts.push_back(facts);
    const double expected = std::fabs(result.expected_v);
    const uint32_t index = static_cast<uint32_t>(run->verdicts.size() - 1);
    for (const area_gate::KeptTarget& p : result.kept)
    {
      run->kept_dx.push_back(p.x - area.area_x);
      run->kept_dy.push_back(p.y - area.area_y);
      run->kept_dv.push_back(std::fabs(p.radial_velocity) - expected);
      run->kept_area_x.push_back(area.area_x);
      run->kept_verdict.push_back(index);
    }
    std::array<std::vector<pointXY>, 3> area_outlines = area.outlines();
    outlines.push_back(Outline{message, facts.distance_m, chassis, std::move(area_outlines[0])});
    return true;
  }
};

// Enters the channels' verdicts in the summary and picks the outline of the
// area nearest the vehicle: the first judged frame, in the order one thread
// feeding the channels in turn judges them, that comes nearer than the one
// held, or any while the one held has no outline.
void gatherChannels(const std::vector<std::unique_ptr<RadarChannel>>& channels, BagReport& report)
{
  using Judged = std::pair<const RadarChannel*, const RadarChannel::Outline*>;
  std::vector<Judged> order;
  for (const std::unique_ptr<RadarChannel>& c : channels)
  {
    for (size_t i = 0; i < c->run->verdicts.size(); ++i)
      report.summary.add(c->run->verdicts[i], c->run->facts[i]);
    for (const RadarChannel::Outline& o : c->outlines)
      order.emplace_back(c.get(), &o);
  }
  // Within a message the channels were fed in turn, each in its own order.
  std::stable_sort(order.begin(), order.end(),
                   [](const Judged& a, const Judged& b) { return a.second->message < b.second->message; });
  const Judged* nearest = nullptr;
  for (const Judged& o : order)
    if (!nearest || nearest->second->points.empty() || o.second->distance_m < nearest->second->distance_m)
      nearest = &o;
  report.area_outline.clear();
  if (!nearest)
    return;
  const Area_Gate& gate = nearest->first->gate;
  const RadarChannel::Outline& outline = *nearest->second;
  const PlanePoint vehicle = vehicleOnPlane(gate, *outline.chassis);
  const double heading = Area_Gate::heading2enu(outline.chassis->heading);
  for (const pointXY& p : outline.points)
    report.area_outline.push_back(onPlane(vehicle, heading, p));
}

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

// Reads and instantiates messages in recorded order on a thread of its own (the
// radar messages only read, into buffers of a pool, for their channels'
// consumers to instantiate) and hands every batch, in recorded order, to each
// of `consumers` consumers (shared, never copied), at most kBatchesAhead
// batches ahead of the slowest. Only this thread touches the bag while the
// reader lives.
class BagReader
{
public:
  using Batch = std::shared_ptr<const std::vector<BagMessage>>;

  // `kinds`: what each topic of `messages` is (chassis, a radar's channel or
  // truth).
  BagReader(RecordedOrder& messages, const std::map<std::string, std::pair<BagMessage::Kind, size_t>>& kinds,
            size_t consumers)
    : messages_(messages), kinds_(kinds), next_(consumers, 0), thread_([this] { read(); })
  {
  }
  ~BagReader()
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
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
  }

private:
  static const size_t kBatchSize = 32;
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

  void read()
  {
    std::unique_ptr<std::vector<BagMessage>> batch(new std::vector<BagMessage>);
    const auto pool = std::make_shared<Pool<std::vector<uint8_t>>>();
    size_t index = 0;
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
          message.radar_bytes = bytes;
        }
        else
          message.truth = m.instantiate<radar_check_msgs::SimTruth>();
        batch->push_back(std::move(message));
        if (batch->size() == kBatchSize)
        {
          if (!hand(std::move(batch)))
            return;
          batch.reset(new std::vector<BagMessage>);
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

  // Queues the batch; false when the consumers are gone.
  bool hand(std::unique_ptr<std::vector<BagMessage>> batch)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return batches_.size() < kBatchesAhead || stop_; });
    if (stop_)
      return false;
    batches_.emplace_back(std::move(batch));
    changed_.notify_all();
    return true;
  }

  // Drops the batches every consumer has taken; wakes the others.
  void trim()
  {
    const size_t slowest = *std::min_element(next_.begin(), next_.end());
    while (!batches_.empty() && first_ < slowest)
    {
      batches_.pop_front();
      ++first_;
    }
    changed_.notify_all();
  }

  RecordedOrder& messages_;
  const std::map<std::string, std::pair<BagMessage::Kind, size_t>>& kinds_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> batches_;
  size_t first_ = 0;          // index of batches_.front() among all batches
  std::vector<size_t> next_;  // per consumer: index of its next batch, kGone once it left
  bool done_ = false, stop_ = false;
  std::exception_ptr error_;
  size_t error_at_ = 0;
  std::thread thread_;  // last: starts once the rest is set up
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

// The digits after `prefix` of a topic named "[/]<prefix><digits>", or "".
std::string numberAfter(const std::string& topic, const std::string& prefix)
{
  const size_t start = (!topic.empty() && topic[0] == '/') + prefix.size();
  if (topic.size() <= start || topic.compare(start - prefix.size(), prefix.size(), prefix) != 0 ||
      topic.find_first_not_of("0123456789", start) != std::string::npos)
    return "";
  return topic.substr(start);
}

// A radar topic's number as the gate's radar_num, or "" when the name is not
// a radar topic the gate could serve.
std::string radarNumOf(const std::string& topic)
{
  const std::string num = numberAfter(topic, radar_names::kRadarPrefix);
  return !num.empty() && Area_Gate::isRadarIndex(num) ? num : "";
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

std::vector<std::string> RadarRun::lines() const
{
  std::vector<std::string> out;
  out.reserve(verdicts.size());
  for (const radar_check_msgs::Verdict& v : verdicts)
    out.push_back(verdictLine(v));
  return out;
}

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
                       BagReport& report, const ProgressFn& progress)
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
  return processOpenBag(bag, path, setup, radars, report, progress);
}

std::string processOpenBag(rosbag::Bag& bag, const std::string& path, const GateSetup& setup,
                           const std::vector<int>& radars, BagReport& report, const ProgressFn& progress)
{
  report = BagReport();
  report.bag = path;
  report.summary = radar_summary::DriveSummary({}, setup.pass_distance);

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
      const std::string truth = numberAfter(c->topic, radar_names::kTruthPrefix);
      if (!truth.empty() && typeError<radar_check_msgs::SimTruth>(*c).empty())
      {
        truth_topics.emplace_back(truth, c->topic);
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
    return std::string("no chassis topic ") + radar_names::kChassisTopic + " in the bag";
  if (rosbag::View(bag, rosbag::TopicQuery(chassis_topic)).size() == 0)
    return "the chassis topic " + chassis_topic + " holds no message";
  for (int n : radars)
    if (std::none_of(found.begin(), found.end(), [&](const std::pair<int, std::string>& f) { return f.first == n; }))
      return "no topic " + radar_names::radarTopic(n) + " in the bag";
  if (found.empty())
    return std::string("no radar topic ") + radar_names::kRadarPrefix + "<n> in the bag";
  std::sort(found.begin(), found.end());

  report.radars.resize(found.size());
  std::vector<std::unique_ptr<RadarChannel>> channels;
  std::vector<std::string> topics = {chassis_topic};
  for (size_t i = 0; i < found.size(); ++i)
  {
    RadarRun& run = report.radars[i];
    run.topic = found[i].second;
    run.radar_num = radarNumOf(run.topic);
    std::unique_ptr<RadarChannel> channel(new RadarChannel(setup.gateOf(run.radar_num), run));
    channel->gate.core.params.radar_num = run.radar_num;
    channel->gate.core.params.pub_name = radar_names::cloudTopic(run.radar_num);
    channel->gate.loadCalibration(setup.calib_file);
    channel->mounting = mountingEstimator(channel->gate);
    channel->sensors = &setup.sensors;
    channel->radar_number = found[i].first;
    const Area_Gate& g = channel->gate;
    run.mounting = g.core.mounting;
    report.summary.radars[radar_names::radarTopic(run.radar_num)].radar_topic = radar_names::radarTopic(run.radar_num);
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
    RecordedOrder messages(bag, topics);
    std::map<std::string, std::pair<BagMessage::Kind, size_t>> kinds;
    kinds[chassis_topic] = {BagMessage::kChassis, 0};
    for (size_t i = 0; i < channels.size(); ++i)
      kinds[channels[i]->run->topic] = {BagMessage::kRadar, i};
    for (size_t i = radar_topics_end; i < topics.size(); ++i)
      kinds[topics[i]] = {BagMessage::kTruth, 0};
    // The reader keeps a CPU to itself (more threads than CPUs slow it down);
    // consumer 0 (this thread) also takes the track, the truth and the
    // progress; consumer k the channels i with i % consumers == k.
    const size_t consumers = std::max<size_t>(1, std::min(channels.size(), usableCpus() - 1));
    BagReader reader(messages, kinds, consumers);
    // Per consumer: what it threw, and at which message in recorded order.
    std::vector<std::pair<size_t, std::exception_ptr>> errors(consumers);
    auto consume = [&](size_t k)
    {
      const auto messages = std::make_shared<Pool<radar_msgs::RadarTarget>>();
      size_t at = 0;
      try
      {
        size_t done = 0;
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
                report.track.push_back(vehicleOnPlane(setup.gate, *m.chassis));
              for (size_t i = k; i < channels.size(); i += consumers)
              {
                channels[i]->message = m.index;
                channels[i]->pairing->addChassis(event);
              }
            }
            else if (m.kind == BagMessage::kTruth)
            {
              if (k == 0)
              {
                report.truth.push_back(*m.truth);
                report.summary.addTruth(report.truth.back());
              }
            }
            else
            {
              if (m.channel % consumers == k)
              {
                RadarChannel& channel = *channels[m.channel];
                channel.message = m.index;
                channel.pairing->addRadar(
                    ros::MessageEvent<radar_msgs::RadarTarget const>(m.radar(messages), m.received));
              }
              ++done;
              if (k == 0 && progress)
                progress(done, report.frames);
            }
          }
        }
      }
      catch (...)
      {
        errors[k] = {at, std::current_exception()};
      }
      reader.leave(k);
    };
    {
      std::vector<std::thread> others;
      for (size_t k = 1; k < consumers; ++k)
        others.emplace_back(consume, k);
      consume(0);
      for (std::thread& t : others)
        t.join();
    }
    // What a single thread would have met first.
    const auto first = std::min_element(
        errors.begin(), errors.end(),
        [](const std::pair<size_t, std::exception_ptr>& a, const std::pair<size_t, std::exception_ptr>& b)
        { return a.second && (!b.second || a.first < b.first); });
    if (first->second)
      std::rethrow_exception(first->second);
    for (const std::unique_ptr<RadarChannel>& c : channels)
    {
      c->message = static_cast<size_t>(-1);
      c->pairing->finish();
      c->run->counts = c->pairing->counts();
    }
    gatherChannels(channels, report);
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
  onThreads(channels.size(), [&](size_t i) { finishMounting(*channels[i]->mounting, *channels[i]->run); });
  return "";
}
}  // namespace radar_report
