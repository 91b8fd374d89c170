// Sizing the arrays of a radar frame: a producer fills the attributes it has
// and gives every other array one zero per target, so that every array of
// the frame holds target_count elements, as the radar driver sends them.
#ifndef RADAR_MSGS_TARGET_ARRAYS_H
#define RADAR_MSGS_TARGET_ARRAYS_H

#include <cstddef>

#include "radar_msgs/RadarTarget.h"

namespace radar_msgs
{
// Grows every array of `frame` that holds fewer than `n` elements to `n`, the
// new elements zero; arrays already that long are left as they are.
template <class ContainerAllocator>
void padTargetArrays(RadarTarget_<ContainerAllocator>& frame, size_t n)
{
  const auto pad = [n](auto& array)
  {
    if (array.size() < n)
      array.resize(n);
  };
  for (auto* a : {&frame.x, &frame.y, &frame.z, &frame.radial_velocity, &frame.f32_array_5, &frame.f32_array_6,
                  &frame.intensity, &frame.f32_array_8, &frame.f32_array_9, &frame.f32_array_10, &frame.f32_array_11,
                  &frame.f32_array_12, &frame.f32_array_13})
    pad(*a);
  for (auto* a : {&frame.target_class, &frame.u16_array_2, &frame.target_flag, &frame.u16_array_4, &frame.u16_array_5,
                  &frame.u16_array_6, &frame.u16_array_7, &frame.u16_array_8, &frame.u16_array_9, &frame.u16_array_10})
    pad(*a);
  for (auto* a : {&frame.i16_array_1, &frame.i16_array_2, &frame.i16_array_3, &frame.i16_array_4, &frame.i16_array_5,
                  &frame.i16_array_6})
    pad(*a);
}
}  // namespace radar_msgs

#endif  // RADAR_MSGS_TARGET_ARRAYS_H
