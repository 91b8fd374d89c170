// Wire layout of the two radar message types, checked against bytes written
// out by hand from the field tables rather than against a round trip alone.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/serialization.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

namespace
{
// The buffer is sized by serializationLength before anything is written. A serialiser that writes
// more than it announced makes OStream throw, and one that writes less leaves zero bytes at the
// end, so a mismatch shows in the comparisons of the tests.
template <typename M>
std::vector<uint8_t> serialise(const M& m)
{
  std::vector<uint8_t> buf(ros::serialization::serializationLength(m));
  ros::serialization::OStream out(buf.data(), static_cast<uint32_t>(buf.size()));
  ros::serialization::serialize(out, m);
  return buf;
}

// Takes the buffer by value because IStream wants a non-const pointer, which also leaves the
// caller's bytes untouched. An overrun exception passes through to the caller. Bytes left over
// after the last field are not reported, so a test that cares about length checks it separately.
template <typename M>
M deserialise(std::vector<uint8_t> buf)
{
  M m;
  ros::serialization::IStream in(buf.data(), static_cast<uint32_t>(buf.size()));
  ros::serialization::deserialize(in, m);
  return m;
}

// Little-endian byte writer for the golden buffers.
struct Bytes
{
  std::vector<uint8_t> data;
  // T alone decides how many bytes are appended, so callers name it wherever a literal would
  // deduce another width. The bytes are copied in the host's order, which makes them little-endian
  // on a little-endian host. Returning the writer lets puts be chained in wire order.
  template <typename T>
  Bytes& put(T v)
  {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    data.insert(data.end(), raw, raw + sizeof(T));
    return *this;
  }
  // Writes an array as the wire has it, a uint32 count and then the elements without padding. One
  // uint16 of 201 becomes 01 00 00 00 C9 00, and an empty vector becomes four zero bytes.
  template <typename T>
  Bytes& array(const std::vector<T>& v)
  {
    put<uint32_t>(static_cast<uint32_t>(v.size()));
    for (T e : v)
      put<T>(e);
    return *this;
  }
  // Writes 16 fixed bytes (three numbers and the length of the frame id) and then the characters
  // with no terminator, so "rd" gives 18 bytes.
  Bytes& header(uint32_t seq, uint32_t sec, uint32_t nsec, const std::string& frame)
  {
    put(seq).put(sec).put(nsec).put<uint32_t>(static_cast<uint32_t>(frame.size()));
    data.insert(data.end(), frame.begin(), frame.end());
    return *this;
  }
};

// Copies the value out instead of casting the pointer, since packed fields sit at unaligned
// offsets. There is no bounds check: the caller must have asserted the buffer's size first.
template <typename T>
T readAt(const std::vector<uint8_t>& buf, size_t offset)
{
  T v;
  std::memcpy(&v, buf.data() + offset, sizeof(T));
  return v;
}

// An allocator that refuses any block above 1 MiB and remembers the largest
// one asked for: deserialising into a message built on it shows that a
// hostile length prefix is refused before anything big is allocated.
const size_t kAllocationCap = 1 << 20;
// Shared by every instantiation of CappedAllocator, whatever its element type. It only grows, so a
// test sets it to 0 right before the call it measures.
size_t largest_allocation = 0;

// Stateless allocator on which the refusal tests build their messages. They name it with void,
// which compiles because the bodies that use sizeof(T) are instantiated only when called, and that
// happens on the rebound element types.
template <typename T>
struct CappedAllocator
{
  typedef T value_type;
  template <typename U>
  struct rebind
  {
    typedef CappedAllocator<U> other;
  };
  CappedAllocator() = default;
  // Containers convert between rebound allocators through this constructor; there is no state to
  // carry over.
  template <typename U>
  CappedAllocator(const CappedAllocator<U>&)
  {
  }
  // Records the request before the cap is tested, so a refused size is remembered too. Exactly 1
  // MiB (262144 floats) still passes and one float more throws bad_alloc, which a test expecting
  // StreamOverrunException reports as a failure.
  T* allocate(size_t n)
  {
    largest_allocation = std::max(largest_allocation, n * sizeof(T));
    if (n * sizeof(T) > kAllocationCap)
      throw std::bad_alloc();
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
};
// Any two instances compare equal, because memory obtained through one can be released through
// another.
template <typename T, typename U>
bool operator==(const CappedAllocator<T>&, const CappedAllocator<U>&)
{
  return true;
}
template <typename T, typename U>
bool operator!=(const CappedAllocator<T>&, const CappedAllocator<U>&)
{
  return false;
}

// Gives all 29 arrays n zero elements and sets target_count to match. One target therefore costs
// 13 * 4 + 10 * 2 + 6 * 2 = 84 bytes on the wire.
radar_msgs::RadarTarget radarWithTargets(size_t n, const std::string& frame_id)
{
  radar_msgs::RadarTarget m;
  m.header.frame_id = frame_id;
  m.target_count = static_cast<uint32_t>(n);
  // One loop per element type, since a braced list of pointers must have a single type.
  for (auto* a : {&m.x, &m.y, &m.z, &m.radial_velocity, &m.f32_array_5, &m.f32_array_6, &m.intensity, &m.f32_array_8,
                  &m.f32_array_9, &m.f32_array_10, &m.f32_array_11, &m.f32_array_12, &m.f32_array_13})
    a->resize(n);
  for (auto* a : {&m.target_class, &m.u16_array_2, &m.target_flag, &m.u16_array_4, &m.u16_array_5, &m.u16_array_6,
                  &m.u16_array_7, &m.u16_array_8, &m.u16_array_9, &m.u16_array_10})
    a->resize(n);
  for (auto* a : {&m.i16_array_1, &m.i16_array_2, &m.i16_array_3, &m.i16_array_4, &m.i16_array_5, &m.i16_array_6})
    a->resize(n);
  return m;
}
}  // namespace

// Publisher and subscriber compare data type and MD5 sum when they connect, so a changed string
// here would stop nodes built with the old one from exchanging messages.
TEST(TypeIdentity, FixedIdentifiersAndHeader)
{
  namespace mt = ros::message_traits;
  EXPECT_STREQ("radar_msgs/RadarTarget", mt::DataType<radar_msgs::RadarTarget>::value());
  EXPECT_STREQ("39cd070d450863c20128f17e660772a8", mt::MD5Sum<radar_msgs::RadarTarget>::value());
  EXPECT_TRUE(static_cast<bool>(mt::HasHeader<radar_msgs::RadarTarget>::value));
  EXPECT_STREQ("radar_msgs/ChassisMsg", mt::DataType<radar_msgs::ChassisMsg>::value());
  EXPECT_STREQ("178cdfa29e24c2bd952c01d011c7be7e", mt::MD5Sum<radar_msgs::ChassisMsg>::value());
  EXPECT_TRUE(static_cast<bool>(mt::HasHeader<radar_msgs::ChassisMsg>::value));
}

TEST(RadarTargetWire, DefaultMessageIsAllZeroAndEmpty)
{
  radar_msgs::RadarTarget m;
  EXPECT_EQ(0u, m.header.seq);
  EXPECT_TRUE(m.header.stamp.isZero());
  EXPECT_TRUE(m.header.frame_id.empty());
  // An unsigned sum could wrap to 0 with nonzero terms; the byte comparison below settles each
  // scalar.
  EXPECT_EQ(0u, m.u32_value_1 + m.u32_value_2 + m.u32_value_3 + m.target_count + m.u32_value_5);
  EXPECT_TRUE(m.x.empty() && m.target_class.empty() && m.i16_array_6.empty() && m.f32_array_13.empty());
  // Header (16) + five scalars (20) + 29 empty arrays (4 each).
  std::vector<uint8_t> expected(152, 0);
  EXPECT_EQ(expected, serialise(m));
}

TEST(RadarTargetWire, LengthGrowsByFrameIdAndTargets)
{
  struct Case
  {
    size_t targets;
    std::string frame_id;
    size_t length;
  };
  // Each length is 152 + the size of frame_id + 84 per target, so the last case comes to 406
  // bytes.
  for (const Case& c :
       {Case{0, "", 152}, Case{0, "r", 153}, Case{0, "radar", 157}, Case{1, "", 236}, Case{3, "ab", 152 + 2 + 84 * 3}})
  {
    EXPECT_EQ(c.length, serialise(radarWithTargets(c.targets, c.frame_id)).size())
        << c.targets << " targets, frame_id '" << c.frame_id << "'";
  }
}

// The message is filled by field name and the expected bytes are written by wire position. With
// distinct values, two swapped fields of the same type change the bytes and fail the comparison.
TEST(RadarTargetWire, EveryFieldAtItsPlace)
{
  radar_msgs::RadarTarget m;
  m.header.seq = 0x01020304;
  // Every byte of these numbers differs, so a wrong byte order shows. The nanoseconds stay below
  // 10^9, so the time is already normalised.
  m.header.stamp = ros::Time(0x11121314, 0x15161718);
  m.header.frame_id = "rd";
  m.u32_value_1 = 101;
  m.u32_value_2 = 102;
  m.u32_value_3 = 103;
  m.target_count = 1;
  m.u32_value_5 = 105;
  // One element per array, each a distinct value; the int16 arrays negative.
  std::vector<std::vector<float>*> f32 = {&m.x,           &m.y,           &m.z,         &m.radial_velocity,
                                          &m.f32_array_5, &m.f32_array_6, &m.intensity, &m.f32_array_8};
  // Gives x 1.5, radial_velocity 4.5, intensity 7.5 and f32_array_8 8.5, the values looked for
  // after reading back.
  for (size_t i = 0; i < f32.size(); ++i)
    *f32[i] = {1.5f + i};
  m.target_class = {201};
  m.u16_array_2 = {202};
  m.target_flag = {203};
  m.u16_array_4 = {204};
  m.u16_array_5 = {205};
  m.i16_array_1 = {-301};
  m.u16_array_6 = {206};
  m.u16_array_7 = {207};
  m.u16_array_8 = {208};
  m.u16_array_9 = {209};
  m.u16_array_10 = {210};
  m.i16_array_2 = {-302};
  m.i16_array_3 = {-303};
  m.i16_array_4 = {-304};
  m.i16_array_5 = {-305};
  m.i16_array_6 = {-306};
  m.f32_array_9 = {20.25f};
  m.f32_array_10 = {21.25f, 22.25f};  // arrays need not share a length on the wire
  m.f32_array_11 = {};
  m.f32_array_12 = {23.25f};
  m.f32_array_13 = {24.25f};

  Bytes g;
  g.header(0x01020304, 0x11121314, 0x15161718, "rd");
  g.put<uint32_t>(101).put<uint32_t>(102).put<uint32_t>(103).put<uint32_t>(1).put<uint32_t>(105);
  for (int i = 0; i < 8; ++i)  // x y z radial_velocity f32_array_5 f32_array_6 intensity f32_array_8
    g.array(std::vector<float>{1.5f + i});
  // The wire order is not grouped by type: i16_array_1 stands between u16_array_5 and u16_array_6,
  // and f32_array_9 to f32_array_13 come after the last int16 array.
  g.array(std::vector<uint16_t>{201}).array(std::vector<uint16_t>{202}).array(std::vector<uint16_t>{203});
  g.array(std::vector<uint16_t>{204}).array(std::vector<uint16_t>{205}).array(std::vector<int16_t>{-301});
  for (uint16_t v = 206; v <= 210; ++v)
    g.array(std::vector<uint16_t>{v});
  for (int16_t v = -302; v >= -306; --v)
    g.array(std::vector<int16_t>{v});
  g.array(std::vector<float>{20.25f}).array(std::vector<float>{21.25f, 22.25f}).array(std::vector<float>{});
  g.array(std::vector<float>{23.25f}).array(std::vector<float>{24.25f});

  EXPECT_EQ(g.data, serialise(m));

  // Reads the handwritten bytes rather than the serialiser's output, so an error made alike in
  // writing and reading cannot cancel out.
  radar_msgs::RadarTarget back = deserialise<radar_msgs::RadarTarget>(g.data);
  EXPECT_EQ(0x01020304u, back.header.seq);
  EXPECT_EQ(ros::Time(0x11121314, 0x15161718), back.header.stamp);
  EXPECT_EQ("rd", back.header.frame_id);
  EXPECT_EQ(1u, back.target_count);
  EXPECT_EQ(std::vector<float>{4.5f}, back.radial_velocity);
  EXPECT_EQ(std::vector<float>{7.5f}, back.intensity);
  EXPECT_EQ(std::vector<float>{8.5f}, back.f32_array_8);
  EXPECT_EQ(std::vector<uint16_t>{201}, back.target_class);
  EXPECT_EQ(std::vector<uint16_t>{203}, back.target_flag);
  EXPECT_EQ(std::vector<int16_t>{-306}, back.i16_array_6);
  EXPECT_EQ((std::vector<float>{21.25f, 22.25f}), back.f32_array_10);
}

// The full frame has 152 + 1 + 2 * 84 = 321 bytes. With the last one cut, f32_array_13 still
// announces two floats, 8 bytes, while only 7 are left.
TEST(RadarTargetWire, TruncatedFrameIsRejected)
{
  std::vector<uint8_t> bytes = serialise(radarWithTargets(2, "x"));
  bytes.resize(bytes.size() - 1);
  EXPECT_THROW(deserialise<radar_msgs::RadarTarget>(bytes), ros::serialization::StreamOverrunException);
}

// A frame with no targets and a 9-byte frame_id (161 bytes) in which one array's
// count promises elements that the message does not hold.
TEST(RadarTargetWire, ArrayLongerThanTheMessageIsRefusedUnallocated)
{
  struct Case
  {
    const char* name;
    size_t array;  // wire position among the 29 arrays
    uint32_t count;
  };
  // The counts are chosen so that a 32-bit product looks harmless. For i16_array_6, 2 * (2^31 + 1)
  // wraps to 2, which would fit in the 20 bytes that the five following counts occupy; in 64 bits
  // it is 4294967298 and is refused. The last case involves no wrap and needs 4 bytes where 0 are
  // left.
  const Case cases[] = {
      {"x of 2^30 floats: 4 * count wraps to 0 in 32 bits", 0, 1u << 30},
      {"target_class of 2^31 uint16: 2 * count wraps to 0", 8, 1u << 31},
      {"i16_array_6 of 2^31 + 1 int16: 2 * count wraps to 2", 23, (1u << 31) + 1},
      {"f32_array_13 of 2^32 - 1 floats", 28, 0xffffffffu},
      {"f32_array_13 of one float that is not there", 28, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Bytes g;
    g.header(7, 100, 0, "Radar4D_0").put<uint32_t>(0).put<uint32_t>(0).put<uint32_t>(0).put<uint32_t>(0);
    g.put<uint32_t>(0);
    for (size_t a = 0; a < 29; ++a)
      g.put<uint32_t>(a == c.array ? c.count : 0);
    // 25 bytes of header, 20 of scalars and 29 * 4 of counts. A slip in building the frame would
    // otherwise shift the bad count to another field.
    ASSERT_EQ(161u, g.data.size());

    // A new message for each case, so that no capacity from an earlier one can hide an allocation.
    radar_msgs::RadarTarget_<CappedAllocator<void>> m;
    ros::serialization::IStream in(g.data.data(), static_cast<uint32_t>(g.data.size()));
    largest_allocation = 0;
    EXPECT_THROW(ros::serialization::deserialize(in, m), ros::serialization::StreamOverrunException);
    EXPECT_LE(largest_allocation, 64u);  // at most the frame_id
  }

  // The same reader takes an array that ends exactly at the message's end.
  Bytes g;
  g.header(7, 100, 0, "").put<uint32_t>(0).put<uint32_t>(0).put<uint32_t>(0).put<uint32_t>(1).put<uint32_t>(0);
  for (size_t a = 0; a < 28; ++a)
    g.put<uint32_t>(0);
  // The array needs 4 bytes and exactly 4 are left, the limit at which a reader must still accept.
  // Refusing on equality would reject every frame whose last array is filled.
  g.array(std::vector<float>{2.5f});
  radar_msgs::RadarTarget_<CappedAllocator<void>> m;
  ros::serialization::IStream in(g.data.data(), static_cast<uint32_t>(g.data.size()));
  ros::serialization::deserialize(in, m);
  EXPECT_EQ(1u, m.f32_array_13.size());
  EXPECT_EQ(2.5f, m.f32_array_13.at(0));
}

// The 196 bytes are 16 of header and 180 of fixed-size fields, so only the frame id changes the
// length: "gnss" makes it 200.
TEST(ChassisMsgWire, DefaultMessageIs196ZeroBytes)
{
  radar_msgs::ChassisMsg m;
  EXPECT_EQ(0.0, m.latitude);
  EXPECT_EQ(0.0f, m.heading);
  EXPECT_EQ(std::vector<uint8_t>(196, 0), serialise(m));
  m.header.frame_id = "gnss";
  EXPECT_EQ(200u, serialise(m).size());
}

// Each value carries its field's position in wire order, 1 to 51, as in 3.5 for the third field
// and -13 for the thirteenth, so a failed comparison tells which field landed there. The 64-bit
// integers exceed 32 bits and the coordinates have more digits than a float keeps, so a narrowed
// field fails as well.
TEST(ChassisMsgWire, EveryFieldAtItsOffset)
{
  radar_msgs::ChassisMsg m;
  m.header.seq = 7;
  m.header.stamp = ros::Time(1700000000, 500);
  m.header.frame_id = "abc";
  m.u8_value_1 = 1;
  m.u8_value_2 = 2;
  m.f32_value_1 = 3.5f;
  m.f32_value_2 = 4.5f;
  m.i32_value_1 = -5;
  m.i32_value_2 = -6;
  m.f32_value_3 = 7.5f;
  m.i32_value_3 = -8;
  m.f32_value_4 = 9.5f;
  m.i32_value_4 = -10;
  m.f32_value_5 = 11.5f;
  m.i32_value_5 = -12;
  m.i16_value_1 = -13;
  m.i64_value_1 = -14000000000LL;
  m.latitude = 31.2345678901;
  m.longitude = 121.4567890123;
  m.f32_value_6 = 17.5f;
  m.f32_value_7 = 18.5f;
  m.f32_value_8 = 19.5f;
  m.f32_value_9 = 20.5f;
  m.f32_value_10 = 21.5f;
  m.f32_value_11 = 22.5f;
  m.f32_value_12 = 23.5f;
  m.velocity_x = 24.5f;
  m.velocity_y = 25.5f;
  m.f32_value_15 = 26.5f;
  m.heading = 27.5f;
  m.f32_value_17 = 28.5f;
  m.f32_value_18 = 29.5f;
  m.i8_value_1 = -30;
  m.i64_value_2 = 31000000000LL;
  m.f32_value_19 = 32.5f;
  m.f32_value_20 = 33.5f;
  m.f32_value_21 = 34.5f;
  m.f32_value_22 = 35.5f;
  m.f32_value_23 = 36.5f;
  m.f32_value_24 = 37.5f;
  m.f32_value_25 = 38.5f;
  m.u8_value_3 = 39;
  m.u8_value_4 = 40;
  m.u8_value_5 = 41;
  m.u8_value_6 = 42;
  m.u8_value_7 = 43;
  m.u8_value_8 = 44;
  m.f32_value_26 = 45.5f;
  m.f32_value_27 = 46.5f;
  m.i16_value_2 = -47;
  m.i16_value_3 = -48;
  m.i16_value_4 = -49;
  m.i16_value_5 = -50;
  m.u8_value_9 = 51;

  const std::vector<uint8_t> buf = serialise(m);
  // Must stop the test on failure, because the readAt calls below do not check their offsets.
  ASSERT_EQ(199u, buf.size());
  const size_t h = 16 + 3;  // end of the header
  EXPECT_EQ(7u, readAt<uint32_t>(buf, 0));
  EXPECT_EQ(1700000000u, readAt<uint32_t>(buf, 4));
  EXPECT_EQ(500u, readAt<uint32_t>(buf, 8));
  EXPECT_EQ(3u, readAt<uint32_t>(buf, 12));
  EXPECT_EQ(0, std::memcmp("abc", buf.data() + 16, 3));

  // Offsets after the header, as the chassis node lays them out.
  const size_t u8_at[] = {0, 1, 157, 158, 159, 160, 161, 162, 179};
  const int u8_val[] = {1, 2, 39, 40, 41, 42, 43, 44, 51};
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(u8_val[i], readAt<uint8_t>(buf, h + u8_at[i])) << "uint8 at " << u8_at[i];
  EXPECT_EQ(-30, readAt<int8_t>(buf, h + 120));

  const size_t f32_at[] = {2,   6,   18,  26,  34,  68,  72,  76,  80,  84,  88,  92,  96, 100,
                           104, 108, 112, 116, 129, 133, 137, 141, 145, 149, 153, 163, 167};
  const float f32_val[] = {3.5f,  4.5f,  7.5f,  9.5f,  11.5f, 17.5f, 18.5f, 19.5f, 20.5f,
                           21.5f, 22.5f, 23.5f, 24.5f, 25.5f, 26.5f, 27.5f, 28.5f, 29.5f,
                           32.5f, 33.5f, 34.5f, 35.5f, 36.5f, 37.5f, 38.5f, 45.5f, 46.5f};
  for (size_t i = 0; i < 27; ++i)
    EXPECT_EQ(f32_val[i], readAt<float>(buf, h + f32_at[i])) << "float32 at " << f32_at[i];

  const size_t i32_at[] = {10, 14, 22, 30, 38};
  const int i32_val[] = {-5, -6, -8, -10, -12};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(i32_val[i], readAt<int32_t>(buf, h + i32_at[i])) << "int32 at " << i32_at[i];

  const size_t i16_at[] = {42, 171, 173, 175, 177};
  const int i16_val[] = {-13, -47, -48, -49, -50};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(i16_val[i], readAt<int16_t>(buf, h + i16_at[i])) << "int16 at " << i16_at[i];

  EXPECT_EQ(-14000000000LL, readAt<int64_t>(buf, h + 44));
  EXPECT_EQ(31000000000LL, readAt<int64_t>(buf, h + 121));
  // Exact comparison is right for the doubles, since their bits are copied and never converted.
  EXPECT_EQ(31.2345678901, readAt<double>(buf, h + 52));
  EXPECT_EQ(121.4567890123, readAt<double>(buf, h + 60));

  radar_msgs::ChassisMsg back = deserialise<radar_msgs::ChassisMsg>(buf);
  EXPECT_EQ(m.latitude, back.latitude);
  EXPECT_EQ(m.longitude, back.longitude);
  EXPECT_EQ(m.velocity_x, back.velocity_x);
  EXPECT_EQ(m.velocity_y, back.velocity_y);
  EXPECT_EQ(m.heading, back.heading);
  EXPECT_EQ(m.u8_value_9, back.u8_value_9);
  // Comparing the bytes again covers the fields not checked by name above.
  EXPECT_EQ(serialise(m), serialise(back));
}

// Bytes 12 to 15 hold the length of the frame id. It is set to 2^31 with 180 bytes left, and the
// expected 0 shows that the length is checked before the string asks for memory.
TEST(ChassisMsgWire, FrameIdLongerThanTheMessageIsRefusedUnallocated)
{
  std::vector<uint8_t> bytes(196, 0);
  const uint32_t length = 1u << 31;
  std::memcpy(bytes.data() + 12, &length, 4);
  radar_msgs::ChassisMsg_<CappedAllocator<void>> m;
  ros::serialization::IStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
  largest_allocation = 0;
  EXPECT_THROW(ros::serialization::deserialize(in, m), ros::serialization::StreamOverrunException);
  EXPECT_EQ(0u, largest_allocation);
}
