// The mounting estimator: heading rates from the paired samples, the robust
// fit of the stationary detections' radial speeds, the association and fit of
// the surveyed object's detections, and the estimate that combines them.
#include "radar_mounting/mounting_estimator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <Eigen/Dense>

#include <radar_geometry/geodesy.h>
#include <radar_geometry/mounting.h>

// The gate's frame checks: a frame's shortest array, the ground speed.
#include "area_gate/gate_messages.h"

namespace radar_mounting
{
namespace
{
using radar_geometry::kPi;
using radar_geometry::Mounting;
const double kDeg = radar_geometry::kDegToRad;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The yaw search of the radial-speed fit: this far either side of the
// calibration's yaw in coarse steps, then one coarse step either side of the
// best in fine steps (radians).
const double kSearchHalfWidth = 10 * kDeg;
const double kSearchCoarseStep = 2 * kDeg;
const double kSearchStep = 0.25 * kDeg;
// Residual (m/s) beyond which a detection adds nothing to the search's cost.
const double kSearchClip = 0.3;
// The radial-speed fit takes at most this many detections, evenly spread
// over the drive, and its search at most the second number of them: far more
// than the precision needs, and a bound on the cost for radars that report
// a thousand targets a frame.
const size_t kMaxFitDetections = 3000;
const size_t kMaxSearchDetections = 200;
// Residuals handed out for a plot, at most.
const size_t kMaxResiduals = 3000;
// Tukey's biweight constant, and the smallest residual scale it is given
// (m/s): the scale of the radial speeds' noise.
const double kTukey = 4.685;
const double kMinSigma = 0.005;
const int kIterations = 20;
const int kScaleIterations = 4;
// The residuals' scale is the median of at most this many of them.
const size_t kMaxScaleValues = 500;
// A Gauss-Newton step smaller than this (rad, m, and in the scale) ends the
// iterations.
const double kConverged = 1e-7;
// A detection nearer the radar than this (m) has no usable direction; frames
// in which the vehicle is slower than this (m/s) show no usable radial speeds.
const double kMinRange = 0.5;
const double kMinSpeed = 1.0;
// Fewest detections behind a figure, and the largest standard errors
// (degrees, m) with which a figure still counts as observed.
const size_t kMinDopplerDetections = 30;
const size_t kMinObjectDetections = 10;
const double kMaxAngleSeDeg = 1.0;
const double kMaxPositionSe = 0.5;
// Spread of the object's x in the radar frame (m) that pitch needs.
const double kMinRangeSpread = 2.0;
// The object's detection lies this close (m) to where the site and the pose
// put it, plus this much per metre of range.
const double kObjectGate = 1.5;
const double kObjectGatePerMetre = 0.02;
// A detection is a candidate for the object within this reach (m) of where
// the site, the pose and the calibration put it, plus this much per metre
// of range (10 degrees of yaw).
const double kCandidateReach = 3.0;
const double kCandidateReachPerMetre = 0.18;

// A mounting in radians and metres.
struct Pose
{
  double x, y, z, yaw, pitch, roll;
};

// Tukey's biweight weight of residual r at scale c.
double tukey(double r, double c)
{
  if (std::fabs(r) >= c)
    return 0;
  const double t = 1 - (r / c) * (r / c);
  return t * t;
}

// Median absolute value, scaled to a standard deviation (at least `floor`),
// of an even spread of at most kMaxScaleValues of the values.
double robustSigma(const std::vector<double>& abs_values, double floor)
{
  if (abs_values.empty())
    return floor;
  const size_t stride = (abs_values.size() + kMaxScaleValues - 1) / kMaxScaleValues;
  std::vector<double> spread;
  spread.reserve(abs_values.size() / stride + 1);
  for (size_t i = 0; i < abs_values.size(); i += stride)
    spread.push_back(abs_values[i]);
  const size_t mid = spread.size() / 2;
  std::nth_element(spread.begin(), spread.begin() + mid, spread.end());
  return std::max(floor, 1.4826 * spread[mid]);
}

// The slope of the least-squares straight line through (t[j], angle[j]),
// j < n; 0 when the times do not spread.
double slope(const double* t, const double* angle, size_t n)
{
  double st = 0, sa = 0;
  for (size_t j = 0; j < n; ++j)
  {
    st += t[j];
    sa += angle[j];
  }
  const double mt = st / n, ma = sa / n;
  double stt = 0, sta = 0;
  for (size_t j = 0; j < n; ++j)
  {
    stt += (t[j] - mt) * (t[j] - mt);
    sta += (t[j] - mt) * (angle[j] - ma);
  }
  return stt > 0 ? sta / stt : 0;
}

// `angle` (radians) turned by whole turns to within half a turn of `before`.
double unwrap(double angle, double before) { return angle - 2 * kPi * std::round((angle - before) / (2 * kPi)); }

// Solves the system a x = b (the normal equations of a weighted
// least-squares step) by Eigen's LU decomposition with partial pivoting;
// false when it is singular (a pivot of 0). `inverse` receives a^-1, the
// parameters' covariance up to the residual variance.
template <int N>
bool solveNormal(const Eigen::Matrix<double, N, N>& a, const Eigen::Matrix<double, N, 1>& b,
                 Eigen::Matrix<double, N, 1>& x, Eigen::Matrix<double, N, N>& inverse)
{
  const Eigen::PartialPivLU<Eigen::Matrix<double, N, N>> lu(a);
  if (!(lu.matrixLU().diagonal().array().abs() > 1e-300).all())
    return false;
  x = lu.solve(b);
  inverse = lu.inverse();
  return true;
}

// The gate's mounting transform without its translation: a radar-frame
// direction in the vehicle frame.
void rotate(const Mounting& m, double x, double y, double z, double out[3])
{
  float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
  m.apply(fx, fy, fz);
  out[0] = fx - m.pos_x;
  out[1] = fy - m.pos_y;
  out[2] = fz - m.pos_z;
}

// A detection as the radial-speed fit takes it: its direction (unit vector,
// radar frame), its radial speed and its frame's vehicle speed (m/s) and
// heading rate (rad/s, counter-clockwise).
struct Sample
{
  double ux, uy, uz, radial_velocity, speed, omega;
};

struct DopplerFit
{
  bool ok = false;
  std::string reason;
  double yaw = 0, scale = 1, yaw_se = 0, scale_se = 0, sigma = 0;
  size_t used = 0;
};

struct ObjectFit
{
  size_t seen = 0;  // detections associated with the object
  bool pitch_ok = false, position_ok = false;
  std::string pitch_reason, position_reason;
  double pitch = 0, pitch_se = 0;
  double yaw = 0, yaw_se = 0, x = 0, x_se = 0, y = 0, y_se = 0;
  size_t used = 0;
};

class Solver
{
public:
  // With `fit`, the samples of the radial-speed fit are drawn.
  Solver(const MountingEstimator& e, bool fit) : e(e), omega(e.headingRates())
  {
    if (fit)
      fit_samples = samples(kMaxFitDetections);
  }

  // Whether a detection of frame `f` has a direction and a moving vehicle.
  static bool usable(const MountingEstimator::Frame& f, const MountingEstimator::Detection& d)
  {
    const double range2 = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    return f.speed >= kMinSpeed && range2 >= kMinRange * kMinRange && std::isfinite(range2) &&
           std::isfinite(d.radial_velocity);
  }

  Sample sample(size_t frame, const MountingEstimator::Detection& d) const
  {
    const double range = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return Sample{d.x / range, d.y / range, d.z / range, d.radial_velocity, e.frames[frame].speed, omega[frame]};
  }

  // An even spread of at most `limit` of the usable detections, in order.
  std::vector<Sample> samples(size_t limit) const
  {
    size_t count = 0;
    for (const MountingEstimator::Frame& f : e.frames)
      for (size_t i = f.first; i < f.end; ++i)
        count += usable(f, e.detections[i]) ? 1 : 0;
    const size_t stride = std::max<size_t>(1, (count + limit - 1) / limit);
    std::vector<Sample> out;
    out.reserve(count / stride + 1);
    size_t seen = 0;
    for (size_t fi = 0; fi < e.frames.size(); ++fi)
    {
      const MountingEstimator::Frame& f = e.frames[fi];
      for (size_t i = f.first; i < f.end; ++i)
        if (usable(f, e.detections[i]) && seen++ % stride == 0)
          out.push_back(sample(fi, e.detections[i]));
    }
    return out;
  }

  // Measured radial speed minus what a standing target in the sample's
  // direction shows to a radar turned by `rotation` (the gate's transform
  // without translation) at `p`, whose speeds read `scale` times the truth.
  static double residual(const Sample& s, const Mounting& rotation, const Pose& p, double scale)
  {
    double w[3];
    rotate(rotation, s.ux, s.uy, s.uz, w);
    const double vx = s.speed - s.omega * p.y, vy = s.omega * p.x;
    return s.radial_velocity + scale * (vx * w[0] + vy * w[1]);
  }

  static Mounting rotation(const Pose& p)
  {
    return Mounting(0, 0, 0, static_cast<float>(p.yaw), static_cast<float>(p.pitch), static_cast<float>(p.roll));
  }

  // The robust fit of yaw and scale at the pitch, roll and lever arm of `p`,
  // from `yaw_start`; with `search`, a search of the yaws within
  // kSearchHalfWidth of it comes first.
  DopplerFit fitDoppler(const Pose& p, double yaw_start, bool search) const
  {
    DopplerFit fit;
    const size_t n = fit_samples.size();
    if (n < kMinDopplerDetections)
    {
      fit.reason = n == 0 ? "no detection while the vehicle moved"
                          : "only " + std::to_string(n) + " detections while the vehicle moved";
      return fit;
    }
    // Directions in the vehicle frame at yaw 0: a yaw turns them about z.
    const Mounting level(0, 0, 0, 0, static_cast<float>(p.pitch), static_cast<float>(p.roll));
    std::vector<double> w0x(n), w0y(n), vx(n), vy(n), vr(n);
    for (size_t k = 0; k < n; ++k)
    {
      const Sample& s = fit_samples[k];
      double w[3];
      rotate(level, s.ux, s.uy, s.uz, w);
      w0x[k] = w[0];
      w0y[k] = w[1];
      vx[k] = s.speed - s.omega * p.y;
      vy[k] = s.omega * p.x;
      vr[k] = s.radial_velocity;
    }
    std::vector<double> dot(n), ratio;
    ratio.reserve(n);
    auto dots = [&](double yaw, size_t step)
    {
      const double c = std::cos(yaw), s = std::sin(yaw);
      for (size_t k = 0; k < n; k += step)
        dot[k] = vx[k] * (c * w0x[k] - s * w0y[k]) + vy[k] * (s * w0x[k] + c * w0y[k]);
    };
    // The scale that fits most detections at a yaw: the median of the
    // measured over the expected radial speeds, where the expected one is
    // large enough to tell.
    auto medianScale = [&](size_t step)
    {
      ratio.clear();
      for (size_t k = 0; k < n; k += step)
        if (std::fabs(dot[k]) > 0.3 * std::fabs(vx[k]))
          ratio.push_back(-vr[k] / dot[k]);
      if (ratio.empty())
        return 1.0;
      std::nth_element(ratio.begin(), ratio.begin() + ratio.size() / 2, ratio.end());
      return ratio[ratio.size() / 2];
    };

    double yaw = yaw_start;
    double scale = 1;
    const size_t search_step = std::max<size_t>(1, (n + kMaxSearchDetections - 1) / kMaxSearchDetections);
    if (search)
    {
      // Coarse, then fine: the yaw whose clipped cost is least, at the
      // scale of the search's centre (a turn of a few degrees hardly changes
      // it).
      for (const double step : {kSearchCoarseStep, kSearchStep})
      {
        const double centre = yaw;
        dots(centre, search_step);
        scale = medianScale(search_step);
        const double half = step == kSearchStep ? kSearchCoarseStep : kSearchHalfWidth;
        const int steps = static_cast<int>(std::round(half / step));
        double best_cost = std::numeric_limits<double>::infinity();
        for (int j = -steps; j <= steps; ++j)
        {
          const double candidate = centre + j * step;
          dots(candidate, search_step);
          double cost = 0;
          for (size_t k = 0; k < n; k += search_step)
          {
            const double r = vr[k] + scale * dot[k];
            cost += std::min(r * r, kSearchClip * kSearchClip);
          }
          if (cost < best_cost)
          {
            best_cost = cost;
            yaw = candidate;
          }
        }
      }
      dots(yaw, search_step);
      scale = medianScale(search_step);
    }
    else
    {
      dots(yaw, search_step);
      scale = medianScale(search_step);
    }

    // Iteratively reweighted Gauss-Newton on (yaw, scale).
    double sigma = 0;
    std::vector<double> r(n), absr(n);
    Eigen::Matrix2d inv = Eigen::Matrix2d::Zero();
    double wsum = 0, wr2 = 0;
    for (int it = 0; it <= kIterations; ++it)
    {
      const double c = std::cos(yaw), s = std::sin(yaw);
      for (size_t k = 0; k < n; ++k)
      {
        dot[k] = vx[k] * (c * w0x[k] - s * w0y[k]) + vy[k] * (s * w0x[k] + c * w0y[k]);
        r[k] = vr[k] + scale * dot[k];
        absr[k] = std::fabs(r[k]);
      }
      // The residuals' scale settles in the first iterations; then it is
      // kept.
      if (it < kScaleIterations)
        sigma = robustSigma(absr, kMinSigma);
      const double cut = kTukey * sigma;
      Eigen::Matrix2d a = Eigen::Matrix2d::Zero();
      Eigen::Vector2d b = Eigen::Vector2d::Zero(), x;
      wsum = 0;
      wr2 = 0;
      for (size_t k = 0; k < n; ++k)
      {
        const double w = tukey(r[k], cut);
        if (w == 0)
          continue;
        const double wx = c * w0x[k] - s * w0y[k], wy = s * w0x[k] + c * w0y[k];
        const double j0 = scale * (-vx[k] * wy + vy[k] * wx), j1 = dot[k];
        a(0, 0) += w * j0 * j0;
        a(0, 1) += w * j0 * j1;
        a(1, 1) += w * j1 * j1;
        b(0) -= w * j0 * r[k];
        b(1) -= w * j1 * r[k];
        wsum += w;
        wr2 += w * r[k] * r[k];
      }
      a(1, 0) = a(0, 1);
      if (!solveNormal(a, b, x, inv))
      {
        fit.reason = "the detections' directions do not tell the yaw";
        return fit;
      }
      if (it == kIterations || (std::fabs(x(0)) < kConverged && std::fabs(x(1)) < kConverged))
        break;
      yaw += x(0);
      scale += x(1);
    }
    size_t used = 0;
    for (size_t k = 0; k < n; ++k)
      used += absr[k] < kTukey * sigma ? 1 : 0;
    const double residual_var = wr2 / std::max(1.0, wsum - 2);
    fit.yaw = yaw;
    fit.scale = scale;
    fit.sigma = sigma;
    fit.used = used;
    fit.yaw_se = std::sqrt(residual_var * inv(0, 0));
    fit.scale_se = std::sqrt(residual_var * inv(1, 1));
    if (used < kMinDopplerDetections)
      fit.reason = "only " + std::to_string(used) + " detections fit a standing target";
    else if (!(fit.yaw_se < kMaxAngleSeDeg * kDeg))
      fit.reason = "the detections' directions hardly tell the yaw (standard error " +
                   std::to_string(fit.yaw_se / kDeg) + " deg)";
    else
      fit.ok = true;
    return fit;
  }

  ObjectFit fitObject(const Pose& p, const DopplerFit& doppler) const
  {
    ObjectFit fit;
    // Association: per frame the detection nearest (horizontally) to where
    // the site and the pose put the object, standing still by its radial
    // speed when that fit is there.
    const Mounting m(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                     static_cast<float>(p.yaw), static_cast<float>(p.pitch), static_cast<float>(p.roll));
    const Mounting turn = rotation(p);
    std::vector<size_t> det;
    std::vector<double> qx, qy;
    for (size_t fi = 0; fi < e.frames.size(); ++fi)
    {
      const MountingEstimator::Frame& f = e.frames[fi];
      if (f.candidates_first == f.candidates_end)
        continue;
      const radar_geometry::PlaneXY q = radar_geometry::offsetInFrame(
          radar_geometry::LonLat{f.longitude, f.latitude},
          radar_geometry::LonLat{e.target_longitude, e.target_latitude}, radar_geometry::compassToEnu(f.heading));
      double best = kObjectGate + kObjectGatePerMetre * std::hypot(q.x, q.y);
      size_t chosen = f.candidates_end;
      for (size_t i = f.candidates_first; i < f.candidates_end; ++i)
      {
        const MountingEstimator::Detection& d = e.candidates[i];
        float x = d.x, y = d.y, z = d.z;
        m.apply(x, y, z);
        const double dist = std::hypot(x - q.x, y - q.y);
        if (!(dist < best))
          continue;
        if (doppler.ok &&
            (!usable(f, d) || !(std::fabs(residual(sample(fi, d), turn, p, doppler.scale)) < kTukey * doppler.sigma)))
          continue;
        best = dist;
        chosen = i;
      }
      if (chosen == f.candidates_end)
        continue;
      det.push_back(chosen);
      qx.push_back(q.x);
      qy.push_back(q.y);
    }
    const size_t n = det.size();
    fit.seen = n;
    if (n < kMinObjectDetections)
    {
      const std::string why =
          n == 0 ? "the object was never in view" : "the object was seen in only " + std::to_string(n) + " frames";
      fit.pitch_reason = why;
      fit.position_reason = why;
      return fit;
    }

    // Pitch: the object stands at one height, so in the radar frame
    // cos(roll) z + sin(roll) y = a - tan(pitch) x.
    const double cr = std::cos(p.roll), sr = std::sin(p.roll);
    std::vector<double> xs(n), hs(n);
    for (size_t k = 0; k < n; ++k)
    {
      const MountingEstimator::Detection& d = e.candidates[det[k]];
      xs[k] = d.x;
      hs[k] = cr * d.z + sr * d.y;
    }
    double a = 0, b = 0, var = 0;
    Eigen::Matrix2d inv = Eigen::Matrix2d::Zero();
    // inv(1, 1) is 1 / (sum of the weighted squared deviations of x).
    if (robustLine(xs, hs, a, b, inv, var) && 1 / std::sqrt(inv(1, 1) * n) >= kMinRangeSpread)
    {
      fit.pitch = std::atan(-b);
      fit.pitch_se = std::sqrt(var * inv(1, 1)) / (1 + b * b);
      fit.pitch_ok = fit.pitch_se < kMaxAngleSeDeg * kDeg;
    }
    if (!fit.pitch_ok)
      fit.pitch_reason = "the object's range in the radar frame hardly changed";

    // Yaw and position: q = Rz(yaw) h + (x, y), h the horizontal part of
    // the detection levelled by the pitch and roll.
    const Mounting level(0, 0, 0, 0, static_cast<float>(fit.pitch_ok ? fit.pitch : p.pitch),
                         static_cast<float>(p.roll));
    std::vector<double> hx(n), hy(n);
    for (size_t k = 0; k < n; ++k)
    {
      const MountingEstimator::Detection& d = e.candidates[det[k]];
      double w[3];
      rotate(level, d.x, d.y, d.z, w);
      hx[k] = w[0];
      hy[k] = w[1];
    }
    // Gauss-Newton with Tukey weights; `prior` (the radial-speed yaw's
    // weight in units of the residual variance, 0 for none) ties the yaw to
    // the radial-speed fit's.
    Eigen::Vector3d par;
    std::vector<double> res(n);
    double wsum = 0, wr2 = 0;
    Eigen::Matrix3d inv3 = Eigen::Matrix3d::Zero();
    auto horizontal = [&](double prior)
    {
      par << p.yaw, p.x, p.y;
      bool solved = true;
      for (int it = 0; it <= kIterations && solved; ++it)
      {
        const double c = std::cos(par(0)), s = std::sin(par(0));
        for (size_t k = 0; k < n; ++k)
          res[k] = std::hypot(qx[k] - (c * hx[k] - s * hy[k]) - par(1), qy[k] - (s * hx[k] + c * hy[k]) - par(2));
        const double cut = kTukey * robustSigma(res, 0.01);
        Eigen::Matrix3d A = Eigen::Matrix3d::Zero();
        Eigen::Vector3d B = Eigen::Vector3d::Zero(), x;
        wsum = 0;
        wr2 = 0;
        for (size_t k = 0; k < n; ++k)
        {
          const double w = tukey(res[k], cut);
          if (w == 0)
            continue;
          const double bx = c * hx[k] - s * hy[k], by = s * hx[k] + c * hy[k];
          const double rx = qx[k] - bx - par(1), ry = qy[k] - by - par(2);
          // d(rx, ry)/d(yaw, x, y) = (by, -1, 0), (-bx, 0, -1)
          const double jx[3] = {by, -1, 0}, jy[3] = {-bx, 0, -1};
          for (int i = 0; i < 3; ++i)
          {
            for (int j = 0; j < 3; ++j)
              A(i, j) += w * (jx[i] * jx[j] + jy[i] * jy[j]);
            B(i) -= w * (jx[i] * rx + jy[i] * ry);
          }
          wsum += w;
          wr2 += w * (rx * rx + ry * ry);
        }
        A(0, 0) += prior;
        B(0) -= prior * (par(0) - doppler.yaw);
        solved = solveNormal(A, B, x, inv3);
        if (!solved || it == kIterations || (x.array().abs() < kConverged).all())
          break;
        par += x;
      }
      return solved;
    };
    bool solved = horizontal(0);
    size_t used = 0;
    {
      const double cut = kTukey * robustSigma(res, 0.01);
      for (double r : res)
        used += r < cut ? 1 : 0;
    }
    fit.used = used;
    if (solved)
    {
      // The object's own yaw, then the position with the radial-speed yaw's
      // knowledge added: the two are tied through the object's range.
      const double v = wr2 / std::max(1.0, 2 * wsum - 3);
      fit.yaw = par(0);
      fit.yaw_se = std::sqrt(v * inv3(0, 0));
      if (doppler.ok && doppler.yaw_se > 0)
        solved = horizontal(v / (doppler.yaw_se * doppler.yaw_se));
    }
    if (solved)
    {
      const double v = wr2 / std::max(1.0, 2 * wsum - 3);
      fit.x = par(1);
      fit.y = par(2);
      fit.x_se = std::sqrt(v * inv3(1, 1));
      fit.y_se = std::sqrt(v * inv3(2, 2));
      fit.position_ok = used >= kMinObjectDetections && fit.x_se < kMaxPositionSe && fit.y_se < kMaxPositionSe &&
                        fit.yaw_se < kMaxAngleSeDeg * kDeg;
    }
    if (!fit.position_ok)
      fit.position_reason = "the object's detections do not tell its position from the yaw";
    return fit;
  }

  // Robust straight line h = a + b x (Tukey), with (X^T W X)^-1 in `inv`
  // and the residual variance in `var`.
  static bool robustLine(const std::vector<double>& x, const std::vector<double>& h, double& a, double& b,
                         Eigen::Matrix2d& inv, double& var)
  {
    const size_t n = x.size();
    std::vector<double> r(n), absr(n);
    a = 0;
    b = 0;
    bool first = true;
    for (int it = 0; it <= kIterations; ++it)
    {
      for (size_t k = 0; k < n; ++k)
      {
        r[k] = h[k] - a - b * x[k];
        absr[k] = std::fabs(r[k]);
      }
      const double cut = first ? std::numeric_limits<double>::infinity() : kTukey * robustSigma(absr, 1e-4);
      first = false;
      Eigen::Matrix2d A = Eigen::Matrix2d::Zero();
      Eigen::Vector2d B = Eigen::Vector2d::Zero(), s;
      double wsum = 0, wr2 = 0;
      for (size_t k = 0; k < n; ++k)
      {
        const double w = std::isinf(cut) ? 1 : tukey(r[k], cut);
        if (w == 0)
          continue;
        A(0, 0) += w;
        A(0, 1) += w * x[k];
        A(1, 1) += w * x[k] * x[k];
        B(0) += w * h[k];
        B(1) += w * h[k] * x[k];
        wsum += w;
        wr2 += w * r[k] * r[k];
      }
      A(1, 0) = A(0, 1);
      if (!solveNormal(A, B, s, inv))
        return false;
      var = wr2 / std::max(1.0, wsum - 2);
      const bool converged = std::fabs(s(0) - a) < kConverged && std::fabs(s(1) - b) < kConverged;
      a = s(0);
      b = s(1);
      if (converged)
        break;
    }
    return true;
  }

  const MountingEstimator& e;
  std::vector<double> omega;        // per frame, rad/s counter-clockwise
  std::vector<Sample> fit_samples;  // what the radial-speed fit takes
};

double wrapDegrees(double a)
{
  a = std::fmod(a, 360.0);
  if (a > 180)
    a -= 360;
  if (a <= -180)
    a += 360;
  return a;
}

// The angle `a` (degrees) turned by whole turns to within 180 degrees of
// `reference`.
double nearCalibration(double a, double reference) { return reference + wrapDegrees(a - reference); }

Pose calibPose(const RadarCalibConfig& c) { return Pose{c.pos_x, c.pos_y, c.pos_z, c.yaw, c.pitch, c.roll}; }

// Runs the fits; `doppler` and `object` receive the last of each.
Pose solveMounting(const Solver& solver, const RadarCalibConfig& calib, bool has_object, DopplerFit& doppler,
                   ObjectFit& object)
{
  Pose p = calibPose(calib);
  doppler = solver.fitDoppler(p, p.yaw, true);
  object = ObjectFit();
  if (!has_object)
    return p;
  // The object's pitch and position feed the radial-speed fit again.
  Pose q = p;
  if (doppler.ok)
    q.yaw = doppler.yaw;
  object = solver.fitObject(q, doppler);
  if (object.pitch_ok)
    p.pitch = object.pitch;
  if (object.position_ok)
  {
    p.x = object.x;
    p.y = object.y;
  }
  if (object.pitch_ok || object.position_ok)
  {
    doppler = doppler.ok ? solver.fitDoppler(p, doppler.yaw, false) : solver.fitDoppler(p, p.yaw, true);
    // The position again, with the radial-speed yaw at the new lever arm.
    if (doppler.ok)
      q.yaw = doppler.yaw;
    object = solver.fitObject(q, doppler);
  }
  return p;
}
}  // namespace

const char kRollNotEstimated[] = "roll: not estimated; the calibration's roll is kept";

MountingEstimate::MountingEstimate()
  : yaw_deg(kNaN),
    yaw_se_deg(kNaN),
    yaw_doppler_deg(kNaN),
    yaw_doppler_se_deg(kNaN),
    yaw_object_deg(kNaN),
    yaw_object_se_deg(kNaN),
    pitch_deg(kNaN),
    pitch_se_deg(kNaN),
    x_m(kNaN),
    x_se_m(kNaN),
    y_m(kNaN),
    y_se_m(kNaN),
    speed_scale(kNaN),
    speed_scale_se(kNaN)
{
}

double MountingEstimate::yawDifference() const { return wrapDegrees(yaw_deg - calib_yaw_deg); }

double MountingEstimate::largestAngleDifference() const
{
  double largest = 0;
  for (double d : {yawDifference(), pitchDifference()})
    if (std::isfinite(d))
      largest = std::max(largest, std::fabs(d));
  return largest;
}

const StoreLimits MountingEstimator::kLiveLimits = {2048, 2048, 65536};
const size_t MountingEstimator::kLiveStoreBytes =
    (kLiveLimits.radial_speed_frames + kLiveLimits.object_frames) * sizeof(Frame) +
    (size_t(kLiveLimits.radial_speed_frames) * kRadialSpeedDetections + kLiveLimits.object_detections) *
        sizeof(Detection);
const size_t MountingEstimator::kLiveBudgetBytes = size_t(3) << 20;

MountingEstimator::MountingEstimator(int radar, const RadarCalibConfig& calib, bool has_object, double target_longitude,
                                     double target_latitude, const StoreLimits& limits)
  : radar(radar),
    calib(calib),
    has_object(has_object),
    target_longitude(target_longitude),
    target_latitude(target_latitude),
    limits(limits)
{
}

bool MountingEstimator::addFrame(const radar_msgs::RadarTarget& radar, const radar_msgs::ChassisMsg& chassis)
{
  if (area_gate::shortestTargetArray(radar) < radar.target_count)
    return false;
  Frame f;
  f.t = radar.header.stamp.toSec();
  f.speed = area_gate::groundSpeed(chassis);
  f.heading = chassis.heading;
  f.longitude = chassis.longitude;
  f.latitude = chassis.latitude;
  f.heading_rate = kNaN;
  f.index = added;
  f.radial_index = f.object_index = 0;
  const uint32_t n = radar.target_count;
  frame_candidates.clear();
  if (has_object)
  {
    const radar_geometry::PlaneXY q = radar_geometry::offsetInFrame(
        radar_geometry::LonLat{f.longitude, f.latitude}, radar_geometry::LonLat{target_longitude, target_latitude},
        radar_geometry::compassToEnu(f.heading));
    const double reach = kCandidateReach + kCandidateReachPerMetre * std::hypot(q.x, q.y);
    const float reach2 = static_cast<float>(reach * reach), qx = static_cast<float>(q.x), qy = static_cast<float>(q.y);
    const Mounting m(calib.pos_x, calib.pos_y, calib.pos_z, calib.yaw, calib.pitch, calib.roll);
    for (uint32_t k = 0; k < n; ++k)
    {
      float x = radar.x[k], y = radar.y[k];
      m.applyXY(x, y, radar.z[k]);
      if ((x - qx) * (x - qx) + (y - qy) * (y - qy) < reach2)
        frame_candidates.push_back(Detection{radar.x[k], radar.y[k], radar.z[k], radar.radial_velocity[k]});
    }
  }
  // Bounded: only a moving vehicle's detections tell radial speeds, and of
  // the frames that give a fit detections every stride-th is kept; a kept
  // frame that would overstep a bound thins the frames kept first.
  const bool bounded = limits.bounded();
  if (bounded && frames.capacity() == 0)
  {
    // The whole store at once: it never grows beyond.
    frames.reserve(size_t(limits.radial_speed_frames) + limits.object_frames);
    detections.reserve(size_t(limits.radial_speed_frames) * kRadialSpeedDetections);
    candidates.reserve(limits.object_detections);
  }
  bool radial = !bounded || (f.speed >= kMinSpeed && n > 0);
  if (bounded && radial)
  {
    f.radial_index = radial_added++;
    radial = f.radial_index % radial_stride == 0;
    while (radial && radial_kept >= limits.radial_speed_frames)
    {
      thin(true);
      radial = f.radial_index % radial_stride == 0;
    }
  }
  bool object = !bounded || !frame_candidates.empty();
  if (bounded && object)
  {
    f.object_index = object_added++;
    object = f.object_index % object_stride == 0 && frame_candidates.size() <= limits.object_detections;
    while (object && (object_kept >= limits.object_frames ||
                      candidates.size() + frame_candidates.size() > limits.object_detections))
    {
      thin(false);
      object = f.object_index % object_stride == 0;
    }
  }
  // An even spread of at most kRadialSpeedDetections for the radial speeds.
  f.first = detections.size();
  if (radial)
  {
    const uint32_t stride = std::max<uint32_t>(1, (n + kRadialSpeedDetections - 1) / kRadialSpeedDetections);
    for (uint32_t k = 0; k < n; k += stride)
      detections.push_back(Detection{radar.x[k], radar.y[k], radar.z[k], radar.radial_velocity[k]});
  }
  f.end = detections.size();
  f.candidates_first = candidates.size();
  if (object)
    candidates.insert(candidates.end(), frame_candidates.begin(), frame_candidates.end());
  f.candidates_end = candidates.size();
  if (!bounded)
    frames.push_back(f);
  else
  {
    radial_kept += radial ? 1 : 0;
    object_kept += object ? 1 : 0;
    if (radial || object)
      frames.push_back(f);
    addHeading(f.t, f.heading, f.index);
  }
  if (added == 0 || radar.header.stamp > newest_stamp)
    newest_stamp = radar.header.stamp;
  ++added;
  frame_id = radar.header.frame_id;
  return true;
}

void MountingEstimator::thin(bool radial)
{
  uint64_t& stride = radial ? radial_stride : object_stride;
  stride *= 2;
  size_t kept = 0, d = 0, c = 0;
  radial_kept = object_kept = 0;
  for (size_t i = 0; i < frames.size(); ++i)
  {
    Frame f = frames[i];
    bool has_radial = f.end > f.first, has_object = f.candidates_end > f.candidates_first;
    if (radial)
      has_radial = has_radial && f.radial_index % stride == 0;
    else
      has_object = has_object && f.object_index % stride == 0;
    if (!has_radial && !has_object)
      continue;
    // The parts kept move down over those let go.
    const size_t nd = has_radial ? f.end - f.first : 0, nc = has_object ? f.candidates_end - f.candidates_first : 0;
    if (d != f.first)
      std::copy(detections.begin() + f.first, detections.begin() + f.first + nd, detections.begin() + d);
    if (c != f.candidates_first)
      std::copy(candidates.begin() + f.candidates_first, candidates.begin() + f.candidates_first + nc,
                candidates.begin() + c);
    f.first = d;
    f.end = d += nd;
    f.candidates_first = c;
    f.candidates_end = c += nc;
    radial_kept += has_radial ? 1 : 0;
    object_kept += has_object ? 1 : 0;
    frames[kept++] = f;
  }
  frames.resize(kept);
  detections.resize(d);
  candidates.resize(c);
}

void MountingEstimator::addHeading(double t, double heading, uint64_t index)
{
  if (index == 0)
    first_t = t;
  Heading h{t - first_t, radar_geometry::compassToEnu(heading) * kDeg, index, false};
  const auto at =
      std::upper_bound(recent.begin(), recent.end(), h.t, [](double v, const Heading& other) { return v < other.t; });
  if (at != recent.begin())
    h.angle = unwrap(h.angle, std::prev(at)->angle);
  else if (at != recent.end())
    h.angle = unwrap(h.angle, at->angle);
  recent.insert(at, h);
  // The frames with a frame later than their window in take their rate.
  const double newest = recent.back().t;
  for (auto it = recent.begin(); it != recent.end(); ++it)
    if (!it->done && newest > it->t + kHeadingRateWindowS)
      takeRate(it);
  // What no frame still waiting needs goes (the newest always waits).
  const double needed_from =
      std::find_if(recent.begin(), recent.end(), [](const Heading& other) { return !other.done; })->t -
      kHeadingRateWindowS;
  while (recent.front().done && recent.front().t < needed_from)
    recent.pop_front();
  // Stamps that stand still never close a window: beyond kMaxHeadingFrames
  // the oldest frame takes its rate from the frames at hand and goes.
  while (recent.size() > kMaxHeadingFrames)
  {
    if (!recent.front().done)
      takeRate(recent.begin());
    recent.pop_front();
  }
}

void MountingEstimator::takeRate(std::deque<Heading>::iterator at)
{
  at->done = true;
  const auto frame =
      std::lower_bound(frames.begin(), frames.end(), at->index, [](const Frame& f, uint64_t i) { return f.index < i; });
  if (frame != frames.end() && frame->index == at->index)
    frame->heading_rate = windowRate(at);
}

double MountingEstimator::windowRate(std::deque<Heading>::const_iterator at) const
{
  std::vector<double> t, angle;
  for (const Heading& h : recent)
    if (!(h.t < at->t - kHeadingRateWindowS) && h.t <= at->t + kHeadingRateWindowS)
    {
      t.push_back(h.t);
      angle.push_back(h.angle);
    }
  return slope(t.data(), angle.data(), t.size());
}

std::vector<double> MountingEstimator::headingRates() const
{
  const size_t nf = frames.size();
  std::vector<double> omega(nf, 0);
  if (limits.bounded())
  {
    // Taken as the frames came in; those still waiting for later frames
    // from the frames in so far.
    for (size_t i = 0; i < nf; ++i)
    {
      omega[i] = frames[i].heading_rate;
      if (std::isnan(omega[i]))
      {
        const auto at =
            std::find_if(recent.begin(), recent.end(), [&](const Heading& h) { return h.index == frames[i].index; });
        omega[i] = at == recent.end() ? 0 : windowRate(at);
      }
    }
    return omega;
  }
  std::vector<size_t> order(nf);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) { return frames[i].t < frames[j].t; });
  std::vector<double> t(nf), angle(nf);
  for (size_t k = 0; k < nf; ++k)
  {
    const Frame& f = frames[order[k]];
    t[k] = f.t - frames[order[0]].t;
    angle[k] = radar_geometry::compassToEnu(f.heading) * kDeg;
    if (k > 0)
      angle[k] = unwrap(angle[k], angle[k - 1]);
  }
  size_t lo = 0, hi = 0;
  for (size_t k = 0; k < nf; ++k)
  {
    while (t[lo] < t[k] - kHeadingRateWindowS)
      ++lo;
    while (hi < nf && t[hi] <= t[k] + kHeadingRateWindowS)
      ++hi;
    omega[order[k]] = slope(&t[lo], &angle[lo], hi - lo);
  }
  return omega;
}

MountingEstimate MountingEstimator::estimate() const
{
  MountingEstimate out;
  out.radar = radar;
  out.newest_stamp = newest_stamp;
  out.frame_id = frame_id;
  out.calib_yaw_deg = calib.yaw / kDeg;
  out.calib_pitch_deg = calib.pitch / kDeg;
  out.calib_roll_deg = calib.roll / kDeg;
  out.calib_x_m = calib.pos_x;
  out.calib_y_m = calib.pos_y;
  out.calib_z_m = calib.pos_z;
  out.frames = static_cast<uint32_t>(added);

  const Solver solver(*this, true);
  DopplerFit doppler;
  ObjectFit object;
  solveMounting(solver, calib, has_object, doppler, object);

  if (doppler.ok)
  {
    out.yaw_doppler_deg = nearCalibration(doppler.yaw / kDeg, out.calib_yaw_deg);
    out.yaw_doppler_se_deg = doppler.yaw_se / kDeg;
    out.speed_scale = doppler.scale;
    out.speed_scale_se = doppler.scale_se;
    out.doppler_detections = static_cast<uint32_t>(doppler.used);
  }
  else
    out.not_observable.push_back("yaw (radial speed): " + doppler.reason);
  out.object_detections = static_cast<uint32_t>(object.used);
  if (!has_object)
    out.not_observable.push_back("position, pitch, yaw (object): no surveyed object given");
  else
  {
    if (object.position_ok)
    {
      out.yaw_object_deg = nearCalibration(object.yaw / kDeg, out.calib_yaw_deg);
      out.yaw_object_se_deg = object.yaw_se / kDeg;
      out.x_m = object.x;
      out.x_se_m = object.x_se;
      out.y_m = object.y;
      out.y_se_m = object.y_se;
    }
    else
      out.not_observable.push_back("position, yaw (object): " + object.position_reason);
    if (object.pitch_ok)
    {
      out.pitch_deg = object.pitch / kDeg;
      out.pitch_se_deg = object.pitch_se / kDeg;
    }
    else
      out.not_observable.push_back("pitch: " + object.pitch_reason);
  }
  out.not_observable.push_back(kRollNotEstimated);

  // The two yaws weighed by their variances.
  const bool d = std::isfinite(out.yaw_doppler_deg), o = std::isfinite(out.yaw_object_deg);
  if (d && o)
  {
    const double wd = 1 / (out.yaw_doppler_se_deg * out.yaw_doppler_se_deg);
    const double wo = 1 / (out.yaw_object_se_deg * out.yaw_object_se_deg);
    const double diff = wrapDegrees(out.yaw_object_deg - out.yaw_doppler_deg);
    out.yaw_deg = nearCalibration(out.yaw_doppler_deg + diff * wo / (wd + wo), out.calib_yaw_deg);
    out.yaw_se_deg = 1 / std::sqrt(wd + wo);
  }
  else if (d || o)
  {
    out.yaw_deg = d ? out.yaw_doppler_deg : out.yaw_object_deg;
    out.yaw_se_deg = d ? out.yaw_doppler_se_deg : out.yaw_object_se_deg;
  }
  return out;
}

std::vector<DopplerResidual> MountingEstimator::residuals(const MountingEstimate& estimate) const
{
  const Solver solver(*this, false);
  const Pose before = calibPose(calib);
  Pose after = before;
  if (std::isfinite(estimate.yaw_deg))
    after.yaw = estimate.yaw_deg * kDeg;
  if (std::isfinite(estimate.pitch_deg))
    after.pitch = estimate.pitch_deg * kDeg;
  if (std::isfinite(estimate.x_m))
  {
    after.x = estimate.x_m;
    after.y = estimate.y_m;
  }
  const std::vector<Sample> samples = solver.samples(kMaxResiduals);
  const Mounting turn_before = Solver::rotation(before), turn_after = Solver::rotation(after);
  std::vector<double> ra(samples.size()), absr(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
  {
    ra[i] = Solver::residual(samples[i], turn_after, after, 1);
    absr[i] = std::fabs(ra[i]);
  }
  // Standing targets: those the corrected mounting explains.
  const double cut = kTukey * robustSigma(absr, kMinSigma);
  std::vector<DopplerResidual> out;
  for (size_t i = 0; i < samples.size(); ++i)
    if (absr[i] < cut)
      out.push_back(DopplerResidual{std::atan2(samples[i].uy, samples[i].ux) / kDeg,
                                    Solver::residual(samples[i], turn_before, before, 1), ra[i]});
  return out;
}
}  // namespace radar_mounting
