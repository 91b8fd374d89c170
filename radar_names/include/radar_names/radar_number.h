// The range of radar numbers, for code that needs no more of radar_names
// (the calibration line grammar of radar_geometry): radars are numbered 0 to
// kMaxRadar.
#ifndef RADAR_NAMES_RADAR_NUMBER_H
#define RADAR_NAMES_RADAR_NUMBER_H

namespace radar_names
{
constexpr int kMaxRadar = 5;
// Tables indexed by radar number hold this many entries.
constexpr int kRadarCount = kMaxRadar + 1;

// Whether `radar` is a radar number, 0 to kMaxRadar.
constexpr bool isRadarNumber(long radar) { return radar >= 0 && radar <= kMaxRadar; }
}  // namespace radar_names

#endif  // RADAR_NAMES_RADAR_NUMBER_H
