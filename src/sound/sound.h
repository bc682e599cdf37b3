// SPDX-License-Identifier: MIT
// sound.h -- the four sample slots and every sound the game plays.
#pragma once

#include <allegro.h>

#include <string>

// The slots; a slot whose file could not be read stays null and silent.
extern SAMPLE *musica;  // background music, looping from the first level on
extern SAMPLE *change;  // the click of a move
extern SAMPLE *ok;      // a finished level
extern SAMPLE *fail;    // a failed level

// The library calls behind every sound, replaceable so tests can listen in.
// load starts as read_wav below, the others as the library's own.
struct SoundLibrary {
    SAMPLE *(*load)(const char *filename);
    int (*play)(const SAMPLE *sample, int volume, int pan, int frequency, int loop);
    void (*stop)(const SAMPLE *sample);
};
extern SoundLibrary sound_library;

// Empties the four slots and forgets the installed sound folder.
void reset_sound();

// Where the game's own sound files are looked for when the working directory
// lacks one: the folder installed with the game. Empty for nowhere else.
extern std::string installed_sound_folder;

// The folder that installing lays out for the sound files, relative to the
// program at the given path (the build tree is laid out the same way).
std::string sound_folder_beside(const std::string &program);

// Sets installed_sound_folder to the folder beside the running program, so
// the game finds its sounds from whatever folder it is started in.
void find_installed_sounds();

// Loads the music and the three cues.
void load_samples();

void start_music();
void play_click();
void play_finished();
void play_failed();

// Stops the current music, loads the named file into the music slot and plays
// it from the start, looping.
void switch_music(const char *filename);

// The library's WAV reader, behind a check of the file's layout: the reader
// trusts every length a file declares (a broken one can make it ask for
// gigabytes), and a rate it cannot play, or no sound data at all, would hold a
// voice forever. Null when the file is missing or fails the check.
SAMPLE *read_wav(const char *filename);

// Loads a sound file: a bare name from the working directory or, when it is
// not there, from installed_sound_folder; a path as it stands. Gives null
// and says on standard error which file it could not use, or where it looked,
// when the file is unreadable (a library that would misbehave on it
// included) or in neither place.
SAMPLE *load_sound_file(const char *filename);
