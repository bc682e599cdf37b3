// make_sounds.cpp -- placeholder: writes six short silent WAV files.
#include <cstdint>
#include <cstdio>
#include <string>

static void put32(FILE *f, uint32_t v) { for (int i = 0; i < 4; i++) std::fputc((v >> (8 * i)) & 255, f); }
static void put16(FILE *f, uint16_t v) { std::fputc(v & 255, f); std::fputc(v >> 8, f); }

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    const char *names[] = {"musica.wav", "musica2.wav", "musica3.wav", "change.wav", "ok.wav", "fail.wav"};
    for (const char *name : names) {
        FILE *f = std::fopen((std::string(argv[1]) + "/" + name).c_str(), "wb");
        if (!f) return 1;
        const uint32_t samples = 2205;
        std::fwrite("RIFF", 1, 4, f); put32(f, 36 + samples * 2); std::fwrite("WAVEfmt ", 1, 8, f);
        put32(f, 16); put16(f, 1); put16(f, 1); put32(f, 22050); put32(f, 44100); put16(f, 2); put16(f, 16);
        std::fwrite("data", 1, 4, f); put32(f, samples * 2);
        for (uint32_t i = 0; i < samples; i++) put16(f, 0);
        std::fclose(f);
    }
    return 0;
}
