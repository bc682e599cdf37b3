// SPDX-License-Identifier: MIT
// process.h -- the processes a window test runs: its own X server, the game
// and the tools, each in a scratch folder; waiting on them with a poll; and
// the one way a harness step that cannot go on ends the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace window {

using Clock = std::chrono::steady_clock;

// Ends the test at once: GoogleTest reports the exception as the test's
// failure and still runs TearDown, which keeps what is worth looking at.
[[noreturn]] void stop_test(const std::string &message);

// Polls until the condition holds or the time is up; true if it held. The
// poll interval is what the waiter leaves to the game: a tight one catches a
// short frame, a looser one leaves the processor to a slow (sanitized) game.
bool wait_until(const std::function<bool()> &condition, double timeout_seconds, int poll_ms = 10);
void sleep_ms(int milliseconds);
double seconds_since(Clock::time_point start);

// A child process: started, waited for, and always killed at the end.
class Child {
public:
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() { kill(); }

    void start(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
               const std::string &folder = "", const std::string &out_path = "/dev/null",
               const std::string &err_path = "/dev/null");
    bool running();
    // The exit status, or -1 - signal when it was killed; nothing if still running after the timeout.
    std::optional<int> wait(double timeout_seconds);
    void kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The environment of this process with some variables replaced or added.
std::vector<std::string> environment_with(const std::vector<std::string> &overrides);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &contents);

// A sanitizer's report in a process's standard error, if there is one.
std::optional<std::string> sanitizer_report(const std::string &error_output);

// An X server of our own, on the first free display number, with a 24-bit
// screen of the given size.
class Xvfb {
public:
    Xvfb(const std::string &log_path, int width, int height);
    ~Xvfb();
    const std::string &display() const { return display_; }

private:
    Child server_;
    std::string display_;
};

// Scratch folders: the game's working folder and its HOME.
class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string path(const std::string &name) const { return root_ + "/" + name; }
    const std::string &game_folder() const { return game_folder_; }
    const std::string &home() const { return home_; }
    void keep() { keep_ = true; }

private:
    std::string root_, game_folder_, home_;
    bool keep_ = false;
};

// What a program run to its end left: its exit status (nothing when it was
// still running after the timeout, and was killed), its standard output and
// its standard error, kept in the scratch folder as NAME.out and NAME.err.
struct Finished {
    std::optional<int> status;
    std::string out, err;
};
Finished run_to_end(const std::vector<std::string> &argv, const Scratch &scratch, const std::string &name,
                    double timeout_seconds);

// The generated sound files, by name.
extern const char *const kSoundNames[6];
std::string sound_source(const std::string &name);

}  // namespace window
