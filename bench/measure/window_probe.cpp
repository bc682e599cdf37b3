// SPDX-License-Identifier: MIT
// window_probe.cpp -- how long a program takes from exec to showing its window.
//
//   window-probe [--keep] [--timeout SECONDS] [--stdout FILE] [--stderr FILE] -- command [args...]
//
// Watches the root window for maps, starts the command, and waits for the
// first map of a top-level window (a child of the root that is not
// override-redirect) that belongs to the started program. Prints one line,
//
//   <milliseconds from just before exec to the map> <pid> <window id>
//
// then ends the program (its whole process group), or with --keep leaves it
// running so that the caller can go on measuring it. The program's standard
// output and error go to the files given (default /dev/null), never to the
// probe's own: a caller reading the probe's line must not wait on a program
// kept running.
// Meant for a display of
// its own with no window manager, where a map shows the window at once.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kUsageError = 2;
constexpr int kNoWindow = 3;

double now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

[[noreturn]] void fail(int status, const char *format, const char *detail) {
    std::fprintf(stderr, "window-probe: ");
    std::fprintf(stderr, format, detail);
    std::fprintf(stderr, "\n");
    std::exit(status);
}

// A window may be gone by the time we ask about it; that is no error here.
int ignore_x_error(Display *, XErrorEvent *) { return 0; }

pid_t parent_of(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return 0;
    }
    char text[1024] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    // The command name may hold spaces and brackets: the fields go on after the last ')'.
    const char *close = std::strrchr(text, ')');
    int parent = 0;
    char state = 0;
    if (close == nullptr || std::sscanf(close + 1, " %c %d", &state, &parent) != 2) {
        return 0;
    }
    return parent;
}

// Whether pid is root itself or started, directly or not, by it: a program
// may be started through a wrapper such as /usr/bin/time.
bool in_tree_of(pid_t pid, pid_t root) {
    for (int depth = 0; pid > 1 && depth < 64; depth++) {
        if (pid == root) {
            return true;
        }
        pid = parent_of(pid);
    }
    return false;
}

// The pid the window's owner announces, or 0 when it announces none (this
// library's windows do not).
pid_t announced_pid(Display *display, Window window) {
    const Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
        }
        XFree(data);
    }
    return pid;
}

// Starts the command in a process group of its own, so that ending the group
// also ends whatever it started. Returns the time taken just before exec.
pid_t start(char **command, const char *out_file, const char *err_file, double *exec_ms) {
    // The child sends its clock reading just before exec, then, only if exec
    // fails, its errno; the pipe closes on a successful exec.
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        fail(kUsageError, "cannot make a pipe: %s", std::strerror(errno));
    }
    const pid_t child = fork();
    if (child < 0) {
        fail(kUsageError, "cannot fork: %s", std::strerror(errno));
    }
    if (child == 0) {
        close(channel[0]);
        setpgid(0, 0);
        const int out = open(out_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) {
            const int error = errno;
            const double none = -1;
            (void)!write(channel[1], &none, sizeof none);
            (void)!write(channel[1], &error, sizeof error);
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(out);
        close(err);
        const double before = now_ms();
        (void)!write(channel[1], &before, sizeof before);
        execvp(command[0], command);
        const int error = errno;
        (void)!write(channel[1], &error, sizeof error);
        _exit(127);
    }
    close(channel[1]);
    if (read(channel[0], exec_ms, sizeof *exec_ms) != static_cast<ssize_t>(sizeof *exec_ms)) {
        fail(kUsageError, "the child died before exec%s", "");
    }
    int error = 0;
    if (read(channel[0], &error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
        waitpid(child, nullptr, 0);
        fail(kUsageError, *exec_ms < 0 ? "cannot open the output file: %s" : "cannot run the command: %s",
             std::strerror(error));
    }
    close(channel[0]);
    return child;
}

// Ends the program's process group, firmly if it does not go within 2 s.
void end_group(pid_t child) {
    kill(-child, SIGTERM);
    for (int tries = 0; tries < 200; tries++) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return;
        }
        usleep(10 * 1000);
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char **argv) {
    bool keep = false;
    double timeout_s = 20;
    const char *out_file = "/dev/null";
    const char *err_file = "/dev/null";
    int first = 1;
    for (; first < argc; first++) {
        const std::string option = argv[first];
        if (option == "--keep") {
            keep = true;
        } else if (option == "--timeout" && first + 1 < argc) {
            timeout_s = std::atof(argv[++first]);
        } else if (option == "--stdout" && first + 1 < argc) {
            out_file = argv[++first];
        } else if (option == "--stderr" && first + 1 < argc) {
            err_file = argv[++first];
        } else if (option == "--") {
            first++;
            break;
        } else {
            fail(kUsageError,
                 "unknown option %s; usage: window-probe [--keep] [--timeout S] [--stdout F] [--stderr F] -- "
                 "command...",
                 argv[first]);
        }
    }
    if (first >= argc) {
        fail(kUsageError,
             "no command given; usage: window-probe [--keep] [--timeout S] [--stdout F] [--stderr F] -- "
             "command...%s",
             "");
    }

    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fail(kUsageError, "cannot open the display %s",
             std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
    }
    XSetErrorHandler(ignore_x_error);
    const Window root = DefaultRootWindow(display);
    // Listening must be in place before the program starts, or an early map is missed.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    double exec_ms = 0;
    const pid_t child = start(argv + first, out_file, err_file, &exec_ms);
    const double deadline = exec_ms + timeout_s * 1e3;

    pollfd watch{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            const double seen_ms = now_ms();
            if (event.type != MapNotify || event.xmap.event != root || event.xmap.override_redirect) {
                continue;
            }
            const Window window = event.xmap.window;
            const pid_t owner = announced_pid(display, window);
            if (owner != 0 && !in_tree_of(owner, child)) {
                continue;  // some other program's window
            }
            std::printf("%.1f %d 0x%lx\n", seen_ms - exec_ms, static_cast<int>(child), window);
            std::fflush(stdout);
            if (!keep) {
                end_group(child);
            }
            XCloseDisplay(display);
            return 0;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            fail(kNoWindow, "%s exited before it showed a window", argv[first]);
        }
        const double left_ms = deadline - now_ms();
        if (left_ms <= 0) {
            end_group(child);
            std::fprintf(stderr, "window-probe: %s showed no window within %.0f s\n", argv[first], timeout_s);
            return kNoWindow;
        }
        // Wakes for X events, and every 50 ms to see whether the child has died.
        poll(&watch, 1, left_ms < 50 ? static_cast<int>(left_ms) + 1 : 50);
    }
}
