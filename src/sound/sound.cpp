// SPDX-License-Identifier: MIT
// sound.cpp -- finding and loading the sound files and playing them: music
// on a loop, three short cues over it. Every sound starts at full volume, in
// the centre, at its own pitch.
#include "sound/sound.h"

#include "sound/wav_layout.h"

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

// Whether the library can read the file as a sound without misbehaving.
bool library_reads_safely(const char *filename) {
    FILE *file = std::fopen(filename, "rb");
    if (file == nullptr) {
        return false;
    }
    std::string bytes;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, got);
    }
    const bool whole = std::ferror(file) == 0;
    std::fclose(file);
    return whole && read_wav_layout(bytes).readable;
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
