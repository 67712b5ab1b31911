#pragma once
// The few building blocks the game's sounds are made of: a deterministic noise source,
// oscillators, envelopes, a modulatable state-variable filter and a small reverb. Everything is
// mono float at kRate; every clip is built from a fixed seed, so a build always produces the same
// bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rf::soundgen {

inline constexpr int kRate = 44100;
inline constexpr double kTau = 6.283185307179586;

using Samples = std::vector<float>;

inline size_t samplesFor(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }
inline double timeOf(size_t i) { return static_cast<double>(i) / kRate; }

// xorshift32: white noise in [-1, 1] that is the same on every machine.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t s_;
};

// Topology-preserving state-variable filter: stays stable while its cutoff sweeps per sample,
// which is what the whooshes and the "wah" of the fall sting need.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  Out process(float x, double cutoffHz, double q) {
    cutoffHz = std::clamp(cutoffHz, 10.0, kRate * 0.45);
    const double g = std::tan(kTau * 0.5 * cutoffHz / kRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - k * v1 - v2)};
  }

 private:
  double ic1_ = 0, ic2_ = 0;
};

// A phase accumulator, so that pitch sweeps stay continuous.
class Phase {
 public:
  double advance(double hz) {
    const double p = phase_;
    phase_ += hz / kRate;
    phase_ -= std::floor(phase_);
    return p;
  }

 private:
  double phase_ = 0;
};

inline float sine(double phase) { return static_cast<float>(std::sin(kTau * phase)); }
inline float triangle(double phase) {
  return static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
}
// A sawtooth built from harmonics below 9 kHz, so high notes do not alias into hiss.
inline float softSaw(double phase, double hz) {
  const int n = std::max(1, std::min(24, static_cast<int>(9000.0 / std::max(hz, 1.0))));
  double s = 0;
  for (int h = 1; h <= n; ++h) s += std::sin(kTau * phase * h) / h;
  return static_cast<float>(s * 0.55);
}

// Exponential decay with a short linear attack (no click at the start).
inline float hit(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / decay));
}

// Smooth rise and fall over [0, length], peaking at `peakAt` (0..1 of the length).
inline float swell(double t, double length, double peakAt) {
  if (t <= 0 || t >= length) return 0;
  const double u = t / length;
  const double v = u < peakAt ? u / peakAt : (1 - u) / (1 - peakAt);
  return static_cast<float>(v * v * (3 - 2 * v));
}

inline double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds `src` into `dst` from sample `at` on, times `gain`; `dst` grows when needed.
inline void mixInto(Samples& dst, const Samples& src, size_t at, float gain = 1.0f) {
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

// Scales to a peak of `peak` (full scale 1).
inline void normalize(Samples& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  for (float& v : s) v *= peak / m;
}

// Gentle saturation: makes impacts feel dense without hard clipping.
inline void saturate(Samples& s, float drive) {
  const float norm = std::tanh(drive);
  for (float& v : s) v = std::tanh(v * drive) / norm;
}

// Fades the last `seconds` out, so that no clip ends on a click.
inline void fadeOut(Samples& s, double seconds) {
  const size_t n = std::min(s.size(), samplesFor(seconds));
  for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / n;
}

// A small Schroeder reverb (four combs, two all-passes): the room the chimes ring in.
// `seconds` is the time the tail takes to fall by 60 dB; the result keeps the input's length.
inline Samples reverb(const Samples& dry, double seconds, float wet) {
  Samples out(dry.size(), 0.0f);
  const int combLen[4] = {1557, 1617, 1491, 1422};
  const int apLen[2] = {225, 556};
  std::vector<std::vector<float>> comb(4), ap(2);
  int ci[4] = {0, 0, 0, 0}, ai[2] = {0, 0};
  for (int k = 0; k < 4; ++k) comb[k].assign(combLen[k], 0.0f);
  for (int k = 0; k < 2; ++k) ap[k].assign(apLen[k], 0.0f);
  const double fb = std::pow(0.001, (combLen[0] / static_cast<double>(kRate)) / seconds);
  for (size_t i = 0; i < out.size(); ++i) {
    const float x = dry[i];
    float acc = 0;
    for (int k = 0; k < 4; ++k) {
      float& cell = comb[k][ci[k]];
      const float y = cell;
      cell = x + static_cast<float>(fb) * y;
      ci[k] = (ci[k] + 1) % combLen[k];
      acc += y;
    }
    acc *= 0.25f;
    for (int k = 0; k < 2; ++k) {
      float& cell = ap[k][ai[k]];
      const float b = cell;
      const float y = -0.5f * acc + b;
      cell = acc + 0.5f * y;
      ai[k] = (ai[k] + 1) % apLen[k];
      acc = y;
    }
    out[i] = x + wet * acc;
  }
  return out;
}

}  // namespace rf::soundgen
