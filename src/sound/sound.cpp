// sound.cpp -- loading the sound files and playing them: music on a loop,
// three short cues over it. Every sound starts at full volume, panned hard
// left, at its own pitch.
#include "sound/sound.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

SAMPLE *musica;
SAMPLE *change;
SAMPLE *ok;
SAMPLE *fail;

namespace {

constexpr int kFullVolume = 255;
constexpr int kPanLeft = 0;
constexpr int kOwnPitch = 1000;

// Tracks replaced by a music switch stay loaded, stopped, until the process
// ends; there are two switches in a game.
SAMPLE *retired_music[2];
int retired_count;

void play(const SAMPLE *sample, int loop) {
    if (sample != nullptr) {
        sound_library.play(sample, kFullVolume, kPanLeft, kOwnPitch, loop);
    }
}

uint32_t little_endian32(const unsigned char *bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Whether the file is a RIFF WAVE whose data chunk ends within the file.
bool data_fits_in_file(const char *filename) {
    FILE *file = std::fopen(filename, "rb");
    if (file == nullptr) {
        return false;
    }
    bool fits = false;
    unsigned char header[12];
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size >= 12 && std::fread(header, 1, 12, file) == 12 &&
            std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0) {
            long position = 12;
            unsigned char chunk[8];
            while (position + 8 <= size && std::fread(chunk, 1, 8, file) == 8) {
                const uint32_t length = little_endian32(chunk + 4);
                position += 8;
                if (std::memcmp(chunk, "data", 4) == 0) {
                    fits = length <= static_cast<unsigned long>(size - position);
                    break;
                }
                // Chunks are padded to an even length.
                position += static_cast<long>(length) + (length & 1);
                if (position > size || std::fseek(file, position, SEEK_SET) != 0) {
                    break;
                }
            }
        }
    }
    std::fclose(file);
    return fits;
}

}  // namespace

SAMPLE *read_wav(const char *filename) { return data_fits_in_file(filename) ? load_wav(filename) : nullptr; }

SoundLibrary sound_library = {read_wav, play_sample, stop_sample, destroy_sample};

void reset_sound() {
    musica = nullptr;
    change = nullptr;
    ok = nullptr;
    fail = nullptr;
    retired_music[0] = nullptr;
    retired_music[1] = nullptr;
    retired_count = 0;
}

SAMPLE *load_sound_file(const char *filename) {
    SAMPLE *sample = sound_library.load(filename);
    // A sample with no length or no rate would never play, or never finish.
    if (sample != nullptr && (sample->len == 0 || sample->freq == 0)) {
        sound_library.unload(sample);
        sample = nullptr;
    }
    if (sample == nullptr) {
        std::fprintf(stderr, "twinflip: cannot read sound file %s; playing on without it\n", filename);
    }
    return sample;
}

void load_samples() {
    musica = load_sound_file("musica.wav");
    change = load_sound_file("change.wav");
    ok = load_sound_file("ok.wav");
    fail = load_sound_file("fail.wav");
}

void start_music() { play(musica, -1); }
void play_click() { play(change, 0); }
void play_finished() { play(ok, 0); }
void play_failed() { play(fail, 0); }

void switch_music(const char *filename) {
    if (musica != nullptr) {
        sound_library.stop(musica);
        if (retired_count < 2) {
            retired_music[retired_count++] = musica;
        }
    }
    musica = load_sound_file(filename);
    play(musica, -1);
}
