// SPDX-License-Identifier: MIT
// window_shot.cpp -- a picture of the game's window, for the README: runs a
// command on the X display, waits until it has written so many bytes to
// standard output (the game writes a pattern number a level) and a moment
// more, saves its window as a PNG and ends it.
//
//   window_shot OUTPUT.png BYTES SECONDS COMMAND [ARGUMENT...]
//
// Xlib grabs the window and libpng writes the file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void give_up(const std::string &why) {
    std::fprintf(stderr, "window_shot: %s\n", why.c_str());
    std::exit(1);
}

// The viewable top-level window whose class is "twinflip".
Window game_window(Display *display) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; i++) {
        XWindowAttributes attributes;
        XClassHint hint;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && XGetClassHint(display, children[i], &hint) != 0) {
            if (hint.res_name != nullptr && std::strcmp(hint.res_name, "twinflip") == 0) {
                found = children[i];
            }
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    XFree(children);
    return found;
}

void save_png(XImage *image, const char *path) {
    std::vector<png_byte> pixels;
    pixels.reserve(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 3);
    for (int y = 0; y < image->height; y++) {
        for (int x = 0; x < image->width; x++) {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.push_back(static_cast<png_byte>(pixel >> 16 & 255));
            pixels.push_back(static_cast<png_byte>(pixel >> 8 & 255));
            pixels.push_back(static_cast<png_byte>(pixel & 255));
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image->width);
    png.height = static_cast<png_uint_32>(image->height);
    png.format = PNG_FORMAT_RGB;  // 8 bits a channel, sRGB
    if (png_image_write_to_file(&png, path, 0, pixels.data(), 0, nullptr) == 0) {
        give_up(std::string("cannot write ") + path + ": " + png.message);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        give_up("usage: window_shot OUTPUT.png BYTES SECONDS COMMAND [ARGUMENT...]");
    }
    const char *output = argv[1];
    const long bytes = std::atol(argv[2]);
    const double seconds = std::atof(argv[3]);
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        give_up("cannot open the display");
    }
    char out_path[] = "/tmp/window-shot-XXXXXX";
    const int out = mkstemp(out_path);
    if (out < 0) {
        give_up(std::string("cannot make ") + out_path + ": " + std::strerror(errno));
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out, 1);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    // What the program has written so far, and its window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    struct stat facts {};
    while (stat(out_path, &facts) == 0 && facts.st_size < bytes &&
           std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            give_up("the program ended before it had written enough");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const Window window = game_window(display);
    XWindowAttributes attributes;
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) {
        give_up("the program shows no window");
    }
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        give_up("cannot grab the window");
    }
    save_png(image, output);
    XDestroyImage(image);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    unlink(out_path);
    XCloseDisplay(display);
    return 0;
}
