// The gate's per-frame work in-process (Google Benchmark): the frame handler
// and its verdict line plus the kept cloud as a PointCloud2, for frames of 10
// to 10,000 targets in rectangle and polygon mode, the window of recent frames
// for short and very long windows, and each stage of the live path on its own
// for one 1,000-target frame: deserialising the frame and a chassis sample,
// the pairing, the core's processing, the cloud, the area markers and the
// Verdict message each filled and serialised as publishing does, and the
// verdict line. Every stage counts the heap allocations it makes per frame
// (operator new, replaced here). Run by tools/bench.sh, which turns the
// counters into table rows.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <radar_names/topics.h>
#include <radar_geometry/geodesy.h>
#include <ros/serialization.h>

#include "area_gate/area_gate.h"
#include "area_gate/frame_pairing.h"
#include "area_gate/gate_messages.h"
#include "area_gate/verdict_line.h"
#include "radar_test_tools/frames.h"

// Every heap allocation of the program, counted.
std::atomic<long long> g_allocations(0);

void* operator new(std::size_t size)
{
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
using radar_geometry::kMetresPerDegree;
const double kLatitude = 31.0;

// A vehicle at (121, 31) heading north at 10 m/s, a mounting with every angle
// set (so the mounting transform does its full work), and the check area 30 m
// ahead: a rectangle around the surveyed point, or a polygon of six vertices
// around it.
void configure(Area_Gate& gate, bool polygon)
{
  gate.core.params.radar_num = "0";
  gate.core.mounting = radar_geometry::Mounting(3.6f, 0, 0.5f, 0.02f, 0.01f, 0.005f);
  const double lat_per_m = 1.0 / kMetresPerDegree;
  const double lon_per_m = 1.0 / (kMetresPerDegree * std::cos(kLatitude * radar_geometry::kPi / 180.0));
  gate.core.params.target_longitude = 121.0;
  gate.core.params.target_latitude = kLatitude + 30 * lat_per_m;
  gate.core.params.tolerantV = 0.3f;
  gate.core.params.dis_x_far = gate.core.params.dis_x_close = 2.0f;
  gate.core.params.dis_y_left = gate.core.params.dis_y_right = 1.5f;
  gate.core.params.polygon_method = polygon ? 1 : 0;
  gate.core.params.vertex_list.clear();
  if (polygon)
    for (int i = 0; i < 6; ++i)
    {
      const double a = i * radar_geometry::kPi / 3;
      gate.core.params.vertex_list.push_back(121.0 + 2.0 * std::sin(a) * lon_per_m);
      gate.core.params.vertex_list.push_back(gate.core.params.target_latitude + 2.0 * std::cos(a) * lat_per_m);
    }
}

// `n` standing targets, a tenth of them in the check area, the rest scattered.
radar_msgs::RadarTarget frameOf(int n)
{
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> ahead(1.0f, 100.0f), side(-20.0f, 20.0f), near(-1.0f, 1.0f);
  std::vector<radar_test_tools::Target> targets(n);
  for (int i = 0; i < n; ++i)
  {
    radar_test_tools::Target& t = targets[i];
    const bool in_area = i % 10 == 0;
    t.x = in_area ? 26.4f + near(rng) : ahead(rng);
    t.y = in_area ? near(rng) : side(rng);
    t.z = 0.0f;
    t.radial_velocity = -10.0f * (t.x + 3.6f) / std::hypot(t.x + 3.6f, t.y);
  }
  return radar_test_tools::makeFrame(0, ros::Time(), targets);
}

// Heap allocations per iteration of `state`'s loop, as its counter
// "allocations"; `before` is g_allocations before the loop.
void countAllocations(benchmark::State& state, long long before)
{
  state.counters["allocations"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

void frameHandler(benchmark::State& state, bool polygon)
{
  const int n = static_cast<int>(state.range(0));
  Area_Gate gate;
  configure(gate, polygon);
  const radar_msgs::RadarTarget frame = frameOf(n);
  const radar_msgs::ChassisMsg chassis = radar_test_tools::makeChassis(ros::Time(), 121.0, kLatitude, 0, 10, 0);
  sensor_msgs::PointCloud2 cloud_msg;
  radar_check_msgs::Verdict verdict;
  std::string line;
  const long long before = g_allocations.load();
  for (auto _ : state)
  {
    const area_gate::FrameResult& result = gate.processFrame(frame, chassis);
    area_gate::fillVerdict(result, radar_names::radarTopic(gate.core.params.radar_num), frame.header.frame_id, verdict);
    writeVerdictLine(verdict, line);
    benchmark::DoNotOptimize(line.data());
    Area_Gate::fillCloudMessage(result, cloud_msg);
    benchmark::DoNotOptimize(cloud_msg.data.data());
  }
  countAllocations(state, before);
  state.counters["targets"] = n;
  state.counters["kept"] = static_cast<double>(gate.core.result().keptCount());
  state.counters["ns_per_target"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void rectangleFrame(benchmark::State& state) { frameHandler(state, false); }
void polygonFrame(benchmark::State& state) { frameHandler(state, true); }

// One frame's entry into a full window of `length` frames.
void window(benchmark::State& state)
{
  Area_Gate gate;
  gate.core.params.check_frame_number = static_cast<int>(state.range(0));
  for (int i = 0; i < gate.core.params.check_frame_number; ++i)
    gate.core.recordFrame(i % 2);
  int kept = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(gate.core.recordFrame(kept));
    kept ^= 1;
  }
  state.counters["window"] = gate.core.params.check_frame_number;
}
// What roscpp's callback thread does with each message before the handler: a
// new message deserialised from the wire bytes.
template <typename Message>
void deserialise(benchmark::State& state, const Message& message)
{
  std::vector<uint8_t> wire(ros::serialization::serializationLength(message));
  ros::serialization::OStream out(wire.data(), static_cast<uint32_t>(wire.size()));
  ros::serialization::serialize(out, message);
  const long long before = g_allocations.load();
  for (auto _ : state)
  {
    const boost::shared_ptr<Message> received = boost::make_shared<Message>();
    ros::serialization::IStream in(wire.data(), static_cast<uint32_t>(wire.size()));
    ros::serialization::deserialize(in, *received);
    benchmark::DoNotOptimize(received.get());
  }
  countAllocations(state, before);
  state.counters["bytes"] = static_cast<double>(wire.size());
}

void deserialiseFrame(benchmark::State& state) { deserialise(state, frameOf(1000)); }
void deserialiseChassis(benchmark::State& state)
{
  deserialise(state, radar_test_tools::makeChassis(ros::Time(), 121.0, kLatitude, 0, 10, 0));
}

// The gate's pairing with an empty handler, per pair: one chassis sample and
// one frame of the same stamp, 20,000 a second of stamps. The messages come
// from a ring, each restamped once the pairing no longer holds it.
void pairing(benchmark::State& state)
{
  ros::Time::init();
  long long pairs = 0;
  FramePairing pairing(
      [&pairs](const radar_msgs::RadarTarget::ConstPtr&, const radar_msgs::ChassisMsg::ConstPtr&)
      {
        ++pairs;
        return true;
      });
  const radar_msgs::RadarTarget frame = frameOf(1000);
  const radar_msgs::ChassisMsg chassis = radar_test_tools::makeChassis(ros::Time(), 121.0, kLatitude, 0, 10, 0);
  std::vector<boost::shared_ptr<radar_msgs::RadarTarget>> frames(512);
  std::vector<boost::shared_ptr<radar_msgs::ChassisMsg>> samples(frames.size());
  for (size_t i = 0; i < frames.size(); ++i)
  {
    frames[i] = boost::make_shared<radar_msgs::RadarTarget>(frame);
    samples[i] = boost::make_shared<radar_msgs::ChassisMsg>(chassis);
  }
  ros::Time stamp(1700000000, 0);
  const ros::Duration period(1.0 / 20000);
  size_t k = 0;
  const long long before = g_allocations.load();
  for (auto _ : state)
  {
    if (!frames[k].unique() || !samples[k].unique())
    {
      state.SkipWithError("the pairing holds more than 512 messages");
      break;
    }
    stamp += period;
    frames[k]->header.stamp = stamp;
    samples[k]->header.stamp = stamp;
    pairing.addChassis(FramePairing::SampleEvent(samples[k]));
    pairing.addRadar(FramePairing::FrameEvent(frames[k]));
    k = (k + 1) % frames.size();
  }
  countAllocations(state, before);
  state.counters["paired"] = static_cast<double>(pairs) / static_cast<double>(state.iterations());
}

// The stages after the pairing, each on its own, on a 1,000-target frame of
// the rectangle area gated once beforehand.
struct Stages
{
  Stages()
  {
    ros::Time::init();
    configure(gate, false);
    result = &gate.processFrame(frame, chassis);
  }
  Area_Gate gate;
  const radar_msgs::RadarTarget frame = frameOf(1000);
  const radar_msgs::ChassisMsg chassis = radar_test_tools::makeChassis(ros::Time(), 121.0, kLatitude, 0, 10, 0);
  const area_gate::FrameResult* result = nullptr;
};

// What ros::Publisher::publish does with a message for a subscriber of
// another process.
template <typename Message>
void serialiseForPublishing(const Message& message)
{
  const ros::SerializedMessage wire = ros::serialization::serializeMessage(message);
  benchmark::DoNotOptimize(wire.buf.get());
}

void coreProcessing(benchmark::State& state)
{
  Stages s;
  const long long before = g_allocations.load();
  for (auto _ : state)
    benchmark::DoNotOptimize(&s.gate.processFrame(s.frame, s.chassis));
  countAllocations(state, before);
}

void cloudMessage(benchmark::State& state)
{
  Stages s;
  const long long before = g_allocations.load();
  for (auto _ : state)
  {
    Area_Gate::fillCloudMessage(*s.result, s.gate.cloud_msg);
    s.gate.cloud_msg.header.frame_id = s.gate.core.params.pub_name;
    s.gate.cloud_msg.header.stamp = ros::Time::now();
    serialiseForPublishing(s.gate.cloud_msg);
  }
  countAllocations(state, before);
}

void areaMarkers(benchmark::State& state)
{
  Stages s;
  const long long before = g_allocations.load();
  for (auto _ : state)
  {
    s.gate.area_markers.fill(s.result->area);
    for (const visualization_msgs::Marker& marker : s.gate.area_markers.markers)
      serialiseForPublishing(marker);
  }
  countAllocations(state, before);
}

void printedLine(benchmark::State& state)
{
  Stages s;
  area_gate::fillVerdict(*s.result, radar_names::radarTopic(s.gate.core.params.radar_num), s.frame.header.frame_id,
                         s.gate.verdict_msg);
  const long long before = g_allocations.load();
  for (auto _ : state)
  {
    writeVerdictLine(s.gate.verdict_msg, s.gate.verdict_line);
    benchmark::DoNotOptimize(s.gate.verdict_line.data());
  }
  countAllocations(state, before);
}

void verdictMessage(benchmark::State& state)
{
  Stages s;
  const std::string topic = radar_names::radarTopic(s.gate.core.params.radar_num);
  const long long before = g_allocations.load();
  for (auto _ : state)
  {
    area_gate::fillVerdict(*s.result, topic, s.frame.header.frame_id, s.gate.verdict_msg);
    serialiseForPublishing(s.gate.verdict_msg);
  }
  countAllocations(state, before);
}
}  // namespace

BENCHMARK(deserialiseFrame);
BENCHMARK(deserialiseChassis);
BENCHMARK(pairing);
BENCHMARK(coreProcessing);
BENCHMARK(cloudMessage);
BENCHMARK(areaMarkers);
BENCHMARK(printedLine);
BENCHMARK(verdictMessage);
BENCHMARK(rectangleFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(polygonFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(window)->Arg(5)->Arg(1000000);

BENCHMARK_MAIN();
