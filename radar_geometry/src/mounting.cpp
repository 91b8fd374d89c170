// The mounting's rotation and its inverse.
#include "radar_geometry/mounting.h"

#include <cmath>

namespace radar_geometry
{
// Builds the single-precision rotation of a mounting once, from yaw, pitch and roll in radians,
// and takes points the opposite way in radarFromVehicle. The inverse works from the stored angles
// in double precision and does not read the r terms, so a change of turn order or sign in one must
// be made in the other.
Mounting::Mounting(float pos_x, float pos_y, float pos_z, float yaw, float pitch, float roll)
  : pos_x(pos_x), pos_y(pos_y), pos_z(pos_z), yaw(yaw), pitch(pitch), roll(roll)
{
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  // Rz(yaw) * Ry(-pitch) * Rx(roll), but r01 and r12 are held without their minus sign: applying
  // the matrix means subtracting those two terms.
  r00 = cy * cp;
  r01 = sy * cr + cy * sp * sr;
  r02 = sy * sr - cy * sp * cr;
  r10 = sy * cp;
  r11 = cy * cr - sy * sp * sr;
  r12 = sy * sp * cr + cy * sr;
  r20 = sp;
  r21 = cp * sr;
  r22 = cp * cr;
}

Vec3 radarFromVehicle(const Mounting& m, const Vec3& p)
{
  const Vec3 d{p.x - m.pos_x, p.y - m.pos_y, p.z - m.pos_z};
  // Rz(-yaw)
  const double cy = std::cos(static_cast<double>(m.yaw)), sy = std::sin(static_cast<double>(m.yaw));
  const Vec3 a{cy * d.x + sy * d.y, -sy * d.x + cy * d.y, d.z};
  // Ry(pitch): the mounting turns with Ry(-pitch), so undo it with Ry(pitch).
  const double cp = std::cos(static_cast<double>(m.pitch)), sp = std::sin(static_cast<double>(m.pitch));
  const Vec3 b{cp * a.x + sp * a.z, a.y, -sp * a.x + cp * a.z};
  // Rx(-roll)
  const double cr = std::cos(static_cast<double>(m.roll)), sr = std::sin(static_cast<double>(m.roll));
  return Vec3{b.x, cr * b.y + sr * b.z, -sr * b.y + cr * b.z};
}
}  // namespace radar_geometry
