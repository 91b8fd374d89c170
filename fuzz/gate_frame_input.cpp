// Encoding and decoding of the gate frame fuzz target's input (layout in the
// header).
#include "gate_frame_input.h"

#include <cstring>

namespace
{
// Visits every fixed-size field in layout order with `f`.
template <typename Input, typename F>
void fixedFields(Input& in, F&& f)
{
  f(in.polygon_method);
  f(in.repeats);
  f(in.check_frame_count);
  f(in.check_frame_number);
  f(in.area_times);
  f(in.tolerantV);
  f(in.enlarge_angle);
  f(in.enlarge_times);
  f(in.dis_x_far);
  f(in.dis_x_close);
  f(in.dis_y_left);
  f(in.dis_y_right);
  f(in.target_longitude);
  f(in.target_latitude);
  for (float& c : in.calib)
    f(c);
}

// Consumes the input front to back. A field that does not fit leaves the position alone and clears
// ok for good, so a smaller field read later cannot hide the failure.
struct Reader
{
  const uint8_t* data;
  size_t left;
  bool ok = true;
  template <typename T>
  void operator()(T& v)
  {
    if (left < sizeof(T))
    {
      ok = false;
      return;
    }
    std::memcpy(&v, data, sizeof(T));
    data += sizeof(T);
    left -= sizeof(T);
  }
};

// Appends each value's raw bytes in host order, the mirror of Reader's memcpy.
struct Writer
{
  std::vector<uint8_t>& out;
  template <typename T>
  void operator()(const T& v)
  {
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), raw, raw + sizeof(T));
  }
};
}  // namespace

std::vector<uint8_t> encodeGateFrameInput(const GateFrameInput& in)
{
  std::vector<uint8_t> out;
  Writer w{out};
  // fixedFields binds the calibration values to a non-const float&, so it cannot walk the const
  // input.
  GateFrameInput copy = in;
  fixedFields(copy, w);
  // One byte holds the count, so at most 255 values survive the round trip.
  w(static_cast<uint8_t>(in.vertex_list.size()));
  for (double v : in.vertex_list)
    w(v);
  w(static_cast<uint32_t>(in.radar.size()));
  out.insert(out.end(), in.radar.begin(), in.radar.end());
  out.insert(out.end(), in.chassis.begin(), in.chassis.end());
  return out;
}

// The fixed fields take 82 bytes, the two counts 5 more, so fewer than 87 bytes always fail. On
// failure out may already be partly overwritten.
bool decodeGateFrameInput(const uint8_t* data, size_t size, GateFrameInput& out)
{
  Reader r{data, size};
  fixedFields(out, r);
  uint8_t vertices = 0;
  r(vertices);
  out.vertex_list.assign(vertices, 0.0);
  for (double& v : out.vertex_list)
    r(v);
  uint32_t radar_length = 0;
  r(radar_length);
  // Checked before any pointer is advanced by radar_length, which comes straight from the input.
  if (!r.ok || radar_length > r.left)
    return false;
  out.radar.assign(r.data, r.data + radar_length);
  out.chassis.assign(r.data + radar_length, r.data + r.left);
  return true;
}
