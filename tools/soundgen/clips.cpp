#include "clips.h"

#include <array>

#include "dsp.h"

namespace rf::soundgen {
namespace {

// --- impacts -----------------------------------------------------------------------------------

// A body meeting the ground: a falling sine for the weight, low-passed noise for the contact.
struct Thump {
  double startHz = 140, endHz = 48, sweep = 0.035;  // pitch falls from startHz to endHz
  double decay = 0.12;
  double noiseCutoff = 700, noiseDecay = 0.03, noiseGain = 0.6;
  double slapHz = 0, slapGain = 0;  // a short band of noise on top: skin on concrete
};

Samples thump(const Thump& p, double length, uint32_t seed) {
  Samples s(samplesFor(length));
  Noise noise(seed);
  Phase ph;
  Svf lp, slap;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double hz = p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.sweep);
    float v = sine(ph.advance(hz)) * hit(t, 0.002, p.decay);
    const float n = noise.next();
    const double cutoff = p.noiseCutoff * (0.3 + 0.7 * std::exp(-t / 0.05));
    v += lp.process(n, cutoff, 0.8).low * static_cast<float>(p.noiseGain) *
         hit(t, 0.001, p.noiseDecay) * 2.5f;
    if (p.slapGain > 0)
      v += slap.process(n, p.slapHz, 1.2).band * static_cast<float>(p.slapGain) *
           hit(t, 0.0005, 0.012);
    s[i] = v;
  }
  return s;
}

Samples landThud() {
  Thump p;
  p.startHz = 130;
  p.endHz = 45;
  p.decay = 0.10;
  p.noiseCutoff = 500;
  p.noiseDecay = 0.035;
  Samples s = thump(p, 0.35, 11);
  // Shoes in grit: a faint scuff after the weight lands.
  Noise noise(12);
  Svf bp;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    s[i] += bp.process(noise.next(), 1400, 1.4).band * 0.12f * swell(t - 0.015, 0.2, 0.15);
  }
  saturate(s, 1.6f);
  fadeOut(s, 0.05);
  normalize(s, 0.89f);
  return s;
}

Samples fallImpact(int which) {
  Samples s;
  switch (which) {
    case 1: {  // a limb slapping down
      Thump p;
      p.startHz = 170;
      p.endHz = 70;
      p.decay = 0.08;
      p.noiseCutoff = 1200;
      p.noiseDecay = 0.025;
      p.slapHz = 2400;
      p.slapGain = 1.4;
      s = thump(p, 0.3, 21);
      break;
    }
    case 2: {  // the torso: lower and heavier
      Thump p;
      p.startHz = 110;
      p.endHz = 40;
      p.sweep = 0.05;
      p.decay = 0.12;
      p.noiseCutoff = 420;
      p.noiseDecay = 0.05;
      p.noiseGain = 0.8;
      s = thump(p, 0.35, 22);
      break;
    }
    case 3: {  // a knee or elbow: a hard knock with a woody ring
      Thump p;
      p.startHz = 150;
      p.endHz = 60;
      p.decay = 0.07;
      p.noiseCutoff = 900;
      p.slapHz = 3200;
      p.slapGain = 1.0;
      s = thump(p, 0.4, 23);
      Phase a, b;
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        s[i] += (sine(a.advance(210)) + 0.5f * sine(b.advance(210 * 2.76))) * 0.55f *
                hit(t, 0.0008, 0.035);
      }
      break;
    }
    default: {  // a tumble: one hit and a smaller bounce
      Thump p;
      p.startHz = 140;
      p.endHz = 52;
      p.decay = 0.09;
      p.noiseCutoff = 800;
      p.slapHz = 1800;
      p.slapGain = 0.6;
      s = thump(p, 0.33, 24);
      Thump q = p;
      q.startHz = 160;
      q.decay = 0.06;
      mixInto(s, thump(q, 0.33, 25), samplesFor(0.12), 0.5f);
      break;
    }
  }
  saturate(s, 1.8f);
  fadeOut(s, 0.04);
  normalize(s, 0.89f);
  return s;
}

Samples bodySlam() {
  Thump p;
  p.startHz = 120;
  p.endHz = 34;
  p.sweep = 0.06;
  p.decay = 0.2;
  p.noiseCutoff = 2200;
  p.noiseDecay = 0.06;
  p.noiseGain = 1.0;
  p.slapHz = 1500;
  p.slapGain = 1.5;
  Samples s = thump(p, 0.6, 31);
  // The floor shaking after the slam.
  Noise noise(32);
  Svf rumble, crunch;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    s[i] += rumble.process(noise.next(), 110, 0.7).low * 2.2f * hit(t, 0.01, 0.16);
    const float grain = noise.next() > 0.2f ? 1.0f : 0.2f;
    s[i] +=
        crunch.process(noise.next(), 900, 1.5).band * grain * 0.8f * hit(t - 0.005, 0.002, 0.05);
  }
  saturate(s, 2.4f);
  fadeOut(s, 0.1);
  normalize(s, 0.89f);
  return s;
}

// --- tones -------------------------------------------------------------------------------------

// A struck metal bar: the fundamental, an octave, and two inharmonic partials that fade first.
Samples bell(double hz, double length, double decay, float brightness) {
  Samples s(samplesFor(length));
  Phase p1, p2, p3, p4;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    s[i] = sine(p1.advance(hz)) * hit(t, 0.002, decay) +
           0.45f * sine(p2.advance(hz * 2.0)) * hit(t, 0.002, decay * 0.6) +
           brightness * 0.3f * sine(p3.advance(hz * 2.76)) * hit(t, 0.001, decay * 0.3) +
           brightness * 0.2f * sine(p4.advance(hz * 5.4)) * hit(t, 0.001, decay * 0.15);
  }
  return s;
}

// The pickup chime everyone knows from arcade games: a short low note and a ringing high one.
Samples coin() {
  Samples s(samplesFor(0.4));
  const double lo = noteHz(83), hi = noteHz(88);  // B5 then E6
  Phase a, b;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double pa = a.advance(lo);
    float v = 0;
    if (t < 0.085) {
      const float release = t < 0.075 ? 1.0f : static_cast<float>((0.085 - t) / 0.01);
      v += (sine(pa) + 0.33f * sine(pa * 3.0)) * 0.7f * hit(t, 0.002, 0.2) * release;
    }
    if (t >= 0.07) {
      const double u = t - 0.07;
      const double ph = b.advance(hi);
      v += (sine(ph) + 0.3f * sine(ph * 3.0) + 0.12f * sine(ph * 5.0)) * hit(u, 0.002, 0.16);
    }
    s[i] = v;
  }
  s = reverb(s, 0.6, 0.18f);
  fadeOut(s, 0.06);
  normalize(s, 0.8f);
  return s;
}

Samples click() {
  Samples s(samplesFor(0.08));
  Noise noise(71);
  Svf hp;
  Phase ph;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    s[i] = hp.process(noise.next(), 4000, 0.7).high * hit(t, 0.0002, 0.002) +
           0.8f * sine(ph.advance(1900 - 500 * t / 0.08)) * hit(t, 0.0005, 0.012);
  }
  fadeOut(s, 0.01);
  normalize(s, 0.8f);
  return s;
}

// Air rushing past as the hero leaves the ground: noise swept up through a resonant band.
Samples takeoff() {
  const double length = 0.5;
  Samples s(samplesFor(length));
  Noise noise(81);
  Svf band, body;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    const double u = t / length;
    const double cutoff = u < 0.4 ? 350 + 2600 * (u / 0.4) : 2950 - 1900 * ((u - 0.4) / 0.6);
    const float n = noise.next();
    s[i] = band.process(n, cutoff, 2.2).band * swell(t, length, 0.38) +
           0.6f * body.process(n, cutoff * 0.35, 1.0).band * swell(t, length, 0.3);
  }
  fadeOut(s, 0.03);
  normalize(s, 0.89f);
  return s;
}

// The "you lost" sting: four sinking brass notes, the last one long and wobbling.
Samples fallPage() {
  struct Note {
    int midi;
    double start, length;
  };
  const std::array<Note, 4> notes{
      {{58, 0.0, 0.19}, {57, 0.21, 0.19}, {56, 0.42, 0.19}, {55, 0.63, 0.5}}};
  Samples s(samplesFor(1.2));
  for (const Note& n : notes) {
    Phase ph, ph2;
    Svf wah;
    const size_t from = samplesFor(n.start), count = samplesFor(n.length + 0.08);
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
      const double t = timeOf(i);
      const bool last = n.length > 0.3;
      const double vib =
          last ? 1.0 + 0.018 * std::sin(kTau * 5.5 * t) * std::min(1.0, t / 0.2) : 1.0;
      const double hz = noteHz(n.midi) * vib;
      const float tone = softSaw(ph.advance(hz), hz) + 0.6f * softSaw(ph2.advance(hz * 1.004), hz);
      // The mute opening and closing: the "wah" of each note.
      const double open = t < 0.06 ? t / 0.06 : std::exp(-(t - 0.06) / (last ? 0.35 : 0.12));
      const float env = static_cast<float>(
          t < n.length ? std::min(1.0, t / 0.02) : std::max(0.0, 1.0 - (t - n.length) / 0.08));
      s[from + i] += wah.process(tone, 300 + 1900 * open, 2.5).low * env;
    }
  }
  s = reverb(s, 1.0, 0.12f);
  fadeOut(s, 0.12);
  normalize(s, 0.89f);
  return s;
}

// A clean landing in the zone: a rising major arpeggio of bells and a sparkle on top.
Samples success() {
  Samples s(samplesFor(1.0));
  const std::array<int, 4> notes{72, 76, 79, 84};  // C5 E5 G5 C6
  for (size_t k = 0; k < notes.size(); ++k) {
    const bool last = k + 1 == notes.size();
    mixInto(s, bell(noteHz(notes[k]), last ? 0.78 : 0.6, last ? 0.32 : 0.2, 1.0f),
            samplesFor(0.075 * k), last ? 0.9f : 0.7f);
  }
  Noise noise(101);
  Svf hp;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    s[i] += hp.process(noise.next(), 7000, 0.7).high * 0.05f * swell(t - 0.22, 0.6, 0.1);
  }
  s.resize(samplesFor(1.0));
  s = reverb(s, 1.0, 0.2f);
  fadeOut(s, 0.2);
  normalize(s, 0.89f);
  return s;
}

// --- music -------------------------------------------------------------------------------------

// Sixteen bars of easy-going pop at 100 beats a minute, C G Am F, that loop without a seam:
// everything that rings past the last bar is folded back onto the start.
Samples music() {
  constexpr double kBeat = 0.6;
  constexpr int kBars = 16;
  const double loopLength = kBars * 4 * kBeat;
  Samples s(samplesFor(loopLength + 3.0));
  const std::array<std::array<int, 3>, 4> chords{
      {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}}};
  const std::array<int, 4> roots{36, 43, 45, 41};

  // Every note ends with a 6 ms fade, so that a cut-off tail never clicks.
  auto note = [&](double start, double length, auto&& voice) {
    const size_t from = samplesFor(start), n = samplesFor(length), fade = samplesFor(0.006);
    for (size_t i = 0; i < n && from + i < s.size(); ++i) {
      const float tail = n - i < fade ? static_cast<float>(n - i) / fade : 1.0f;
      s[from + i] += voice(timeOf(i)) * tail;
    }
  };

  Noise noise(1001);
  for (int bar = 0; bar < kBars; ++bar) {
    const auto& chord = chords[bar % 4];
    const double barStart = bar * 4 * kBeat;
    // Pad: two detuned saws through a soft low-pass, swelling in over the bar.
    for (int m : chord) {
      Phase a, b;
      Svf lp;
      const double hz = noteHz(m);
      note(barStart, 4 * kBeat + 0.4, [=](double t) mutable {
        const float v = softSaw(a.advance(hz), hz) + softSaw(b.advance(hz * 1.006), hz);
        const float env = std::min(1.0f, static_cast<float>(t / 0.4)) *
                          (t > 4 * kBeat ? static_cast<float>(1.0 - (t - 4 * kBeat) / 0.4) : 1.0f);
        return lp.process(v, 900, 0.7).low * env * 0.05f;
      });
    }
    // Bass: root on the beats, the octave on the off-beats of beats 2 and 4.
    for (int beat = 0; beat < 4; ++beat) {
      const int midi = roots[bar % 4] + ((beat % 2 == 1) ? 12 : 0);
      Phase p;
      const double hz = noteHz(midi);
      note(barStart + beat * kBeat, kBeat * 0.9,
           [=](double t) mutable { return triangle(p.advance(hz)) * hit(t, 0.004, 0.25) * 0.28f; });
    }
    // Plucked arpeggio in eighths, from the second half of the loop on.
    if (bar >= 4) {
      const std::array<int, 8> pattern{0, 1, 2, 1, 0, 2, 1, 2};
      for (int e = 0; e < 8; ++e) {
        const double hz = noteHz(chord[pattern[e]] + 12);
        Phase p;
        note(barStart + e * kBeat * 0.5, 0.5, [=](double t) mutable {
          const double ph = p.advance(hz);
          return (sine(ph) + 0.25f * sine(ph * 2)) * hit(t, 0.002, 0.12) * 0.09f;
        });
      }
    }
    // Melody over the last eight bars: a pentatonic phrase per two bars.
    if (bar >= 8) {
      static const std::array<std::array<int, 8>, 4> phrases{{{76, 0, 79, 76, 74, 0, 72, 0},
                                                              {74, 0, 71, 74, 79, 0, 0, 0},
                                                              {72, 0, 76, 72, 69, 0, 72, 74},
                                                              {72, 0, 69, 0, 72, 0, 0, 0}}};
      const auto& phrase = phrases[bar % 4];
      for (int e = 0; e < 8; ++e) {
        if (!phrase[e]) continue;
        const double hz = noteHz(phrase[e]);
        Phase p;
        note(barStart + e * kBeat * 0.5, 0.7, [=](double t) mutable {
          const double vib = 1.0 + 0.004 * std::sin(kTau * 5.0 * t);
          const double ph = p.advance(hz * vib);
          return (triangle(ph) + 0.3f * sine(ph * 2)) * hit(t, 0.01, 0.3) * 0.12f;
        });
      }
    }
    // Drums: kick on 1 and 3, a clap on 2 and 4, hats on the eighths.
    for (int beat = 0; beat < 4; ++beat) {
      const double at = barStart + beat * kBeat;
      if (beat % 2 == 0) {
        Phase p;
        note(at, 0.3, [=](double t) mutable {
          return sine(p.advance(45 + 90 * std::exp(-t / 0.03))) * hit(t, 0.001, 0.12) * 0.45f;
        });
      } else {
        Svf bp;
        note(at, 0.25, [&noise, bp](double t) mutable {
          return bp.process(noise.next(), 1500, 0.9).band * hit(t, 0.001, 0.06) * 0.35f;
        });
      }
      for (int h = 0; h < 2; ++h) {
        Svf hp;
        const float accent = h == 0 ? 0.05f : 0.08f;
        note(at + h * kBeat * 0.5, 0.08, [&noise, hp, accent](double t) mutable {
          return hp.process(noise.next(), 8000, 0.7).high * hit(t, 0.0005, 0.02) * accent;
        });
      }
    }
  }
  s = reverb(s, 1.4, 0.1f);
  const size_t loop = samplesFor(loopLength);
  for (size_t i = loop; i < s.size(); ++i) s[i - loop] += s[i];
  s.resize(loop);
  normalize(s, 0.7f);
  return s;
}

}  // namespace

std::vector<ClipRecipe> allClips() {
  return {
      {"landThud", landThud},
      {"fallImpact1", [] { return fallImpact(1); }},
      {"fallImpact2", [] { return fallImpact(2); }},
      {"fallImpact3", [] { return fallImpact(3); }},
      {"fallImpact4", [] { return fallImpact(4); }},
      {"bodySlam", bodySlam},
      {"coin", coin},
      {"click", click},
      {"takeoff", takeoff},
      {"fallPage", fallPage},
      {"success", success},
      {"music", music},
  };
}

}  // namespace rf::soundgen
