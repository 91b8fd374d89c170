// The simulator's ROS side: parameters, calibration, messages, and the two
// ways out (live publishers or a rosbag).
#include "radar_sim/radar_sim.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rosbag/bag.h>
#include <std_msgs/Time.h>

#include <radar_msgs/target_arrays.h>
#include <radar_names/radar_list.h>
#include <radar_names/topics.h>

#include "area_gate/drive_setup.h"
#include "area_gate/gate_parameters.h"

namespace radar_sim
{
using radar_names::kChassisTopic;
using radar_names::kDriveEndTopic;
using radar_names::radarTopic;
using radar_names::truthTopic;

namespace
{
// Live start-up waits this long (wall s) for subscribers, and the node stays
// this long after the drive end so that the last messages get out.
const double kSubscriberWaitS = 5.0;
const double kLingerS = 1.0;
// Longest drive, in chassis samples (a day at 100 Hz).
const double kMaxSamples = 8.64e6;

// Integers are taken as well, since a parameter written `speed: 10` arrives as an int. The type is
// tested before each cast because XmlRpcValue throws when converted to a type it does not hold.
bool fromValue(XmlRpc::XmlRpcValue& v, double& out)
{
  if (v.getType() == XmlRpc::XmlRpcValue::TypeDouble)
    out = static_cast<double>(v);
  else if (v.getType() == XmlRpc::XmlRpcValue::TypeInt)
    out = static_cast<int>(v);
  else
    return false;
  return true;
}

// Unlike the overload for double there is no conversion: 3.0 is a double and is refused, so a
// fraction can't be cut off silently.
bool fromValue(XmlRpc::XmlRpcValue& v, int& out)
{
  if (v.getType() != XmlRpc::XmlRpcValue::TypeInt)
    return false;
  out = static_cast<int>(v);
  return true;
}

// Integers are refused here too: 0 and 1 do not stand for false and true.
bool fromValue(XmlRpc::XmlRpcValue& v, bool& out)
{
  if (v.getType() != XmlRpc::XmlRpcValue::TypeBoolean)
    return false;
  out = static_cast<bool>(v);
  return true;
}

bool fromValue(XmlRpc::XmlRpcValue& v, std::string& out)
{
  if (v.getType() != XmlRpc::XmlRpcValue::TypeString)
    return false;
  out = static_cast<std::string>(v);
  return true;
}

// Reads ~name into `value` when it is set; a value of another type is an
// error. Integers serve for numbers.
template <typename T>
void readParam(const ParamLookup& lookup, const std::string& name, T& value, const char* kind,
               std::vector<std::string>& errors)
{
  // An unset parameter leaves `value` as the caller filled it, which is how the defaults in
  // SimConfig survive.
  XmlRpc::XmlRpcValue v;
  if (!lookup(name, v))
    return;
  // Filled only when the type fits, so a failed read leaves the old value in place. The text "ten"
  // for ~duration adds "parameter ~duration must be a number (s)" and keeps the default.
  T read;
  if (fromValue(v, read))
    value = read;
  else
    errors.push_back("parameter ~" + name + " must be " + kind);
}

void requireRange(std::vector<std::string>& errors, const std::string& name, double value, double low, double high,
                  const std::string& meaning)
{
  // Written as a negated "inside" test so that NaN is caught as well: every comparison with NaN is
  // false, so `value < low || value > high` would let it pass.
  if (!(value >= low && value <= high))
  {
    std::ostringstream s;
    s << "parameter ~" << name << " is " << value << ": it must be " << meaning;
    errors.push_back(s.str());
  }
}

ros::Time stampAt(const ros::Time& start, double t) { return start + ros::Duration(t); }

// The number of nodes subscribed to each topic, as the master knows them.
std::map<std::string, int> subscriberCounts()
{
  std::map<std::string, int> counts;
  XmlRpc::XmlRpcValue args, result, payload;
  // The master's API wants the caller's name as the first argument.
  args[0] = ros::this_node::getName();
  // The last argument tells execute not to wait for a master that is away. On failure the map is
  // empty, and publishLive then goes by its own minimum for each topic.
  if (!ros::master::execute("getSystemState", args, result, payload, false) ||
      payload.getType() != XmlRpc::XmlRpcValue::TypeArray || payload.size() < 2)
    return counts;
  // The payload is the list of publishers, then of subscribers, then of services; the latter two
  // hold one pair per topic or service, the name and the list of nodes.
  XmlRpc::XmlRpcValue& subscribers = payload[1];
  for (int i = 0; i < subscribers.size(); ++i)
  {
    // An entry of another shape is skipped, so the casts below can't throw.
    XmlRpc::XmlRpcValue& entry = subscribers[i];
    if (entry.getType() == XmlRpc::XmlRpcValue::TypeArray && entry.size() == 2 &&
        entry[0].getType() == XmlRpc::XmlRpcValue::TypeString && entry[1].getType() == XmlRpc::XmlRpcValue::TypeArray)
      counts[static_cast<std::string>(entry[0])] = entry[1].size();
  }
  return counts;
}
// The checks of readConfig that need no parameter server.
void checkConfig(const SimConfig& config, std::vector<std::string>& errors)
{
  // Bounds for values with no natural limit. They mainly keep out infinity and NaN, hence the word
  // "finite" in the messages.
  const double kHuge = 1e9;
  requireRange(errors, "target_latitude", config.drive.target_latitude, -89, 89, "a latitude between -89 and 89");
  requireRange(errors, "target_longitude", config.drive.target_longitude, -360, 360, "a longitude");
  requireRange(errors, "start_distance", config.drive.start_distance, -kHuge, kHuge, "finite");
  requireRange(errors, "lateral_offset", config.drive.lateral_offset, -kHuge, kHuge, "finite");
  requireRange(errors, "heading", config.drive.heading, -kHuge, kHuge, "finite");
  requireRange(errors, "speed", config.drive.speed, -kHuge, kHuge, "finite");
  requireRange(errors, "turn_rate", config.drive.turn_rate, -kHuge, kHuge, "finite");
  requireRange(errors, "duration", config.drive.duration, 0, 86400, "from 0 to 86400 s");
  requireRange(errors, "chassis_rate", config.chassis_rate, 1e-3, 1e4, "above 0 and at most 10000 Hz");
  requireRange(errors, "radar_rate", config.radar_rate, 1e-3, 1e4, "above 0 and at most 10000 Hz");
  // A result of 0 must not get past this check: makeDrive steps its loop by this number and would
  // never end, and playDrive divides by it.
  if (samplesPerFrame(config.chassis_rate, config.radar_rate) == 0)
  {
    std::ostringstream s;
    s << "chassis_rate " << config.chassis_rate << " Hz is not a multiple of radar_rate " << config.radar_rate << " Hz";
    errors.push_back(s.str());
  }
  // A day at 100 Hz is exactly 86400 * 100 = 8.64e6 samples and passes; at 200 Hz the longest
  // drive is half a day. The limit also keeps the sample index well inside the uint32_t it is cast
  // to in playDrive.
  if (config.drive.duration * config.chassis_rate > kMaxSamples)
  {
    std::ostringstream s;
    s << "duration " << config.drive.duration << " s at chassis_rate " << config.chassis_rate << " Hz is more than "
      << kMaxSamples << " chassis samples";
    errors.push_back(s.str());
  }
  // ros::Time counts seconds in an unsigned 32-bit integer, which ends near 4.29e9. A start at 4e9
  // plus the longest drive of 86400 s still fits.
  requireRange(errors, "start_stamp", config.start_stamp, 0, 4e9, "from 0 to 4e9 s");
  requireRange(errors, "field_of_view", config.sensor.field_of_view, 0, 360, "from 0 to 360 degrees");
  requireRange(errors, "max_range", config.sensor.max_range, 0, kHuge, "0 or more (m)");
  requireRange(errors, "detection_probability", config.sensor.detection_probability, 0, 1, "from 0 to 1");
  requireRange(errors, "clutter", config.sensor.clutter, 0, 5000, "from 0 to 5000");
  requireRange(errors, "movers", config.sensor.movers, 0, 100, "from 0 to 100");
  requireRange(errors, "position_noise", config.sensor.position_noise, 0, kHuge, "0 or more (m)");
  requireRange(errors, "velocity_noise", config.sensor.velocity_noise, 0, kHuge, "0 or more (m/s)");
  requireRange(errors, "heading_noise", config.drive.heading_noise, 0, 360, "from 0 to 360 degrees");
  requireRange(errors, "speed_noise", config.drive.speed_noise, 0, kHuge, "0 or more (m/s)");
  // publishLive divides by this factor, so 0 has to be kept out.
  requireRange(errors, "rate_factor", config.rate_factor, 1e-3, 1e6, "above 0");
  requireRange(errors, "wait_for_subscribers", config.wait_for_subscribers, 0, 86400, "from 0 to 86400 s");
}
}  // namespace

// Splits the command line in two: `_speed:=12` goes to private_args as "_speed" -> "12",
// everything else stays in the returned list. The key keeps its underscore, which
// commandLineParameters looks for. When a name is given twice the later value wins. The returned
// pointers are those of argv, so argv must outlive them.
std::vector<char*> separatePrivateArgs(int argc, char** argv, std::map<std::string, std::string>& private_args)
{
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const size_t assign = arg.find(":=");
    // argv[0], the program's name, is passed on whatever it looks like. Two underscores mark ROS's
    // own settings such as `__name:=x`, which stay in the list.
    if (i > 0 && arg.size() > 1 && arg[0] == '_' && arg[1] != '_' && assign != std::string::npos)
      private_args[arg.substr(0, assign)] = arg.substr(assign + 2);
    else
      args.push_back(argv[i]);
  }
  return args;
}

std::map<std::string, XmlRpc::XmlRpcValue> commandLineParameters(const std::map<std::string, std::string>& remappings)
{
  std::map<std::string, XmlRpc::XmlRpcValue> params;
  for (const auto& r : remappings)
  {
    const std::string& key = r.first;
    const std::string& text = r.second;
    // Topic remappings and the `__` settings are no parameters; a lone "_" would leave an empty
    // name.
    if (key.size() < 2 || key[0] != '_' || key[1] == '_')
      continue;
    // This creates the entry, which one of the branches below then fills in.
    XmlRpc::XmlRpcValue& v = params[key.substr(1)];
    // As roscpp reads _name:=value: an integer, else a number, else a
    // boolean, else the text.
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like an overflow.
    errno = 0;
    const long i = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test: strtol then stops at once, on the terminating zero, as if all
    // had been read. A number beyond 32 bits falls through: "3000000000" becomes the double 3e9,
    // which readParam takes for a number but refuses for an integer.
    if (!text.empty() && *end == '\0' && errno == 0 && i >= INT32_MIN && i <= INT32_MAX)
    {
      v = static_cast<int>(i);
      continue;
    }
    // Takes what strtol left unfinished, such as "0.5" or "1e3". It also accepts "nan" and "inf";
    // for the numbers of SimConfig, requireRange turns those down later.
    const double d = std::strtod(text.c_str(), &end);
    if (!text.empty() && *end == '\0')
      v = d;
    else if (text == "true" || text == "True" || text == "TRUE")
      v = true;
    else if (text == "false" || text == "False" || text == "FALSE")
      v = false;
    else
      v = text;
  }
  return params;
}

// Overwrites only what is set, so `config` must come in with its defaults. Reading goes on after a
// mistake so that the user sees all the messages at once. The result is false if `errors` holds
// anything, including entries it had before the call.
bool readConfig(const ParamLookup& pnh, SimConfig& config, std::vector<std::string>& errors)
{
  readParam(pnh, "calib_file_path", config.calib_file_path, "a string", errors);
  XmlRpc::XmlRpcValue radars;
  if (pnh("radars", radars))
  {
    std::string error;
    if (!radar_names::parseRadars(radars, config.radars, error))
      errors.push_back(error);
  }
  DriveParams& d = config.drive;
  readParam(pnh, "target_longitude", d.target_longitude, "a number (degrees)", errors);
  readParam(pnh, "target_latitude", d.target_latitude, "a number (degrees)", errors);
  readParam(pnh, "start_distance", d.start_distance, "a number (m)", errors);
  readParam(pnh, "lateral_offset", d.lateral_offset, "a number (m)", errors);
  readParam(pnh, "heading", d.heading, "a number (compass degrees)", errors);
  readParam(pnh, "speed", d.speed, "a number (m/s)", errors);
  readParam(pnh, "turn_rate", d.turn_rate, "a number (degrees/s)", errors);
  readParam(pnh, "duration", d.duration, "a number (s)", errors);
  readParam(pnh, "heading_noise", d.heading_noise, "a number (degrees)", errors);
  readParam(pnh, "speed_noise", d.speed_noise, "a number (m/s)", errors);
  readParam(pnh, "chassis_rate", config.chassis_rate, "a number (Hz)", errors);
  readParam(pnh, "radar_rate", config.radar_rate, "a number (Hz)", errors);
  readParam(pnh, "start_stamp", config.start_stamp, "a number (s)", errors);
  SensorParams& s = config.sensor;
  readParam(pnh, "field_of_view", s.field_of_view, "a number (degrees)", errors);
  readParam(pnh, "max_range", s.max_range, "a number (m)", errors);
  readParam(pnh, "detection_probability", s.detection_probability, "a number from 0 to 1", errors);
  readParam(pnh, "clutter", s.clutter, "an integer", errors);
  readParam(pnh, "movers", s.movers, "an integer", errors);
  readParam(pnh, "position_noise", s.position_noise, "a number (m)", errors);
  readParam(pnh, "velocity_noise", s.velocity_noise, "a number (m/s)", errors);
  // XML-RPC has no unsigned integer, so the seed goes through an int. A negative one is reported
  // before the cast would wrap it to a large number, and the error makes readConfig return false.
  int seed = static_cast<int>(s.seed);
  readParam(pnh, "seed", seed, "an integer", errors);
  if (seed < 0)
    errors.push_back("parameter ~seed must not be negative");
  s.seed = static_cast<uint32_t>(seed);
  readParam(pnh, "bag", config.bag, "a string (a file path)", errors);
  readParam(pnh, "overwrite", config.overwrite, "true or false", errors);
  // Starting from an empty value drops whatever an earlier read left behind.
  config.gate_parameters = XmlRpc::XmlRpcValue();
  config.gate_parameters.begin();  // an empty struct
  // Gate parameters are copied as they are, with no check of type or range here; writeBag records
  // them in the drive's set-up message.
  for (const GateParameter& p : gateParameters())
  {
    XmlRpc::XmlRpcValue v;
    if (pnh(p.name, v))
      config.gate_parameters[p.name] = v;
  }
  readParam(pnh, "rate_factor", config.rate_factor, "a number", errors);
  readParam(pnh, "wait_for_subscribers", config.wait_for_subscribers, "a number (wall s)", errors);
  // The ranges are checked after all the reads because some checks combine several parameters,
  // such as the two rates, or the duration and the chassis rate. Defaults are checked as well.
  checkConfig(config, errors);
  return errors.empty();
}

// An empty result means that the path may be used. Anything at the path counts as existing, a
// directory too, while a stat that fails for whatever reason counts as nothing there. moveOnto
// asks again after the drive is written.
std::string bagPathError(const SimConfig& config)
{
  struct stat st;
  if (config.bag.empty() || config.overwrite || ::stat(config.bag.c_str(), &st) != 0)
    return "";
  return "\"" + config.bag +
         "\" exists already: the simulator does not write over a file (_overwrite:=true "
         "replaces it)";
}

radar_msgs::RadarTarget frameMessage(const RadarFrame& frame, int radar, uint32_t seq, const ros::Time& stamp)
{
  radar_msgs::RadarTarget m;
  m.header.seq = seq;
  m.header.stamp = stamp;
  m.header.frame_id = "radar_" + std::to_string(radar);
  // The arrays run in parallel: entry i of each belongs to target i, and target_count must equal
  // their length. A field added to the loop has to be pushed once per target.
  const size_t n = frame.targets.size();
  m.target_count = static_cast<uint32_t>(n);
  for (const SimTarget& t : frame.targets)
  {
    m.x.push_back(t.x);
    m.y.push_back(t.y);
    m.z.push_back(t.z);
    m.radial_velocity.push_back(t.radial_velocity);
    m.intensity.push_back(t.intensity);
    m.target_class.push_back(t.target_class);
    m.target_flag.push_back(t.target_flag);
  }
  // Every other array holds one zero per target.
  radar_msgs::padTargetArrays(m, n);
  return m;
}

radar_check_msgs::SimTruth truthMessage(const ObjectTruth& truth, int radar, uint32_t seq, const ros::Time& stamp)
{
  radar_check_msgs::SimTruth m;
  m.header.seq = seq;
  m.header.stamp = stamp;
  m.header.frame_id = "radar_" + std::to_string(radar);
  m.radar_topic = radarTopic(radar);
  // The frame index has a field of its own besides the header's, because roscpp writes its own
  // count into header.seq when a message is published.
  m.seq = seq;
  m.in_view = truth.in_view;
  m.range = truth.range;
  m.radar_position.x = truth.radar_position.x;
  m.radar_position.y = truth.radar_position.y;
  m.radar_position.z = truth.radar_position.z;
  m.vehicle_position.x = truth.vehicle_position.x;
  m.vehicle_position.y = truth.vehicle_position.y;
  m.vehicle_position.z = truth.vehicle_position.z;
  m.range_rate = truth.range_rate;
  m.reported = truth.reported;
  return m;
}

radar_msgs::ChassisMsg chassisMessage(const VehicleState& vehicle, uint32_t seq, const ros::Time& stamp)
{
  radar_msgs::ChassisMsg m;
  m.header.seq = seq;
  m.header.stamp = stamp;
  m.header.frame_id = "gnss";
  m.latitude = vehicle.latitude;
  m.longitude = vehicle.longitude;
  // Velocity is given in compass axes, x to the east and y to the north, not along and across the
  // vehicle.
  m.velocity_x = static_cast<float>(vehicle.velocity_east);
  m.velocity_y = static_cast<float>(vehicle.velocity_north);
  m.heading = static_cast<float>(vehicle.heading);
  return m;
}

Drive makeDrive(const SimConfig& config, const std::vector<Mounting>& mountings)
{
  const size_t samples = sampleCount(config.drive.duration, config.chassis_rate);
  const int every = samplesPerFrame(config.chassis_rate, config.radar_rate);
  // These times must match the samples at which playDrive asks for frames, so both use the same
  // counts and the same k / chassis_rate. At 100 Hz with 5 samples per frame, k = 0, 5, 10 gives
  // 0, 0.05 and 0.1 s, and playDrive asks for frames 0, 1 and 2 there. The config must have passed
  // readConfig: a step of 0 would loop forever.
  std::vector<double> frame_times;
  for (size_t k = 0; k < samples; k += every)
    frame_times.push_back(k / config.chassis_rate);
  return Drive(config.drive, config.sensor, mountings, frame_times);
}

// The one loop behind both writeBag and publishLive: it builds each sample in time order and hands
// it to `emit`, which writes or sends it. It neither waits nor checks for shutdown; `emit` does
// that and returns false to end the drive early.
void playDrive(const SimConfig& config, const Drive& drive, const ros::Time& start,
               const std::function<bool(const Sample&)>& emit)
{
  const size_t samples = sampleCount(config.drive.duration, config.chassis_rate);
  const int every = samplesPerFrame(config.chassis_rate, config.radar_rate);
  for (size_t k = 0; k < samples; ++k)
  {
    Sample sample;
    // Computed from the index instead of adding up a period, so rounding errors don't grow over a
    // long drive.
    sample.t = k / config.chassis_rate;
    sample.stamp = stampAt(start, sample.t);
    const VehicleState vehicle = vehicleAt(config.drive, sample.t);
    // The chassis message carries the drive's reading of the state, while the frames below are
    // made from `vehicle` itself.
    sample.chassis = chassisMessage(drive.chassisReading(k, vehicle), static_cast<uint32_t>(k), sample.stamp);
    // With 5 samples per frame, samples 0, 5 and 10 carry frames 0, 1 and 2. The samples between
    // have empty lists, so the loops over frames in `emit` do nothing for them.
    if (k % every == 0)
    {
      const uint32_t index = static_cast<uint32_t>(k / every);
      // Frames and truths follow the order of config.radars. Both emitters build their topic lists
      // in that order and pair them by position.
      for (int radar : config.radars)
      {
        const RadarFrame frame = drive.frame(radar, index, vehicle);
        sample.frames.push_back(frameMessage(frame, radar, index, sample.stamp));
        sample.truths.push_back(truthMessage(frame.truth, radar, index, sample.stamp));
      }
    }
    if (!emit(sample))
      return;
  }
}

namespace
{
// The signal that asked the bag write to stop, 0 while none has.
volatile std::sig_atomic_t g_stop_signal = 0;

// A handler may interrupt the program anywhere, even inside an allocation, so it only stores a
// number. The clean-up is left to writeBag.
void noteStopSignal(int signal) { g_stop_signal = signal; }

// While it lives, SIGINT and SIGTERM ask the bag write to stop instead of
// ending the program (SIGTERM's default) or only asking roscpp to shut down
// (its SIGINT handler); the handlers before it come back after it.
class StopSignals
{
public:
  StopSignals()
  {
    // Cleared before the handlers go in: a signal noted during an earlier write must not stop this
    // one, and one that arrives from here on must not be lost.
    g_stop_signal = 0;
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // Lets a file write that the signal interrupts carry on instead of failing with EINTR, so that
    // a stop is not mistaken for a disk error.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &interrupt_);
    ::sigaction(SIGTERM, &action, &terminate_);
  }
  ~StopSignals()
  {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGTERM, &terminate_, nullptr);
  }
  // A copy would put the old handlers back at its own end, while the first object still relies on
  // the new ones.
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

private:
  struct sigaction interrupt_ = {};
  struct sigaction terminate_ = {};
};

// Renames the written bag onto config.bag. Without overwrite a file that
// appeared there while the drive was written is kept: the rename refuses
// to replace it, or, where the file system cannot refuse, it is looked for
// just before.
bool moveOnto(const std::string& partial, const SimConfig& config, std::string& error)
{
  // The code comes in as an argument because building the message may itself change errno. It
  // returns false so that callers can return its result directly.
  const auto failed = [&](int code)
  {
    error = "cannot write the bag \"" + config.bag + "\": " + std::strerror(code);
    return false;
  };
  if (!config.overwrite)
  {
    // Check and rename are one step in the kernel here, so no other program can slip a file in
    // between.
    if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, config.bag.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    if (errno == EEXIST)
    {
      error = bagPathError(config);
      return false;
    }
    // EINVAL means that the file system doesn't know the flag, ENOSYS that the kernel lacks the
    // call. Only these two go on to the plain rename; anything else is a real failure.
    if (errno != EINVAL && errno != ENOSYS)
      return failed(errno);
    error = bagPathError(config);
    if (!error.empty())
      return false;
  }
  // Reached with overwrite, or when the look just above found nothing. rename replaces an existing
  // file in one step, so a reader sees either the old bag or the whole new one.
  return ::rename(partial.c_str(), config.bag.c_str()) == 0 || failed(errno);
}
}  // namespace

// The order is set-up, samples, drive end, close, and only then the rename. The failure returns
// after the temporary file is made remove it again. `stopped_by` is set only when a signal ended
// the write, which lets the caller tell that from an error; it may be null.
bool writeBag(const SimConfig& config, const Drive& drive, std::string& error, int* stopped_by)
{
  // Declared first so that it is destroyed last: the old handlers return only after the rename or
  // the clean-up.
  const StopSignals stop_signals;
  // Written under a name of its own beside the path, renamed onto the path
  // once closed: a drive cut short (a full disk) never lies at the path.
  const std::string suffix = ".partial";
  // mkstemps fills in the six X's, so drive.bag might be written as drive.bag.a1B2c3.partial. It
  // stays in the same directory because rename can't cross file systems.
  const std::string pattern = config.bag + ".XXXXXX" + suffix;
  // mkstemps changes the name in place, so it needs a writable buffer with a terminating zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The file is created with mode 0600, which the fchmod below widens; a umask of 022 gives 0644.
  // The umask can only be read by setting it, hence the two calls. rosbag opens the file by name,
  // so the descriptor is not needed after that.
  const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0)
  {
    error = "cannot write the bag \"" + config.bag + "\": " + std::strerror(errno);
    return false;
  }
  // The permissions a file the program created would have had.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  const std::string partial(name.data());
  // Declared outside the try so that the handler below can still close it.
  std::unique_ptr<rosbag::Bag> bag;
  try
  {
    bag.reset(new rosbag::Bag(partial, rosbag::bagmode::Write));
    // Bag::write takes a topic as it is given, whereas advertise resolves it. Resolving here
    // applies the node's namespace and remappings to the recorded names.
    const std::string chassis_topic = ros::names::resolve(kChassisTopic);
    std::vector<std::string> radar_topics, truth_topics;
    for (int radar : config.radars)
    {
      radar_topics.push_back(ros::names::resolve(radarTopic(radar)));
      truth_topics.push_back(ros::names::resolve(truthTopic(radar)));
    }
    // The set-up first: each simulated radar's gate as the site configures
    // it, with the calibration the drive was made with.
    std::vector<std::pair<int, XmlRpc::XmlRpcValue>> gates;
    // An absolute path keeps its meaning when the bag is used from another directory. realpath
    // returns null if the file can't be found; the path is then kept as given, and free accepts
    // the null.
    char* calib = ::realpath(config.calib_file_path.c_str(), nullptr);
    const std::string calib_path = calib ? calib : config.calib_file_path;
    std::free(calib);
    for (int radar : config.radars)
    {
      // A copy for each radar, as the number differs. It is stored as text, so radar 3 gets "3".
      XmlRpc::XmlRpcValue params = config.gate_parameters;
      params["radar_num"] = std::to_string(radar);
      params["calib_file_path"] = calib_path;
      gates.emplace_back(radar, params);
    }
    radar_check_msgs::DriveSetup setup;
    makeDriveSetup("radar_sim", gates, calib_path, ros::Time(config.start_stamp), setup);
    bag->write(ros::names::resolve(kDriveSetupTopic), ros::Time(config.start_stamp), setup);

    // Follows the samples as they are written; the drive end is stamped with it.
    ros::Time last;
    playDrive(config, drive, ros::Time(config.start_stamp),
              [&](const Sample& s)
              {
                bag->write(chassis_topic, s.stamp, s.chassis);
                for (size_t i = 0; i < s.frames.size(); ++i)
                {
                  bag->write(radar_topics[i], s.stamp, s.frames[i]);
                  bag->write(truth_topics[i], s.stamp, s.truths[i]);
                }
                last = s.stamp;
                // Looked at after each whole sample, so a stop takes effect within one sample.
                return g_stop_signal == 0;
              });
    if (g_stop_signal != 0)
    {
      // Copied once because another signal may still change it: the message and *stopped_by must
      // name the same one.
      const int signal = g_stop_signal;
      // Closed before the file is removed. A close that fails here ends in the handler below,
      // which removes the file too.
      bag->close();
      bag.reset();
      ::unlink(partial.c_str());
      error = std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
              " while the drive was written: no bag written to \"" + config.bag + "\"";
      if (stopped_by != nullptr)
        *stopped_by = signal;
      return false;
    }
    std_msgs::Time end;
    end.data = last;
    bag->write(ros::names::resolve(kDriveEndTopic), last, end);
    // Closing writes the bag's index and can fail, for instance on a full disk. Done here, such a
    // failure reaches the handler and the file never gets its final name.
    bag->close();
  }
  catch (const rosbag::BagException& e)
  {
    error = "cannot write the bag \"" + config.bag + "\": " + e.what();
    // Null if opening the bag was what failed; then there is nothing to close.
    if (bag)
    {
      try
      {
        bag->close();
      }
      catch (const rosbag::BagException&)
      {
        // Its destructor would try to close it again and throw: the bag's
        // few bytes of state are kept, reachable, until the program ends.
        static std::vector<std::unique_ptr<rosbag::Bag>>* const unclosable =
            new std::vector<std::unique_ptr<rosbag::Bag>>;
        unclosable->push_back(std::move(bag));
      }
    }
    ::unlink(partial.c_str());
    return false;
  }
  bag.reset();
  if (!moveOnto(partial, config, error))
  {
    ::unlink(partial.c_str());
    return false;
  }
  return true;
}

// Sends the drive in real time, scaled by rate_factor. Stamps start from the current ROS time;
// start_stamp is not used here. It blocks until the drive has ended or ROS shuts down.
void publishLive(const SimConfig& config, const Drive& drive, ros::NodeHandle& nh)
{
  ros::Publisher chassis = nh.advertise<radar_msgs::ChassisMsg>(kChassisTopic, 100);
  std::vector<ros::Publisher> frames, truths;
  for (int radar : config.radars)
  {
    frames.push_back(nh.advertise<radar_msgs::RadarTarget>(radarTopic(radar), 100));
    truths.push_back(nh.advertise<radar_check_msgs::SimTruth>(truthTopic(radar), 100));
  }
  // Latched, so a node that subscribes after the drive end still receives it while this node
  // lives.
  ros::Publisher drive_end = nh.advertise<std_msgs::Time>(kDriveEndTopic, 1, true);

  // Every subscriber that the master knows of connected, and at least one
  // on the chassis topic and every radar topic (and every truth topic with
  // wait_for_subscribers); or the wait is up.
  std::vector<std::pair<const ros::Publisher*, int>> topics{{&chassis, 1}};
  for (size_t i = 0; i < frames.size(); ++i)
  {
    // The list points into `frames` and `truths`, which must not grow from here on, or the
    // pointers would dangle.
    topics.emplace_back(&frames[i], 1);
    topics.emplace_back(&truths[i], config.wait_for_subscribers > 0 ? 1 : 0);
  }
  // Measured on the wall clock, since simulated time may stand still. A wait_for_subscribers of 0
  // means the short default wait, not none.
  const ros::WallTime wait_end =
      ros::WallTime::now() +
      ros::WallDuration(config.wait_for_subscribers > 0 ? config.wait_for_subscribers : kSubscriberWaitS);
  for (;;)
  {
    // Asked anew in each round, so that a node which registers during the wait is waited for too.
    const std::map<std::string, int> registered = subscriberCounts();
    std::vector<std::string> waiting;
    for (const auto& t : topics)
    {
      const auto known = registered.find(t.first->getTopic());
      // The master knows who has registered, the publisher who has connected. If the master lists
      // 2 nodes on a topic and 1 is connected, the topic is still waited for; if it lists none,
      // the minimum in the pair decides.
      const int needed = std::max(t.second, known == registered.end() ? 0 : known->second);
      if (static_cast<int>(t.first->getNumSubscribers()) < needed)
        waiting.push_back(t.first->getTopic());
    }
    if (waiting.empty() || !ros::ok())
      break;
    // Missing subscribers don't prevent the drive: it starts anyway and the topics are named in
    // the log.
    if (ros::WallTime::now() >= wait_end)
    {
      std::ostringstream s;
      for (const std::string& t : waiting)
        s << " " << t;
      ROS_INFO_STREAM("starting the drive; no subscriber yet on" << s.str());
      break;
    }
    ros::WallDuration(0.05).sleep();
  }

  // Two clocks are read: ROS time gives the stamps, the wall clock sets the pace.
  const ros::Time start = ros::Time::now();
  const ros::WallTime wall_start = ros::WallTime::now();
  ros::Time last = start;
  playDrive(config, drive, start,
            [&](const Sample& s)
            {
              // Due times count from the start of the drive, not from the previous sample, so
              // delays don't add up. At rate_factor 4 the sample at t = 2 s is due after 0.5 s,
              // though its stamp still lies 2 s after the start.
              const ros::WallTime due = wall_start + ros::WallDuration(s.t / config.rate_factor);
              const ros::WallDuration ahead = due - ros::WallTime::now();
              // A late sample is sent at once and none is dropped, so the drive catches up after a
              // delay.
              if (ahead > ros::WallDuration(0))
                ahead.sleep();
              // Asked after the sleep, as a shutdown may well have come during it.
              if (!ros::ok())
                return false;
              chassis.publish(s.chassis);
              for (size_t i = 0; i < s.frames.size(); ++i)
              {
                frames[i].publish(s.frames[i]);
                truths[i].publish(s.truths[i]);
              }
              last = s.stamp;
              return true;
            });
  // A drive cut short by a shutdown gets no drive end message.
  if (!ros::ok())
    return;
  std_msgs::Time end;
  end.data = last;
  drive_end.publish(end);
  ros::WallDuration(kLingerS).sleep();
}
}  // namespace radar_sim
