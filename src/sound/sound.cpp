// SPDX-License-Identifier: MIT
// sound.cpp -- finding and loading the sound files and playing them: music
// on a loop, three short cues over it. Every sound starts at full volume, in
// the centre, at its own pitch.
#include "sound/sound.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

SAMPLE *musica;
SAMPLE *change;
SAMPLE *ok;
SAMPLE *fail;
std::string installed_sound_folder;

namespace {

constexpr int kFullVolume = 255;
// The library's scale runs from 0 (left) to 255 (right). At 0 a player on
// headphones or two speakers would hear the whole game in the left ear; in
// the centre the library gives each side half, which the sound files make up for.
constexpr int kPanCentre = 128;
constexpr int kOwnPitch = 1000;

// Tracks replaced by a music switch stay loaded, stopped, until the process
// ends; there are two switches in a game.
SAMPLE *retired_music[2];
int retired_count;

void play(const SAMPLE *sample, int loop) {
    if (sample != nullptr) {
        sound_library.play(sample, kFullVolume, kPanCentre, kOwnPitch, loop);
    }
}

uint32_t little_endian32(const unsigned char *bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Rates sound files are made at. The library's mixer steps through a sample
// by a fixed-point fraction of its rate, which is 0 for a rate of a few
// hundred and overflows for one past half a million.
constexpr uint32_t kLowestRate = 8000;
constexpr uint32_t kHighestRate = 192000;

// Whether the chunks after a RIFF WAVE header are laid out as the library
// reads them. It trusts every length it meets: it sets aside what a data
// chunk claims, reads sixteen bytes of format however short the chunk says it
// is, skips no padding after a chunk of odd length, and reads every data
// chunk, losing the sample it made of the one before. So every chunk must lie
// within the file, only the last may have an odd length, and a format chunk
// of at least sixteen bytes with a rate the mixer can play must come before
// exactly one data chunk.
bool chunks_read_safely(FILE *file, long size) {
    bool format_seen = false;
    int data_chunks = 0;
    long position = 12;
    unsigned char chunk[8];
    while (position + 8 <= size && std::fread(chunk, 1, 8, file) == 8) {
        const uint32_t length = little_endian32(chunk + 4);
        position += 8;
        if (length > static_cast<unsigned long>(size - position)) {
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[16];
            if (length < 16 || std::fread(format, 1, 16, file) != 16) {
                return false;
            }
            const uint32_t rate = little_endian32(format + 4);
            if (rate < kLowestRate || rate > kHighestRate) {
                return false;
            }
            format_seen = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format_seen || ++data_chunks > 1) {
                return false;
            }
        }
        position += static_cast<long>(length);
        const bool more_chunks = position + 8 <= size;
        if (((length & 1) != 0 && more_chunks) || std::fseek(file, position, SEEK_SET) != 0) {
            return false;
        }
    }
    return data_chunks == 1;
}

// Whether the library can read the file as a sound without misbehaving.
bool library_reads_safely(const char *filename) {
    FILE *file = std::fopen(filename, "rb");
    if (file == nullptr) {
        return false;
    }
    bool safe = false;
    unsigned char header[12];
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        safe = size >= 12 && std::fread(header, 1, 12, file) == 12 && std::memcmp(header, "RIFF", 4) == 0 &&
               std::memcmp(header + 8, "WAVE", 4) == 0 && chunks_read_safely(file, size);
    }
    std::fclose(file);
    return safe;
}

// Why a sound file there is not heard: the system's reason when it cannot be
// opened, or else that it holds nothing the game can play.
std::string why_unusable(const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    std::fclose(file);
    return "it is not a WAV file of uncompressed PCM that the game can play";
}

}  // namespace

SAMPLE *read_wav(const char *filename) {
    SAMPLE *sample = library_reads_safely(filename) ? load_wav(filename) : nullptr;
    // A file with no sound data loads as a sample that would never play.
    if (sample != nullptr && sample->len == 0) {
        destroy_sample(sample);
        sample = nullptr;
    }
    return sample;
}

SoundLibrary sound_library = {read_wav, play_sample, stop_sample};

void reset_sound() {
    musica = nullptr;
    change = nullptr;
    ok = nullptr;
    fail = nullptr;
    installed_sound_folder.clear();
    retired_music[0] = nullptr;
    retired_music[1] = nullptr;
    retired_count = 0;
}

std::string sound_folder_beside(const std::string &program) {
    if (program.empty()) {
        return "";
    }
    const std::filesystem::path beside =
        std::filesystem::path(program).parent_path() / TWINFLIP_SOUNDS_BESIDE_PROGRAM;
    return beside.lexically_normal().string();
}

void find_installed_sounds() {
    std::error_code error;
    installed_sound_folder =
        sound_folder_beside(std::filesystem::read_symlink("/proc/self/exe", error).string());
}

SAMPLE *load_sound_file(const char *filename) {
    // The working directory first, so that sounds a player keeps there are
    // the ones heard.
    SAMPLE *sample = sound_library.load(filename);
    std::error_code error;
    const bool bare_name = std::strchr(filename, '/') == nullptr;
    std::string used = filename;
    if (sample == nullptr && !std::filesystem::exists(filename, error) && bare_name &&
        !installed_sound_folder.empty()) {
        used = installed_sound_folder + "/" + filename;
        sample = sound_library.load(used.c_str());
    }
    if (sample == nullptr) {
        if (std::filesystem::exists(used, error) || !bare_name) {
            std::fprintf(stderr, "twinflip: cannot read sound file %s: %s; playing on without it\n",
                         used.c_str(), why_unusable(used).c_str());
        } else {
            std::string places = std::filesystem::current_path(error).string() + "/";
            if (!installed_sound_folder.empty()) {
                places += " and " + installed_sound_folder + "/";
            }
            std::fprintf(stderr,
                         "twinflip: cannot read sound file %s (looked in %s): %s; playing on without it\n",
                         filename, places.c_str(), std::strerror(ENOENT));
        }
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
