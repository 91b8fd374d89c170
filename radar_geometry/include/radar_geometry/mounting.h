// A radar's mounting on the vehicle: where it sits and how it is turned, and
// the move of a point between the radar's frame and the vehicle frame (x
// ahead, y to the left, z up). A point p of the radar frame lies at
// Rz(yaw) * Ry(-pitch) * Rx(roll) * p + (pos_x, pos_y, pos_z) in the vehicle
// frame. The values are those of the calibration file: metres, and radians
// as the calibration reader converts the file's degrees.
#ifndef RADAR_GEOMETRY_MOUNTING_H
#define RADAR_GEOMETRY_MOUNTING_H

namespace radar_geometry
{
// A point or direction, metres, double precision.
struct Vec3
{
  double x = 0, y = 0, z = 0;
};

// The mounting with its sines and cosines worked out once, in single
// precision: apply() is the gate's transform of every target, to the bit.
// The rotation follows from the angles when the mounting is built, so a
// changed mounting is a new Mounting.
struct Mounting
{
  // The identity: at the vehicle origin, looking ahead.
  Mounting() : Mounting(0, 0, 0, 0, 0, 0) {}
  Mounting(float pos_x, float pos_y, float pos_z, float yaw, float pitch, float roll);

  // A radar-frame point into the vehicle frame, in place. Single precision:
  // each output is worked out from the three inputs before any is written.
  void apply(float& x, float& y, float& z) const
  {
    const float rx = r00 * x - r01 * y + r02 * z;
    const float ry = r10 * x + r11 * y - r12 * z;
    const float rz = r20 * x + r21 * y + r22 * z;
    x = rx + pos_x;
    y = ry + pos_y;
    z = rz + pos_z;
  }
  // The x and y that apply() gives, to the bit, without z.
  void applyXY(float& x, float& y, float z) const
  {
    const float rx = r00 * x - r01 * y + r02 * z;
    const float ry = r10 * x + r11 * y - r12 * z;
    x = rx + pos_x;
    y = ry + pos_y;
  }

  float pos_x, pos_y, pos_z;  // m
  float yaw, pitch, roll;     // radians, as built
  // Rz(yaw) * Ry(-pitch) * Rx(roll), with the signs of the second column of
  // the first row and the third column of the second row taken out.
  float r00, r01, r02, r10, r11, r12, r20, r21, r22;
};

// A vehicle-frame point in the radar's frame: the inverse of apply(),
// Rx(-roll) * Ry(pitch) * Rz(-yaw) * (p - (pos_x, pos_y, pos_z)), worked out
// in double precision from the mounting's six values.
Vec3 radarFromVehicle(const Mounting& mounting, const Vec3& p);
}  // namespace radar_geometry

#endif  // RADAR_GEOMETRY_MOUNTING_H
