// SPDX-License-Identifier: MIT
// stdout_launcher.cpp -- becomes the game, with the arguments it was given and
// its standard output as a test asks: left as given, closed, or a pipe whose
// reader has already gone. The window tests start every game through this.
//
// TWINFLIP_STDOUT=closed       the game starts with descriptor 1 closed
// TWINFLIP_STDOUT=broken-pipe  descriptor 1 is a pipe with no reader left
// anything else                the game's output goes where this one's goes
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int, char **argv) {
    const char *mode = std::getenv("TWINFLIP_STDOUT");
    if (mode != nullptr && std::strcmp(mode, "closed") == 0) {
        close(1);
    } else if (mode != nullptr && std::strcmp(mode, "broken-pipe") == 0) {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[1], 1) < 0) {
            std::perror("stdout_launcher: pipe");
            return 126;
        }
        // Like `twinflip | head -c 0`: the reader is gone before the game writes.
        close(ends[0]);
        close(ends[1]);
    }
    unsetenv("TWINFLIP_STDOUT");
    // The same process becomes the game, so whoever started us waits for and
    // kills the game itself.
    argv[0] = const_cast<char *>(TWINFLIP_REAL_GAME);
    execv(argv[0], argv);
    std::perror("stdout_launcher: " TWINFLIP_REAL_GAME);
    return 127;
}
