// SPDX-License-Identifier: MIT
// process.cpp -- children, Xvfb, scratch folders and waiting.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs the programs a window test needs as child processes and collects what they leave behind. A
// child is forked with its output sent to files, and its end is noticed by polling waitpid; the
// status is stored at that moment, because the system hands it out only once. The waits with a
// timeout go through one polling loop, except the X server's start-up, which listens on a pipe for
// the display number. Set-up steps that cannot go on throw through stop_test, while cleaning up is
// left to destructors, so a test that ends early still stops its children.
extern char **environ;

namespace window {

namespace {

// The pointers borrow the strings' own storage, so the strings must outlive the result and stay
// unchanged. The null at the end is how execvpe finds the end of a list.
std::vector<char *> c_strings(const std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    for (const std::string &s : strings) {
        pointers.push_back(const_cast<char *>(s.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::string make_temp_folder() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/twinflip-window-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        stop_test("cannot make a scratch folder: " + std::string(std::strerror(errno)));
    }
    return name.data();
}

}  // namespace

void stop_test(const std::string &message) { throw std::runtime_error(message); }

// The condition is tested before the clock, so it runs at least once, even with a timeout of 0. A
// slow condition can overrun the deadline, as it is never interrupted.
bool wait_until(const std::function<bool()> &condition, double timeout_seconds, int poll_ms) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    while (true) {
        if (condition()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        sleep_ms(poll_ms);
    }
}

void sleep_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns as soon as the fork is made. A failure in the child shows only later, as the exit status
// from wait: 125 when the parent was already gone, 126 for the folder or the files, 127 when the
// program could not be run.
void Child::start(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
                  const std::string &folder, const std::string &out_path, const std::string &err_path) {
    kill();
    status_.reset();
    std::vector<char *> args = c_strings(argv);
    std::vector<char *> env = c_strings(environment);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        stop_test("fork failed");
    }
    if (pid_ == 0) {
        // Dies with the test, even when a timeout kills the test outright:
        // no X server or game is left behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no signal would ever come; a
        // changed parent id reveals that.
        if (getppid() != parent) {
            _exit(125);
        }
        // Comes before the files are opened, so relative output paths are resolved inside the
        // folder.
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) {
            _exit(126);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
}

// Also collects a child that has ended: the status is stored and pid_ cleared, so later calls
// return false without asking the system again.
bool Child::running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        // An exit with 3 is stored as 3, a death by SIGKILL (9) as -10, so the two kinds cannot be
        // confused.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1 - WTERMSIG(status);
        pid_ = -1;
        return false;
    }
    return done == 0;
}

// A timeout leaves the child running, so the caller may wait again or kill it. Once it has ended,
// repeated calls give the same status.
std::optional<int> Child::wait(double timeout_seconds) {
    wait_until([this] { return !running(); }, timeout_seconds, 5);
    if (running()) {
        return std::nullopt;
    }
    return status_;
}

void Child::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // Waits for the killed child so that no zombie remains.
        waitpid(pid_, &status, 0);
        status_ = -1 - SIGKILL;
        pid_ = -1;
    }
}

std::vector<std::string> environment_with(const std::vector<std::string> &overrides) {
    std::vector<std::string> result;
    for (char **entry = environ; *entry != nullptr; entry++) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string &o) {
            // The "=" is part of the comparison: an override "HOME=/x" replaces HOME but leaves
            // HOMEDIR alone.
            return o.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced) {
            result.push_back(variable);
        }
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void write_file(const std::string &path, const std::string &contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

Finished run_to_end(const std::vector<std::string> &argv, const Scratch &scratch, const std::string &name,
                    double timeout_seconds) {
    Child program;
    program.start(argv, environment_with({}), "", scratch.path(name + ".out"), scratch.path(name + ".err"));
    Finished finished;
    // After a timeout the files are read while the program still runs; it is killed when program
    // goes out of scope.
    finished.status = program.wait(timeout_seconds);
    finished.out = read_file(scratch.path(name + ".out"));
    finished.err = read_file(scratch.path(name + ".err"));
    return finished;
}

std::optional<std::string> sanitizer_report(const std::string &error_output) {
    for (const char *marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                               "UndefinedBehaviorSanitizer", "AddressSanitizer:DEADLYSIGNAL"}) {
        const size_t at = error_output.find(marker);
        if (at != std::string::npos) {
            // Goes back to the start of the marker's line, or of the whole text if no newline
            // precedes it, and keeps at most 2000 characters.
            const size_t from = error_output.rfind('\n', at);
            return error_output.substr(from == std::string::npos ? 0 : from + 1, 2000);
        }
    }
    return std::nullopt;
}

Xvfb::Xvfb(const std::string &log_path, int width, int height) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        stop_test("pipe failed");
    }
    // Xvfb picks a free display number itself and writes it to this pipe.
    fcntl(pipe_ends[0], F_SETFD, FD_CLOEXEC);
    const std::string screen_size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_.start({"Xvfb", "-displayfd", std::to_string(pipe_ends[1]), "-screen", "0", screen_size,
                   "-nolisten", "tcp", "-noreset"},
                  environment_with({}), "", "/dev/null", log_path);
    // With our copy of the write end closed, a server that dies early ends the read at once
    // instead of using up the 30 seconds.
    close(pipe_ends[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // The number may arrive in pieces; only the newline shows that it is complete.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd ready{pipe_ends[0], POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char chunk[16];
            const ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            number.append(chunk, static_cast<size_t>(got));
        }
    }
    close(pipe_ends[0]);
    if (number.find('\n') == std::string::npos) {
        stop_test("Xvfb did not start");
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

Xvfb::~Xvfb() {
    // SIGTERM lets the server remove its lock and socket; if it outlasts the 5 seconds, the
    // destructor of server_ kills it.
    if (server_.pid() > 0) {
        ::kill(server_.pid(), SIGTERM);
        server_.wait(5);
    }
}

Scratch::Scratch() : root_(make_temp_folder()), game_folder_(root_ + "/game"), home_(root_ + "/home") {
    std::filesystem::create_directory(game_folder_);
    std::filesystem::create_directory(home_);
}

Scratch::~Scratch() {
    if (keep_) {
        std::cerr << "scratch folder kept: " << root_ << "\n";
    } else {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

const char *const kSoundNames[6] = {"musica.wav", "musica2.wav", "musica3.wav",
                                    "change.wav", "ok.wav",      "fail.wav"};

std::string sound_source(const std::string &name) { return std::string(TWINFLIP_SOUND_DIR) + "/" + name; }

}  // namespace window
