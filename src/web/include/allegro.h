// SPDX-License-Identifier: MIT
// allegro.h -- the page's stand-in for the desktop's library: the same names
// the game uses, bound to the page's own picture, input, sound and clock, so
// the game's sources build for the page as they are.
#pragma once

#include "web/picture.h"

// ------------------------------------------------------------ the system --

struct SYSTEM_DRIVER {
    int id;
};

#define AL_ID(a, b, c, d) (((a) << 24) | ((b) << 16) | ((c) << 8) | (d))
#define SYSTEM_AUTODETECT 0
#define SYSTEM_NONE AL_ID('N', 'O', 'N', 'E')

// Null until install_allegro, as in the library.
extern SYSTEM_DRIVER *system_driver;
extern char allegro_error[];

// The page is always started: nothing can fail, and nothing waits for exit.
int install_allegro(int system_id, int *errno_ptr, int (*atexit_ptr)(void (*function)(void)));

// Sleeps for the given milliseconds, letting the browser run meanwhile.
void rest(unsigned int milliseconds);

// ------------------------------------------------------------ the picture --

typedef page::Bitmap BITMAP;

// The canvas: a picture blitted here is shown.
extern BITMAP *screen;

// Every picture of the page holds 32-bit pixels, whatever is asked.
void set_color_depth(int depth);
BITMAP *create_bitmap_ex(int depth, int width, int height);
int bitmap_color_depth(BITMAP *bitmap);
int is_memory_bitmap(BITMAP *bitmap);

using page::clear_bitmap;
using page::clear_to_color;
using page::create_bitmap;
using page::destroy_bitmap;
using page::getb;
using page::getg;
using page::getpixel;
using page::getr;
using page::makecol;
using page::putpixel;

using page::circlefill;
using page::hline;
using page::line;
using page::rect;
using page::rectfill;
using page::vline;

// The library's copy, which shows the picture when it is copied to the screen.
void blit(BITMAP *from, BITMAP *to, int from_x, int from_y, int to_x, int to_y, int width, int height);
// Whole pixels only: every destination pixel takes the source pixel it falls on.
void stretch_blit(BITMAP *from, BITMAP *to, int from_x, int from_y, int from_width, int from_height, int to_x,
                  int to_y, int to_width, int to_height);

// ---------------------------------------------------------------- the text --

// The page has one font, the library's built-in one.
struct FONT {
    int height;
};
extern FONT *font;

int text_length(const FONT *font, const char *text);
int text_height(const FONT *font);
void textout_ex(BITMAP *bitmap, const FONT *font, const char *text, int x, int y, int colour, int background);
void textout_centre_ex(BITMAP *bitmap, const FONT *font, const char *text, int x, int y, int colour,
                       int background);
void textout_right_ex(BITMAP *bitmap, const FONT *font, const char *text, int x, int y, int colour,
                      int background);
void textprintf_ex(BITMAP *bitmap, const FONT *font, int x, int y, int colour, int background,
                   const char *format, ...) __attribute__((format(printf, 7, 8)));
void textprintf_centre_ex(BITMAP *bitmap, const FONT *font, int x, int y, int colour, int background,
                          const char *format, ...) __attribute__((format(printf, 7, 8)));
void textprintf_right_ex(BITMAP *bitmap, const FONT *font, int x, int y, int colour, int background,
                         const char *format, ...) __attribute__((format(printf, 7, 8)));

// ------------------------------------------------------ the mouse and keys --

#define MOUSE_FLAG_MOVE 1
#define MOUSE_FLAG_LEFT_DOWN 2
#define MOUSE_FLAG_LEFT_UP 4
#define MOUSE_FLAG_RIGHT_DOWN 8
#define MOUSE_FLAG_RIGHT_UP 16
#define MOUSE_FLAG_MIDDLE_DOWN 32
#define MOUSE_FLAG_MIDDLE_UP 64

// The pointer over the picture, in its pixels, and the buttons held (1 left,
// 2 right, 4 middle), written by the page before each callback.
extern volatile int mouse_x;
extern volatile int mouse_y;
extern volatile int mouse_z;
extern volatile int mouse_b;
extern void (*mouse_callback)(int flags);

#define KEY_ESC 59
#define KEY_MAX 127

// Keys held; the page has one key, Esc (and its button that does the same).
extern volatile char key[KEY_MAX];
// Called with the key's scancode as it goes down, and with 0x80 added as it
// comes up.
extern void (*keyboard_lowlevel_callback)(int scancode);
extern int (*keyboard_callback)(int key);

int install_timer();
int install_keyboard();
int install_mouse();
void clear_keybuf();

// ---------------------------------------------------------------- the sound --

#define DIGI_AUTODETECT -1
#define DIGI_NONE 0
#define MIDI_AUTODETECT -1
#define MIDI_NONE 0

// A sound as the library holds one: 8-bit samples unsigned, 16-bit signed as
// a WAV file stores them, channels interleaved.
typedef struct SAMPLE {
    int bits;
    int stereo;
    int freq;
    int priority;
    unsigned long len;  // in samples
    unsigned long loop_start;
    unsigned long loop_end;
    unsigned long param;  // the page's number for it
    void *data;
} SAMPLE;

int install_sound(int digi, int midi, const char *cfg_path);
// A WAV file of uncompressed PCM, 8 or 16 bits, one or two channels; null
// for anything else.
SAMPLE *load_wav(const char *filename);
void destroy_sample(SAMPLE *sample);
// Starts a voice of the sample (loop non-zero: until stopped).
int play_sample(const SAMPLE *sample, int volume, int pan, int frequency, int loop);
// Stops every voice of the sample.
void stop_sample(const SAMPLE *sample);

#define END_OF_MAIN()
