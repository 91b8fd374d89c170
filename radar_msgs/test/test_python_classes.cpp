// The Python classes radar_msgs.msg.RadarTarget and ChassisMsg against the
// C++ types: frames built and serialised here are read, checked and written
// again by python_wire_check.py, which must give the same bytes; it also
// builds the same frames itself and compares their bytes.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <ros/serialization.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

namespace
{
// The value of element k of field j (counted from 0 after the header, in wire
// order); the Python check computes the same.
template <typename T>
T fieldValue(uint32_t j, uint32_t k)
{
  long long v = (j * 7 + k * 3) % 100 + 1;
  if (std::is_integral<T>::value && sizeof(T) == 8)
    v *= 10000000000LL;  // needs all 64 bits
  if (std::is_signed<T>::value)
    v = -v;
  if (std::is_floating_point<T>::value)
    return static_cast<T>(v + 0.25);
  return static_cast<T>(v);
}

// Walks a message's fields in wire order through its serialiser and fills
// every one by fieldValue; arrays get `targets` elements.
struct Filler
{
  explicit Filler(size_t targets) : targets(targets) {}

  void next(std_msgs::Header& h)
  {
    h.seq = 4242;
    h.stamp.sec = stamp_sec;
    h.stamp.nsec = stamp_nsec;  // kept as it is, also when not normalised
    h.frame_id = frame_id;
  }
  template <typename T>
  typename std::enable_if<std::is_arithmetic<T>::value>::type next(T& v)
  {
    v = fieldValue<T>(field++, 0);
  }
  template <typename T, typename A>
  void next(std::vector<T, A>& v)
  {
    v.resize(targets);
    for (size_t k = 0; k < targets; ++k)
      v[k] = fieldValue<T>(field, static_cast<uint32_t>(k));
    ++field;
  }

  size_t targets;
  uint32_t field = 0;
  uint32_t stamp_sec = 1798000000, stamp_nsec = 123456789;
  std::string frame_id;
};

template <typename M>
M filled(Filler f)
{
  M m;
  ros::serialization::Serializer<M>::template allInOne<Filler, M&>(f, m);
  return m;
}

template <typename M>
void writeSerialised(const std::string& path, const M& m)
{
  std::vector<uint8_t> buf(ros::serialization::serializationLength(m));
  ros::serialization::OStream out(buf.data(), static_cast<uint32_t>(buf.size()));
  ros::serialization::serialize(out, m);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(buf.data()), buf.size());
}

template <typename M>
void writeIdentity(const std::string& dir, const std::string& name)
{
  namespace mt = ros::message_traits;
  std::ofstream(dir + "/" + name + ".definition", std::ios::binary) << mt::Definition<M>::value();
  std::ofstream(dir + "/" + name + ".md5") << mt::MD5Sum<M>::value();
  std::ofstream(dir + "/" + name + ".datatype") << mt::DataType<M>::value();
}

struct Sample
{
  const char* file;
  size_t targets;
  const char* frame_id;
  uint32_t nsec;
};
}  // namespace

TEST(PythonClasses, SameBytesAsTheCppTypes)
{
  char pattern[] = "/tmp/radar_msgs_python_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string dir = pattern;
  writeIdentity<radar_msgs::RadarTarget>(dir, "RadarTarget");
  writeIdentity<radar_msgs::ChassisMsg>(dir, "ChassisMsg");

  // file, targets, frame id, stamp nanoseconds; the samples list tells the
  // check how each was built.
  const std::vector<Sample> radar = {{"radar_empty", 0, "", 0},
                                     {"radar_three", 3, "radar_3", 123456789},
                                     {"radar_not_normalised", 2, "r", 2000000000u}};
  std::ofstream samples(dir + "/samples.txt");
  for (const Sample& s : radar)
  {
    Filler f(s.targets);
    f.frame_id = s.frame_id;
    f.stamp_nsec = s.nsec;
    writeSerialised(dir + "/" + s.file, filled<radar_msgs::RadarTarget>(f));
    samples << s.file << " RadarTarget " << s.targets << " " << f.stamp_sec << " " << s.nsec << " " << s.frame_id
            << "\n";
  }
  Filler chassis(0);
  chassis.frame_id = "gnss";
  writeSerialised(dir + "/chassis", filled<radar_msgs::ChassisMsg>(chassis));
  samples << "chassis ChassisMsg 0 " << chassis.stamp_sec << " " << chassis.stamp_nsec << " gnss\n";
  samples.close();

  const std::string command = "/usr/bin/python3 " PYTHON_WIRE_CHECK " " + dir + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, p);
  std::string out;
  char chunk[512];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;)
    out.append(chunk, n);
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(std::string::npos, out.find("4 samples checked")) << out;
  std::system(("rm -rf " + dir).c_str());
}
