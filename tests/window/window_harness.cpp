// window_harness.cpp -- Xvfb, the game process, xdotool and reading the
// game's picture back from its window.
#include "window_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
#include <sstream>
#include <thread>

#include "text_mask.h"

// Runs the game on a private virtual X server and lets a test drive it and judge it by the pixels
// it shows. A fixture makes a scratch folder, starts Xvfb, connects to it and sets up sound;
// launch then starts the game and waits for its title. From there, grabs turn the window into a
// Shot, the free functions read boards, meter, pointer and text out of it, and xdotool supplies
// the input. Child looks after each process started, and the fixture's teardown undoes the set-up
// in reverse. Most waiting is polling with a deadline.
extern char **environ;

namespace window {

std::ostream &operator<<(std::ostream &out, const Rgb &colour) {
    return out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

std::ostream &operator<<(std::ostream &out, const Point &point) {
    return out << "(" << point.x << ", " << point.y << ")";
}

// Writes a binary PPM: a text header with the size and the top value 255, then three bytes a
// pixel. Each channel has to lie in 0 to 255 to survive the cast, which is the range
// Channel::decode gives.
void Shot::save(const std::string &path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width_ << " " << height_ << "\n255\n";
    for (const Rgb &pixel : pixels_) {
        out.put(static_cast<char>(pixel.r)).put(static_cast<char>(pixel.g)).put(static_cast<char>(pixel.b));
    }
}

namespace {

constexpr int kCellPitch = 32;
constexpr int kBoardOrigin = 10;
// The target board is aligned to this edge, so its left side moves with its size: 4 cells start at
// 632 - 128 = 504, 6 cells at 632 - 192 = 440. The play board starts at kBoardOrigin whatever its
// size.
constexpr int kTargetRightEdge = 632;
constexpr Rgb kBlueOuter{0, 0, 255};
constexpr Rgb kRedOuter{255, 0, 0};

// The results 0, 1 and 2 also index the votes in cell_at. Any other colour, such as a pixel of the
// pointer, gives -1 and casts no vote.
int classify_middle(const Rgb &colour) {
    if (colour == kBlueMiddle) return 0;
    if (colour == kRedMiddle) return 1;
    if (colour == kWhite) return 2;
    return -1;
}

// A cell's value from points of its lightest ring, most of which the
// pointer glyph leaves uncovered.
int cell_at(const Shot &shot, int left, int top) {
    static const Point kProbes[] = {{16, 16}, {8, 8}, {24, 24}, {8, 24}, {24, 8}};
    int votes[3] = {};
    for (const Point &probe : kProbes) {
        const int value = classify_middle(shot.at(left + probe.x, top + probe.y));
        if (value >= 0) {
            votes[value]++;
        }
    }
    // max_element returns the first of equal maxima, so a tie goes to the lower value. With votes
    // {0, 3, 0} the result is 1; with no votes at all the cell counts as unreadable, -1.
    const int *best = std::max_element(votes, votes + 3);
    return *best == 0 ? -1 : static_cast<int>(best - votes);
}

int x_error_code;
// Xlib's default handler ends the process on an error. This one notes the code and returns, so a
// request on a window that has just gone shows up as a zero or null result at the call, and the
// test goes on.
int note_x_error(Display *, XErrorEvent *event) {
    x_error_code = event->error_code;
    return 0;
}

// The shift and width of a colour mask, to scale its field to 0..255.
struct Channel {
    unsigned long mask;
    int shift;
    unsigned long top;
    // Mask 0xff00 gives shift 8 and top 255. A zero mask has to skip the loop, which looks for the
    // lowest set bit and would find none.
    explicit Channel(unsigned long m) : mask(m), shift(0), top(0) {
        if (mask != 0) {
            while (((mask >> shift) & 1) == 0) shift++;
        }
        top = mask >> shift;
    }
    // Scales the field so that its largest value becomes 255. With a five-bit mask top is 31, so a
    // field of 31 gives 255 and one of 16 gives 16 * 255 / 31 = 131. An empty mask gives 0 instead
    // of dividing by zero.
    int decode(unsigned long pixel) const {
        return top == 0 ? 0 : static_cast<int>(((pixel & mask) >> shift) * 255 / top);
    }
};

// The pointers borrow the strings' own storage, so the vector passed in must outlive the result
// and stay unchanged. The closing null is how exec finds the end of the list.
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
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer
    // of its own.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder: " + std::string(std::strerror(errno)));
    }
    return name.data();
}

// Looks only at direct children of the root, where the window sits as long as no window manager
// wraps it in a frame. Returns 0 while there is no mapped 640 by 480 window with the right name,
// so launch can call it again and again.
Window find_game_window(Display *display) {
    Window root_return, parent;
    Window *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; i++) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable || attributes.width != 640 || attributes.height != 480) {
            continue;
        }
        XClassHint hint;
        // On success Xlib hands over two allocated strings, and both must be freed whether or not
        // the name matches.
        if (XGetClassHint(display, children[i], &hint) != 0) {
            if (hint.res_name != nullptr && std::strcmp(hint.res_name, "twinflip") == 0) {
                found = children[i];
            }
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// The suppressions file lives in the scratch folder, so that folder has to stay until the game has
// ended and its leak check has run.
std::string leak_check_options(const Scratch &scratch) {
    // The sound library's ALSA driver never frees a few bytes it allocates
    // while the sound is installed; the game's own allocations stay checked. Matching the library's start-up
    // frame needs whole stacks, not the quick ones that stop inside the driver.
    const std::string suppressions = scratch.path("leaks.supp");
    write_file(suppressions, "leak:install_sound\n");
    const char *given = std::getenv("LSAN_OPTIONS");
    // Options from the caller's environment go first; of two settings of the same option the later
    // one counts, so the ones added here win.
    std::string options = given != nullptr && *given != '\0' ? std::string(given) + ":" : "";
    return "LSAN_OPTIONS=" + options + "suppressions=" + suppressions +
           ":fast_unwind_on_malloc=0:print_suppressions=0";
}

}  // namespace

std::optional<Boards> read_boards(const Shot &shot) {
    Boards boards;
    // Larger sizes must be tried first. On a 6 by 6 board, starting at 440, the edge tested for
    // size 5, at 472, is also a cell's black frame followed by an outer ring, so counting upwards
    // would stop at too small a size. Row 26 is the middle of the first row of cells: 10 + 16.
    for (int size = 8; size >= 4 && boards.size == 0; size--) {
        const int left = kTargetRightEdge - kCellPitch * size;
        const Rgb outer = shot.at(left + 1, 26);
        if (shot.at(left, 26) == kBlack && (outer == kBlueOuter || outer == kRedOuter)) {
            boards.size = size;
        }
    }
    if (boards.size == 0) {
        return std::nullopt;
    }
    // Both boards are read with the size found on the target board. A cell that cannot be read is
    // stored as -1 and does not make the whole reading fail.
    for (int c = 0; c < boards.size; c++) {
        for (int r = 0; r < boards.size; r++) {
            boards.play[c][r] = play_cell(shot, c, r);
            boards.target[c][r] = target_cell(shot, boards.size, c, r);
        }
    }
    return boards;
}

int play_cell(const Shot &shot, int column, int row) {
    return cell_at(shot, kBoardOrigin + kCellPitch * column, kBoardOrigin + kCellPitch * row);
}

// Columns count from the left although the board is aligned right: for size 4, column 0 starts at
// 632 - 128 = 504 and column 3 at 632 - 32 = 600.
int target_cell(const Shot &shot, int size, int column, int row) {
    return cell_at(shot, kTargetRightEdge - kCellPitch * (size - column), kBoardOrigin + kCellPitch * row);
}

// Searches for a cross: black centre, white arms at distances 2 and 3, black around them.
// Coordinates are the window's, not the shot's, so a partial grab gives the same answer. The
// margin of 5 keeps the farthest probe inside the shot.
std::optional<Point> find_pointer(const Shot &shot) {
    // The game holds its pointer on the play board, at most 8 cells of 32 from x and y = 10.
    const int right = std::min(shot.left() + shot.width() - 5, 280);
    const int bottom = std::min(shot.top() + shot.height() - 5, 280);
    for (int y = shot.top() + 5; y < bottom; y++) {
        for (int x = shot.left() + 5; x < right; x++) {
            // Two cheap probes turn away most pixels before the full pattern is compared.
            if (shot.at(x, y) != kBlack || shot.at(x + 2, y) != kWhite) {
                continue;
            }
            bool glyph = true;
            for (int d : {2, 3}) {
                glyph = glyph && shot.at(x - d, y) == kWhite && shot.at(x + d, y) == kWhite &&
                        shot.at(x, y - d) == kWhite && shot.at(x, y + d) == kWhite;
            }
            for (int d : {-5, -4, -1, 1, 4, 5}) {
                glyph = glyph && shot.at(x + d, y) == kBlack && shot.at(x, y + d) == kBlack;
            }
            // Two diagonal points must be black as well, which tells the thin arms from a solid
            // white area.
            glyph = glyph && shot.at(x + 2, y + 2) == kBlack && shot.at(x - 2, y - 2) == kBlack;
            if (glyph) {
                return Point{x, y};
            }
        }
    }
    return std::nullopt;
}

// Scores each cell by twelve probes, three on each side, where a probe counts only if yellow,
// white and green lie in the right order. A neighbour shares the yellow line but has white and
// green the other way round, so it gains nothing from it.
std::optional<Point> highlighted_cell(const Shot &shot, int size) {
    std::optional<Point> best;
    int best_score = 0;
    for (int c = 0; c < size; c++) {
        for (int r = 0; r < size; r++) {
            const int left = kBoardOrigin + kCellPitch * c;
            const int top = kBoardOrigin + kCellPitch * r;
            int score = 0;
            for (int t : {8, 16, 24}) {
                // Each side: yellow on it, white one pixel in, green one pixel out.
                score += shot.at(left + t, top) == kYellow && shot.at(left + t, top + 1) == kWhite &&
                         shot.at(left + t, top - 1) == kGreen;
                score += shot.at(left + t, top + 32) == kYellow && shot.at(left + t, top + 31) == kWhite &&
                         shot.at(left + t, top + 33) == kGreen;
                score += shot.at(left, top + t) == kYellow && shot.at(left + 1, top + t) == kWhite &&
                         shot.at(left - 1, top + t) == kGreen;
                score += shot.at(left + 32, top + t) == kYellow && shot.at(left + 31, top + t) == kWhite &&
                         shot.at(left + 33, top + t) == kGreen;
            }
            if (score > best_score) {
                best_score = score;
                best = Point{c, r};
            }
        }
    }
    // The glyph may hide a few of the twelve probes, never most of them.
    return best_score >= 9 ? best : std::nullopt;
}

// Compares the picture with the text's mask, eight rows high, whose top left corner is at x, y.
// Without a background only the lit pixels are checked; with one, each unlit pixel within the mask
// must have that colour too.
bool shows_text(const Shot &shot, int x, int y, const std::string &text, std::optional<Rgb> background) {
    const std::vector<std::string> mask = text_mask(text);
    for (int dy = 0; dy < 8; dy++) {
        for (int dx = 0; dx < static_cast<int>(mask[0].size()); dx++) {
            const Rgb seen = shot.at(x + dx, y + dy);
            if (mask[static_cast<size_t>(dy)][static_cast<size_t>(dx)] == '#') {
                if (seen != kWhite) return false;
            } else if (background && seen != *background) {
                return false;
            }
        }
    }
    return true;
}

bool shows_centred_text(const Shot &shot, int y, const std::string &text, std::optional<Rgb> background) {
    // Characters are 8 pixels wide, so half the text is 4 per character. The 20 characters of
    // "MOUSE CLICK TO BEGIN" start at 320 - 80 = 240.
    return shows_text(shot, 320 - 4 * static_cast<int>(text.size()), y, text, background);
}

bool shows_score(const Shot &shot, int score) {
    const std::string text = "Score: " + std::to_string(score);
    const std::vector<std::string> mask = text_mask(text);
    const int width = static_cast<int>(mask[0].size());
    for (int dy = 0; dy < 8; dy++) {
        const std::string &row = mask[static_cast<size_t>(dy)];
        // The box covers the first print; the second, one pixel right, may reach one pixel past it.
        for (int dx = 0; dx <= width; dx++) {
            // The text is drawn twice, one pixel apart, so a pixel is lit if the mask is set here
            // or one column to the left. In the extra column, dx == width, only the second print
            // can light it, and an unlit pixel there is black, outside the navy box.
            const bool lit = (dx < width && row[static_cast<size_t>(dx)] == '#') ||
                             (dx > 0 && row[static_cast<size_t>(dx - 1)] == '#');
            const Rgb expected = lit ? kWhite : dx < width ? kNavy : kBlack;
            if (shot.at(10 + dx, 460 + dy) != expected) {
                return false;
            }
        }
    }
    return true;
}

// Takes the colour at the bar's top as the bar's colour, and accepts only full green, no blue and
// a red that is a multiple of ten up to 200. Anything else means that no meter is showing.
std::optional<Meter> read_meter(const Shot &shot) {
    const Rgb top = shot.at(306, 10);
    if (top.g != 255 || top.b != 0 || top.r % 10 != 0 || top.r > 200) {
        return std::nullopt;
    }
    Meter meter{top, 10};
    for (int y = 10; y < 480; y++) {
        // The last matching row wins, so a gap does not end the bar: on the title the text box
        // covers rows 240 to 247, yet bottom still comes out as 470.
        if (shot.at(306, y) == top) {
            meter.bottom = y;
        }
    }
    return meter;
}

// The block is 3 by 3 and cut off at the board's edges: 9 cells around an inner centre, 6 at an
// edge, 4 in a corner.
bool in_block(int size, int centre_column, int centre_row, int column, int row) {
    return column >= 0 && row >= 0 && column < size && row < size && std::abs(column - centre_column) <= 1 &&
           std::abs(row - centre_row) <= 1;
}

// A move solves the board when the cells that differ are exactly those of its block, no more and
// no fewer. Two equal boards give no move, since a block contains at least its own centre.
std::optional<Point> solving_move(const Boards &boards) {
    for (int cc = 0; cc < boards.size; cc++) {
        for (int cr = 0; cr < boards.size; cr++) {
            bool solves = true;
            for (int c = 0; c < boards.size && solves; c++) {
                for (int r = 0; r < boards.size && solves; r++) {
                    const bool differs = boards.play[c][r] != boards.target[c][r];
                    solves = differs == in_block(boards.size, cc, cr, c, r);
                }
            }
            if (solves) {
                return Point{cc, cr};
            }
        }
    }
    return std::nullopt;
}

// The condition is tested before the deadline, so it runs at least once even with a timeout of
// zero. A slow condition can overrun the deadline, as it is never interrupted.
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

void Child::start(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
                  const std::string &folder, const std::string &out_path, const std::string &err_path) {
    // One Child holds one process at a time, so an earlier one is ended and reaped first. The
    // status is cleared after that, because kill() sets it.
    kill();
    status_.reset();
    // Both lists are built before the fork, so the new process need not allocate memory between
    // fork and exec.
    std::vector<char *> args = c_strings(argv);
    std::vector<char *> env = c_strings(environment);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // Dies with the test, even when a timeout kills the test outright:
        // no X server or game is left behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the death signal would never come. The
        // changed parent id gives that away, and the child leaves by itself.
        if (getppid() != parent) {
            _exit(125);
        }
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        // The files are opened after the change of folder, so a relative output path would be
        // taken from that folder.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) {
            _exit(126);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The program is looked up on the PATH, which lets Xvfb and xdotool be given by bare name.
        // The call returns only on failure, and then 127 tells the waiting test that the program
        // could not be run.
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
}

// Asking also reaps: once the process has ended, its status is stored and pid_ becomes -1, so no
// later signal can reach a stranger that has been given the same id.
bool Child::running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        // A normal exit gives 0 to 255, a death by signal a negative number: SIGKILL, 9, becomes
        // -10 and SIGSEGV, 11, becomes -12. The two can thus not be confused.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1 - WTERMSIG(status);
        pid_ = -1;
        return false;
    }
    return done == 0;
}

// An empty result after the timeout leaves the process running; ending it is up to the caller.
// Once it has ended, further calls return the stored status at once.
std::optional<int> Child::wait(double timeout_seconds) {
    wait_until([this] { return !running(); }, timeout_seconds, 5);
    if (running()) {
        return std::nullopt;
    }
    return status_;
}

void Child::kill() {
    // The guard matters: kill with pid -1 would signal every process the user may signal. The
    // waitpid that follows keeps the dead child from lingering as a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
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
            // The comparison includes the equals sign, so an override of HOMEPAGE does not remove
            // an inherited HOME. Without the removal a variable could stand in the list twice, and
            // which one counts would depend on the reader.
            return o.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced) {
            result.push_back(variable);
        }
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

// A file that cannot be opened reads as an empty string, so output asked for before the game has
// made its file is simply empty.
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

Xvfb::Xvfb(const std::string &log_path) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Xvfb picks a free display number itself and writes it to this pipe.
    fcntl(pipe_ends[0], F_SETFD, FD_CLOEXEC);
    // The pipe's write end is passed by number and must stay open across exec, so only the read
    // end is marked close-on-exec. With -noreset the server keeps its state when its last client
    // leaves.
    server_.start({"Xvfb", "-displayfd", std::to_string(pipe_ends[1]), "-screen", "0", "800x600x24",
                   "-nolisten", "tcp", "-noreset"},
                  environment_with({}), "", "/dev/null", log_path);
    // The parent must close its own copy of the write end. Only then does read return 0 when Xvfb
    // dies early, which ends the loop at once instead of after 30 seconds.
    close(pipe_ends[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // The number may arrive in pieces, so it is complete only with its newline. Polling in steps
    // of 100 ms lets the deadline be noticed while nothing arrives.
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
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

// SIGTERM rather than SIGKILL lets the server remove its socket and lock file from /tmp, and the
// wait gives it time to do so.
Xvfb::~Xvfb() {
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
        std::error_code ignored;
        // The error code form does not throw on a file that cannot be removed, which a destructor
        // must not do.
        std::filesystem::remove_all(root_, ignored);
    }
}

const char *const kSoundNames[6] = {"musica.wav", "musica2.wav", "musica3.wav",
                                    "change.wav", "ok.wav",      "fail.wav"};

std::string sound_source(const std::string &name) { return std::string(TWINFLIP_SOUND_DIR) + "/" + name; }

// The order counts: the server's log goes into the scratch folder, the connection needs the
// server's display name, and the sound set-up is written to the scratch home. A failed connection
// leaves the function early with display_ null, which TearDown allows for.
void GameWindow::SetUp() {
    scratch_ = std::make_unique<Scratch>();
    xvfb_ = std::make_unique<Xvfb>(scratch_->path("xvfb.log"));
    XSetErrorHandler(note_x_error);
    display_ = XOpenDisplay(xvfb_->display().c_str());
    ASSERT_NE(display_, nullptr) << "cannot connect to " << xvfb_->display();
    route_sound();
}

// After a failure the last picture is taken first, while the game and the connection still live.
// Then the game goes, the connection closes while its server still answers, and the scratch folder
// goes last because the others write into it.
void GameWindow::TearDown() {
    if (HasFailure() && scratch_) {
        scratch_->keep();
        if (game_.running()) {
            if (std::optional<Shot> shot = grab()) {
                shot->save(scratch_->path("last.ppm"));
            }
        }
        std::cerr << "game's stdout: " << quoted(game_stdout())
                  << "\ngame's stderr: " << quoted(game_stderr()) << "\n";
    }
    game_.kill();
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    xvfb_.reset();
    scratch_.reset();
}

void GameWindow::use_standard_sounds() {
    for (const char *name : kSoundNames) {
        std::filesystem::copy_file(sound_source(name), scratch_->game_folder() + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// An empty name throws the sound away; otherwise ALSA writes raw samples to that file. SetUp calls
// this with the default, so a test that wants to listen calls it again before launch, as the game
// reads the file when it opens its sound.
void GameWindow::route_sound(const std::string &capture_file) {
    // Never a real sound card: everything the game plays is thrown away, or
    // written to a file where a test listens to it.
    std::string config;
    if (capture_file.empty()) {
        config = "pcm.!default {\n    type null\n}\n";
    } else {
        config = "pcm.!default {\n    type file\n    slave.pcm \"null\"\n    file \"" + capture_file +
                 "\"\n    format \"raw\"\n}\n";
    }
    write_file(scratch_->home() + "/.asoundrc", config);
}

// Returns once the title can be read in the window, so a test can look or click straight away. The
// sounds a test wants must already be in the game folder, which is also the game's working folder.
void GameWindow::launch(const std::vector<std::string> &arguments) {
    // HOME and XDG_CONFIG_HOME hold the only sound set-up the game reads.
    std::vector<std::string> overrides = {"DISPLAY=" + xvfb_->display(), "HOME=" + scratch_->home(),
                                          "XDG_CONFIG_HOME=" + scratch_->home() + "/.config",
                                          leak_check_options(*scratch_)};
    std::vector<std::string> argv = {TWINFLIP_GAME};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    game_.start(argv, environment_with(overrides), scratch_->game_folder(),
                scratch_->path("stdout.txt"), scratch_->path("stderr.txt"));
    const bool shown = wait_until(
        [this] {
            // A game that has ended also stops the waiting, to save the rest of the 60 seconds.
            // That is why the check that it still runs comes before the check of shown, which is
            // true in this case too.
            if (!game_.running()) {
                return true;
            }
            window_ = find_game_window(display_);
            if (window_ == 0) {
                return false;
            }
            std::optional<Shot> shot = grab();
            return shot && shows_centred_text(*shot, 240, "MOUSE CLICK TO BEGIN", kBlack);
        },
        60, 20);
    ASSERT_TRUE(game_.running()) << "the game ended at start-up: " << game_stderr();
    ASSERT_TRUE(shown) << "the title never showed";
}

// The shot keeps window coordinates, so readers use the same numbers on a part as on the whole.
// The result is empty when there is no window yet or the server refuses, as it does for an area
// reaching outside the window.
std::optional<Shot> GameWindow::grab(int left, int top, int width, int height) {
    if (window_ == 0) {
        return std::nullopt;
    }
    x_error_code = 0;
    XImage *image = XGetImage(display_, window_, left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    Shot shot(left, top, width, height);
    // Quick enough to catch every frame, even the 150 ms flash of a move.
    const bool packed = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < height; y++) {
        const auto *row = reinterpret_cast<const unsigned char *>(image->data) +
                          static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
        for (int x = 0; x < width; x++) {
            unsigned long pixel;
            // The usual layout, four bytes a pixel with the lowest first, is put together
            // directly, which spares a library call for each of 307,200 pixels in a full window.
            // Other layouts take the slower general path.
            if (packed) {
                const unsigned char *bytes = row + 4 * x;
                pixel =
                    bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<unsigned long>(bytes[3]) << 24;
            } else {
                pixel = XGetPixel(image, x, y);
            }
            shot.set(left + x, top + y) = {red.decode(pixel), green.decode(pixel), blue.decode(pixel)};
        }
    }
    XDestroyImage(image);
    return shot;
}

// A grab can fall in the middle of the game's drawing, so a picture counts only when two in a row
// are equal, and only then is the condition asked. A failed grab clears the previous one, and two
// fresh equal ones are needed again.
std::optional<Shot> GameWindow::grab_until(const std::function<bool(const Shot &)> &condition,
                                           double timeout_seconds, int left, int top, int width, int height) {
    std::optional<Shot> previous, found;
    wait_until(
        [&] {
            std::optional<Shot> shot = grab(left, top, width, height);
            const bool steady = shot && previous && *shot == *previous;
            previous = std::move(shot);
            if (steady && condition(*previous)) {
                found = previous;
                return true;
            }
            return false;
        },
        timeout_seconds, 1);
    return found;
}

std::optional<Shot> GameWindow::steady_grab() {
    return grab_until([](const Shot &) { return true; }, 30);
}

void GameWindow::xdotool(const std::vector<std::string> &arguments) {
    std::unique_ptr<Child> tool = xdotool_async(arguments);
    const std::optional<int> status = tool->wait(30);
    ASSERT_TRUE(status.has_value()) << "xdotool hung";
    ASSERT_EQ(*status, 0) << "xdotool failed";
}

std::unique_ptr<Child> GameWindow::xdotool_async(const std::vector<std::string> &arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto tool = std::make_unique<Child>();
    tool->start(argv, environment_with({"DISPLAY=" + xvfb_->display()}), "", "/dev/null",
                scratch_->path("xdotool.err"));
    return tool;
}

// Counts frames by the meter's colour, which changes as the title runs. Changes between two looks
// are missed, so at least this many have passed. The narrow strip from x 300 to 312 is quick to
// fetch and holds column 306, which read_meter needs.
void GameWindow::wait_title_frames(int frames) {
    std::optional<Rgb> last;
    int changes = 0;
    const bool seen = wait_until(
        [&] {
            std::optional<Shot> shot = grab(300, 0, 13, 480);
            std::optional<Meter> meter = shot ? read_meter(*shot) : std::nullopt;
            if (meter && last && meter->colour != *last) {
                changes++;
            }
            if (meter) {
                last = meter->colour;
            }
            return changes >= frames;
        },
        60, 5);
    ASSERT_TRUE(seen) << "the title showed only " << changes << " frames";
}

// Press and release are each held for a while, so that a game looking at the button once a frame
// sees both. At 20 frames a second, 0.2 s is about four frames and 0.15 s about three.
void GameWindow::click() { xdotool({"mousedown", "1", "sleep", "0.2", "mouseup", "1", "sleep", "0.15"}); }

Boards GameWindow::start_first_level() {
    Boards boards;
    wait_title_frames(6);
    click();
    // The first level is catalogue pattern 0: a 6 by 6 board all red.
    std::optional<Shot> shot = grab_until(
        [](const Shot &s) {
            std::optional<Boards> seen = read_boards(s);
            // The title shows a blue 4 by 4 board, so size and colour together prove that the
            // level has replaced it. If it never comes, the returned boards are left as they were
            // first made.
            return seen && seen->size == 6 && seen->target[0][0] == 1;
        },
        30);
    EXPECT_TRUE(shot.has_value()) << "the first level never showed";
    if (shot) {
        boards = *read_boards(*shot);
    }
    return boards;
}

// Steers by sight: find the game's pointer in a shot, move a little, look again. The goal is the
// cell's middle, 10 + 16 = 26 plus 32 per cell, so column 2 aims at x 90. It must come within 6
// pixels and the game must highlight that cell.
void GameWindow::point_at_cell(int column, int row) {
    const Point target{26 + 32 * column, 26 + 32 * row};
    std::optional<Point> last;
    bool there = false;
    const auto deadline = Clock::now() + std::chrono::seconds(40);
    while (!there && Clock::now() < deadline) {
        std::optional<Shot> shot = grab();
        std::optional<Point> at = shot ? find_pointer(*shot) : std::nullopt;
        std::optional<Boards> boards = shot ? read_boards(*shot) : std::nullopt;
        if (!at || !boards) {
            sleep_ms(20);
            continue;
        }
        const std::optional<Point> cell = highlighted_cell(*shot, boards->size);
        if (std::abs(at->x - target.x) <= 6 && std::abs(at->y - target.y) <= 6 && cell &&
            *cell == Point{column, row}) {
            there = true;
            break;
        }
        // Steps are at most 20 pixels each way, so a far goal takes several rounds: 64 pixels go
        // as 20, 20, 20 and 4 if the game follows them exactly.
        int dx = std::clamp(target.x - at->x, -20, 20);
        int dy = std::clamp(target.y - at->y, -20, 20);
        // The library takes a motion that lands on the window's middle for
        // its own warp back there, and drops it.
        Window root, child;
        int root_x, root_y, x, y;
        unsigned int buttons;
        if (XQueryPointer(display_, window_, &root, &child, &root_x, &root_y, &x, &y, &buttons) &&
            x + dx == 320 && y + dy == 240) {
            // One pixel is enough to miss the middle: dx 5 becomes 4, -3 becomes -2 and 0 becomes
            // 1. The next round makes up for the difference.
            dx += dx > 0 ? -1 : 1;
        }
        // The double dash keeps a negative distance from being read as an option.
        xdotool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
        // Give the game a frame or two to draw the moved pointer.
        wait_until(
            [&] {
                std::optional<Shot> after = grab(0, 0, 300, 300);
                std::optional<Point> now = after ? find_pointer(*after) : std::nullopt;
                return now && !(*now == *at);
            },
            0.3, 10);
        last = at;
    }
    ASSERT_TRUE(there) << "the game's pointer did not reach cell (" << column << ", " << row
                       << "); last seen at " << (last ? *last : Point{-1, -1});
}

// All steps go to a single xdotool run, with 40 ms between them, and nothing checks where the
// pointer ends up. This suits pushing against the edge of the area that holds it.
void GameWindow::push_pointer(int dx, int dy, int steps) {
    std::vector<std::string> chain;
    for (int i = 0; i < steps; i++) {
        chain.insert(chain.end(),
                     {"mousemove_relative", "--", std::to_string(dx), std::to_string(dy), "sleep", "0.04"});
    }
    xdotool(chain);
}

void GameWindow::press_escape() {
    // With no window manager to hand out the keyboard focus, the window is given it explicitly
    // before the key goes down.
    xdotool({"windowfocus", std::to_string(window_), "keydown", "Escape", "sleep", "0.2", "keyup", "Escape"});
}

// Sends the message a window manager would send for a click on the close button: type
// WM_PROTOCOLS, with the wanted protocol in the first data field. Xlib buffers requests, so
// without the flush it could wait unsent.
void GameWindow::send_close_request() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XFlush(display_);
}

// Each query fills only its own fields, so one that fails leaves those at their defaults and the
// test's comparison shows which fact is missing.
GameWindow::WindowFacts GameWindow::window_facts() {
    WindowFacts facts;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) != 0) {
        facts.width = attributes.width;
        facts.height = attributes.height;
    }
    XClassHint hint;
    if (XGetClassHint(display_, window_, &hint) != 0) {
        facts.name = hint.res_name != nullptr ? hint.res_name : "";
        facts.class_name = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (XWMHints *hints = XGetWMHints(display_, window_)) {
        facts.has_icon = (hints->flags & IconPixmapHint) != 0;
        Window root;
        int x, y;
        unsigned int width, height, border, depth;
        // A pixmap is a drawable like a window, so its size can be asked for the same way; the
        // flag must be checked first, as icon_pixmap means nothing without it.
        if (facts.has_icon && XGetGeometry(display_, hints->icon_pixmap, &root, &x, &y, &width, &height,
                                           &border, &depth) != 0) {
            facts.icon_width = static_cast<int>(width);
            facts.icon_height = static_cast<int>(height);
        }
        XFree(hints);
    }
    Atom *protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display_, window_, &protocols, &count) != 0) {
        const Atom delete_window = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        facts.takes_close_requests =
            std::find(protocols, protocols + count, delete_window) != protocols + count;
        XFree(protocols);
    }
    return facts;
}

// The output is read afresh from the file on each call, so it can be followed while the game runs
// and still be had after it has ended.
std::string GameWindow::game_stdout() const { return read_file(scratch_->path("stdout.txt")); }
std::string GameWindow::game_stderr() const { return read_file(scratch_->path("stderr.txt")); }

std::optional<int> GameWindow::wait_for_exit(double timeout_seconds) { return game_.wait(timeout_seconds); }

}  // namespace window
