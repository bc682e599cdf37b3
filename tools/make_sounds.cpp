// SPDX-License-Identifier: MIT
// make_sounds.cpp -- synthesises the game's six sound files: three music loops
// and the click, finished and failed cues. No clock and no random seed: every
// run writes the same bytes.
//
// Usage: make_sounds <folder>
//
// Each sound is a sum of notes. A note is a soft tone (a few sine partials)
// shaped by an envelope that rises from silence and falls back to silence, so
// no note ever starts or stops with a click. A music loop is mixed on a circle:
// whatever rings past its last sample carries on from its first, so the loop's
// end runs into its start as smoothly as any two bars run into each other.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "wav_file.h"

namespace {

// 22,050 samples a second, 16 bits, mono: the tones are soft and have little
// above 8 kHz, and the files stay small.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- mixing --

// A sine from a table: millions of tone samples a build, and std::sin would
// make the generator slow enough to notice on every clean build.
class SineTable {
public:
    SineTable() {
        for (int i = 0; i <= kSize * 5 / 4; i++) table_[i] = std::sin(2.0 * kPi * i / kSize);
    }
    // sin(2 pi turns), for turns in [0, 1.25).
    double operator()(double turns) const {
        const double position = turns * kSize;
        const int index = static_cast<int>(position);
        const double between = position - index;
        return table_[index] + between * (table_[index + 1] - table_[index]);
    }

private:
    static constexpr int kSize = 4096;
    double table_[kSize * 5 / 4 + 1];
};
const SineTable sine_of;

struct Recording {
    std::vector<double> samples;
    bool loops;  // a loop wraps notes that ring past its end round to its start
};

Recording make_recording(double seconds, bool loops) {
    return {std::vector<double>(static_cast<size_t>(std::lround(seconds * kRate)), 0.0), loops};
}

void mix(Recording &recording, long index, double value) {
    const long size = static_cast<long>(recording.samples.size());
    if (recording.loops) {
        while (index >= size) index -= size;
    } else if (index >= size) {
        return;
    }
    recording.samples[static_cast<size_t>(index)] += value;
}

// A half cosine from 0 to 1: rises and falls without a corner.
double ease(double x) {
    if (x >= 1.0) return 1.0;
    if (x <= 0.0) return 0.0;
    return 0.5 - 0.5 * sine_of(0.5 * x + 0.25);
}

// -------------------------------------------------------------- the tones --

struct Timbre {
    std::vector<double> partials;  // loudness of the fundamental, the octave, ...
    double upper_fade;             // per second: the higher partials die away sooner
    double attack;                 // seconds from silence to full
    double decay;                  // time constant of the fade while held; 0 holds steady
    double release;                // seconds back down to silence at the note's end
    double vibrato;                // depth as a share of the pitch, brought in slowly
};

// Warm sustained chords.
const Timbre kPad{{1.0, 0.30, 0.10}, 0.0, 0.25, 0.0, 0.70, 0.0};
// Round bass with a little bite from its second partial.
const Timbre kBass{{1.0, 0.45, 0.15}, 0.8, 0.012, 1.6, 0.12, 0.0};
// A soft mallet for arpeggios, chord stabs and the cues.
const Timbre kBell{{1.0, 0.35, 0.12, 0.06}, 5.0, 0.004, 0.45, 0.10, 0.0};
// A flute-like lead that sings the tunes.
const Timbre kLead{{1.0, 0.22, 0.08}, 0.0, 0.03, 3.0, 0.10, 0.004};
// A mellow reed for the failed cue: odd partials only, like a soft clarinet.
const Timbre kReed{{1.0, 0.0, 0.28, 0.0, 0.08}, 0.6, 0.02, 1.5, 0.12, 0.006};

double note_hz(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

// Adds one note; `glide` bends the pitch by that many semitones over the note.
void add_tone(Recording &recording, double start, double length, double hz, const Timbre &timbre, double gain,
              double glide = 0.0) {
    const long first = std::lround(start * kRate);
    const long count = static_cast<long>(length * kRate);
    // The slow fades and the bend change by the same factor every sample.
    const double decay_step = timbre.decay > 0.0 ? std::exp(-1.0 / (timbre.decay * kRate)) : 1.0;
    const double fade_step = std::exp(-timbre.upper_fade / kRate);
    const double bend_step = std::pow(2.0, glide / 12.0 / static_cast<double>(count));
    double decay = 1.0;
    double upper_fade = 1.0;
    double bend = 1.0;
    double turns = 0.0;  // phase, in whole turns of the circle
    for (long i = 0; i < count; i++) {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = ease(t / timbre.attack) * ease((length - t) / timbre.release) * decay;
        // Each partial sin(k x) from the two below it, so a tone costs one
        // sine and one cosine a sample however many partials it has.
        const double twice_cos = 2.0 * sine_of(turns + 0.25);
        double below = 0.0;
        double current = sine_of(turns);
        double value = 0.0;
        double fade = 1.0;
        for (double loudness : timbre.partials) {
            value += loudness * fade * current;
            const double next = twice_cos * current - below;
            below = current;
            current = next;
            fade *= upper_fade;
        }
        mix(recording, first + i, gain * envelope * value);

        double wobble = 0.0;
        if (timbre.vibrato > 0.0) {
            wobble = timbre.vibrato * ease(t / 0.3) * std::sin(2.0 * kPi * 5.0 * t);
        }
        turns += hz * bend * (1.0 + wobble) / kRate;
        if (turns >= 1.0) {
            turns -= 1.0;
        }
        decay *= decay_step;
        upper_fade *= fade_step;
        bend *= bend_step;
    }
}

// A low thump whose pitch drops fast, like a soft bass drum.
void add_kick(Recording &recording, double start, double gain) {
    const double length = 0.28;
    const long first = std::lround(start * kRate);
    double phase = 0.0;
    for (long i = 0; i < static_cast<long>(length * kRate); i++) {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = ease(t / 0.002) * std::exp(-t / 0.09) * ease((length - t) / 0.05);
        mix(recording, first + i, gain * envelope * std::sin(phase));
        phase += 2.0 * kPi * (48.0 + 72.0 * std::exp(-t / 0.035)) / kRate;
    }
}

// The same noise every build: a fixed linear congruential sequence.
uint32_t noise_state = 0x1234567u;
double noise() {
    noise_state = noise_state * 1664525u + 1013904223u;
    return static_cast<double>(noise_state >> 8) / 8388608.0 - 1.0;
}

// A short bright tick of noise with its low end taken out, like a closed hi-hat.
void add_tick(Recording &recording, double start, double gain, double length = 0.05) {
    const long first = std::lround(start * kRate);
    double previous = 0.0;
    for (long i = 0; i < static_cast<long>(length * kRate); i++) {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = ease(t / 0.0008) * std::exp(-t / 0.012) * ease((length - t) / 0.01);
        const double current = noise();
        mix(recording, first + i, gain * envelope * 0.5 * (current - previous));
        previous = current;
    }
}

// ------------------------------------------------------------- the music --

struct Chord {
    int root;  // MIDI note, any octave
    bool minor;

    // Chord tone number `step`: 0 root, 1 third, 2 fifth, 3 the root an
    // octave up, and so on, counted from the root's lowest copy at or above `floor`.
    int tone(int step, int floor) const {
        int base = root;
        while (base < floor) base += 12;
        while (base >= floor + 12) base -= 12;
        const int above[3] = {0, minor ? 3 : 4, 7};
        return base + above[step % 3] + 12 * (step / 3);
    }
};

// The closed chord nearest above `floor`: each of the three tones placed in
// the octave from `floor` up, as a keyboard player would voice it.
std::vector<int> voicing(const Chord &chord, int floor) {
    std::vector<int> notes;
    for (int step = 0; step < 3; step++) {
        int note = chord.tone(step, floor);
        while (note >= floor + 12) note -= 12;
        notes.push_back(note);
    }
    return notes;
}

struct Note {
    double beat;   // from the phrase's start
    double beats;  // how long it sounds
    int midi_note;
};

// Tunes are written in beats; a Song turns beats into seconds.
struct Song {
    double bpm;
    int bars;  // of four beats
    Recording recording;

    Song(double beats_per_minute, int bar_count)
        : bpm(beats_per_minute),
          bars(bar_count),
          recording(make_recording(bar_count * 4 * 60.0 / beats_per_minute, true)) {}

    double at(double beat) const { return beat * 60.0 / bpm; }

    void play(double beat, double beats, int midi_note, const Timbre &timbre, double gain) {
        add_tone(recording, at(beat), at(beats), note_hz(midi_note), timbre, gain);
    }

    void play_phrase(double beat, const std::vector<Note> &phrase, const Timbre &timbre, double gain) {
        for (const Note &note : phrase) {
            // A breath between notes keeps the line clear.
            play(beat + note.beat, note.beats * 0.92, note.midi_note, timbre, gain);
        }
    }
};

// Musica: calm, in C major, 72 beats a minute: chords, a slow bass and a gentle
// arpeggio, eight bars ending on G so the loop falls back home to C.
Recording calm_loop() {
    const std::vector<Chord> chords = {{60, false}, {57, true}, {65, false}, {67, false},
                                       {60, false}, {57, true}, {62, true},  {67, false}};
    Song song(72, 8);
    const int arpeggio[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < song.bars; bar++) {
        const Chord &chord = chords[static_cast<size_t>(bar)];
        const double beat = 4.0 * bar;
        for (int note : voicing(chord, 55)) {
            song.play(beat, 4.4, note, kPad, 0.10);
        }
        song.play(beat, 2.0, chord.tone(0, 36), kBass, 0.40);
        song.play(beat + 2, 2.0, chord.tone(bar % 2 == 0 ? 2 : 0, 36), kBass, 0.32);
        for (int step = 0; step < 8; step++) {
            song.play(beat + 0.5 * step, 2.5, chord.tone(arpeggio[step], 60), kBell, 0.10);
        }
    }
    return song.recording;
}

// Musica2: brisker, in G major, 96 beats a minute: the eight-bar progression
// twice with a tune over it, a bouncing bass, an arpeggio in eighths, and a
// light tick on the off-beats the second time round.
Recording brisk_loop() {
    const std::vector<Chord> chords = {{55, false}, {62, false}, {64, true},  {60, false},
                                       {55, false}, {62, false}, {60, false}, {62, false}};
    const std::vector<Note> tune = {
        {0, 1, 71},    {1, 1, 74},      {2, 1.5, 79}, {3.5, 0.5, 78},  // G
        {4, 1, 76},    {5, 1, 74},      {6, 2, 69},                    // D
        {8, 1, 71},    {9, 1, 76},      {10, 1, 79},  {11, 1, 76},     // Em
        {12, 1.5, 79}, {13.5, 0.5, 76}, {14, 2, 72},                   // C
        {16, 1, 74},   {17, 1, 71},     {18, 1, 74},  {19, 1, 79},     // G
        {20, 1.5, 78}, {21.5, 0.5, 76}, {22, 2, 74},                   // D
        {24, 1, 76},   {25, 1, 79},     {26, 1, 76},  {27, 1, 72},     // C
        {28, 1.5, 74}, {29.5, 0.5, 72}, {30, 2, 69},                   // D, leading home
    };
    Song song(96, 16);
    const int arpeggio[8] = {0, 2, 1, 2, 3, 2, 1, 2};
    for (int bar = 0; bar < song.bars; bar++) {
        const Chord &chord = chords[static_cast<size_t>(bar % 8)];
        const double beat = 4.0 * bar;
        for (int note : voicing(chord, 55)) {
            song.play(beat, 4.3, note, kPad, 0.07);
        }
        const int root = chord.tone(0, 36);
        song.play(beat, 1.4, root, kBass, 0.40);
        song.play(beat + 1.5, 0.45, root, kBass, 0.30);
        song.play(beat + 2, 0.9, root + 7, kBass, 0.34);
        song.play(beat + 3, 0.9, root + 12, kBass, 0.30);
        for (int step = 0; step < 8; step++) {
            song.play(beat + 0.5 * step, 1.5, chord.tone(arpeggio[step], 62), kBell, 0.075);
        }
        if (bar >= 8) {
            for (int off_beat = 0; off_beat < 4; off_beat++) {
                add_tick(song.recording, song.at(beat + off_beat + 0.5), 0.10);
            }
        }
    }
    song.play_phrase(0, tune, kLead, 0.13);
    song.play_phrase(32, tune, kLead, 0.15);
    return song.recording;
}

// Musica3: lively, in D major, 120 beats a minute: a drum pulse, an eighth-note
// bass, chord stabs, a running arpeggio in sixteenths and a two-part tune.
Recording lively_loop() {
    const std::vector<Chord> chords = {{62, false}, {57, false}, {59, true}, {55, false}};
    const std::vector<Note> call = {
        {0, 0.5, 78}, {0.5, 0.5, 81}, {1, 0.5, 78},    {1.5, 0.5, 76}, {2, 1, 74},      {3, 1, 69},   // D
        {4, 0.5, 73}, {4.5, 0.5, 76}, {5, 1, 81},      {6, 1, 76},     {7, 1, 73},                    // A
        {8, 0.5, 74}, {8.5, 0.5, 78}, {9, 1, 83},      {10, 0.5, 81},  {10.5, 0.5, 78}, {11, 1, 74},  // Bm
        {12, 1, 79},  {13, 0.5, 78},  {13.5, 0.5, 76}, {14, 1, 74},    {15, 1, 76},                   // G
    };
    const std::vector<Note> answer = {
        {0, 1, 81},    {1, 0.5, 78},    {1.5, 0.5, 81}, {2, 1, 86},      {3, 1, 81},                // D
        {4, 0.5, 76},  {4.5, 0.5, 81},  {5, 1, 85},     {6, 1, 83},      {7, 1, 81},                // A
        {8, 1, 78},    {9, 0.5, 74},    {9.5, 0.5, 78}, {10, 1, 83},     {11, 1, 81},               // Bm
        {12, 0.5, 79}, {12.5, 0.5, 81}, {13, 0.5, 83},  {13.5, 0.5, 81}, {14, 1, 79}, {15, 1, 76},  // G
    };
    Song song(120, 16);
    const int arpeggio[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 3};
    const int bass_steps[8] = {0, 0, 3, 0, 2, 0, 3, 2};
    for (int bar = 0; bar < song.bars; bar++) {
        const Chord &chord = chords[static_cast<size_t>(bar % 4)];
        const double beat = 4.0 * bar;
        for (int note : voicing(chord, 57)) {
            song.play(beat, 4.3, note, kPad, 0.04);
            song.play(beat + 1.5, 0.5, note + 12, kBell, 0.05);
            song.play(beat + 3.5, 0.5, note + 12, kBell, 0.05);
        }
        for (int step = 0; step < 8; step++) {
            song.play(beat + 0.5 * step, 0.45, chord.tone(bass_steps[step], 38), kBass, 0.34);
            add_tick(song.recording, song.at(beat + 0.5 * step), step % 2 == 1 ? 0.14 : 0.07);
        }
        for (int step = 0; step < 16; step++) {
            song.play(beat + 0.25 * step, 0.9, chord.tone(arpeggio[step], 62), kBell, 0.05);
        }
        add_kick(song.recording, song.at(beat), 0.55);
        add_kick(song.recording, song.at(beat + 2), 0.45);
    }
    // Four bars of groove, then the call, the answer and the call again.
    song.play_phrase(16, call, kLead, 0.12);
    song.play_phrase(32, answer, kLead, 0.12);
    song.play_phrase(48, call, kLead, 0.12);
    return song.recording;
}

// -------------------------------------------------------------- the cues --

// A crisp, short click: two high partials that die within a few milliseconds
// over a breath of noise.
Recording click_cue() {
    Recording cue = make_recording(0.07, false);
    const Timbre snap{{1.0}, 0.0, 0.0006, 0.006, 0.02, 0.0};
    const Timbre body{{1.0}, 0.0, 0.0008, 0.015, 0.03, 0.0};
    add_tone(cue, 0.0, 0.07, 2400.0, snap, 0.6);
    add_tone(cue, 0.0, 0.07, 1200.0, body, 0.5);
    add_tick(cue, 0.0, 0.12, 0.03);
    return cue;
}

// A bright rising arpeggio, C E G C, with the top note ringing over a fifth.
Recording finished_cue() {
    Recording cue = make_recording(1.05, false);
    const int notes[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; i++) {
        const double start = 0.085 * i;
        add_tone(cue, start, 1.05 - start, note_hz(notes[i]), kBell, 0.5);
        add_tone(cue, start, 0.6, note_hz(notes[i] + 12), kBell, 0.12);
    }
    add_tone(cue, 0.255, 0.79, note_hz(79), kLead, 0.18);
    add_tone(cue, 0.255, 0.79, note_hz(88), kLead, 0.10);
    return cue;
}

// A falling line in a minor key, G E-flat D, whose last note sags as it fades.
Recording failed_cue() {
    Recording cue = make_recording(1.1, false);
    add_tone(cue, 0.00, 0.26, note_hz(67), kReed, 0.5);
    add_tone(cue, 0.24, 0.26, note_hz(63), kReed, 0.5);
    add_tone(cue, 0.48, 0.62, note_hz(62), kReed, 0.5, -1.5);
    add_tone(cue, 0.48, 0.62, note_hz(50), kReed, 0.25, -1.5);
    return cue;
}

// ------------------------------------------------------------ the files --

// Scales a recording to the given loudness (root mean square), but never
// past the given peak, so nothing clips.
void normalise(Recording &recording, double loudness, double peak_limit) {
    double peak = 0.0;
    double energy = 0.0;
    for (double sample : recording.samples) {
        peak = std::max(peak, std::fabs(sample));
        energy += sample * sample;
    }
    if (peak == 0.0) return;
    const double rms = std::sqrt(energy / static_cast<double>(recording.samples.size()));
    const double scale = std::min(loudness / rms, peak_limit / peak);
    for (double &sample : recording.samples) sample *= scale;
}

// Each sample rounded to 16 bits, in the plainest WAV layout.
bool write_wav(const std::string &path, const Recording &recording) {
    std::vector<int16_t> values;
    values.reserve(recording.samples.size());
    for (double sample : recording.samples) {
        values.push_back(static_cast<int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0)));
    }
    return wav::write(path, wav::file(kRate, 1, 16, wav::sixteen_bit(values)));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <folder>\n");
        return 2;
    }
    struct Output {
        const char *name;
        Recording recording;
        double loudness;
    };
    // The game plays every sound in the centre, where the library gives each
    // side half the sample's level; the files are made louder by the square
    // root of two, so that both sides together carry the power one side did
    // when sounds were panned hard left. The peak limit leaves a little room
    // for rounding; the click and the finished cue reach it before the full
    // rise.
    constexpr double kCentreMakeUp = 1.41421356;
    constexpr double kPeakLimit = 0.98;
    // The music sits under the cues: quieter, and the cues speak up over it.
    Output outputs[] = {
        {"musica.wav", calm_loop(), 0.13},    {"musica2.wav", brisk_loop(), 0.14},
        {"musica3.wav", lively_loop(), 0.15}, {"change.wav", click_cue(), 0.30},
        {"ok.wav", finished_cue(), 0.25},     {"fail.wav", failed_cue(), 0.25},
    };
    for (Output &output : outputs) {
        normalise(output.recording, output.loudness * kCentreMakeUp, kPeakLimit);
        if (!write_wav(std::string(argv[1]) + "/" + output.name, output.recording)) {
            return 1;
        }
    }
    return 0;
}
