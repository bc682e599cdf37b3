// SPDX-License-Identifier: MIT
// game_window.cpp -- the fixture: Xvfb, the game, xdotool, grabbing the
// window, steering the pointer and waiting for the screens a player acts on.
#include "game_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace window {

namespace {

// Three frames of 50 ms: a frame that still shows the same this much later,
// and two frames after it, has had the next click test since.
constexpr double kSettleSeconds = 0.15;

int x_error_code;
int note_x_error(Display *, XErrorEvent *event) {
    x_error_code = event->error_code;
    return 0;
}

// The game's window, and its scale: a viewable window of class "twinflip"
// the size of the picture or a whole multiple of it.
Window find_game_window(Display *display, int &scale) {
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
            attributes.map_state != IsViewable || attributes.width % 640 != 0 ||
            attributes.width / 640 * 480 != attributes.height) {
            continue;
        }
        XClassHint hint;
        if (XGetClassHint(display, children[i], &hint) != 0) {
            if (hint.res_name != nullptr && std::strcmp(hint.res_name, "twinflip") == 0) {
                found = children[i];
                scale = attributes.width / 640;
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

std::string leak_check_options(const Scratch &scratch) {
    // The sound library's ALSA driver never frees a few bytes it allocates
    // while the sound is installed; the game's own allocations stay checked. Matching the library's start-up
    // frame needs whole stacks, not the quick ones that stop inside the driver.
    const std::string suppressions = scratch.path("leaks.supp");
    write_file(suppressions, "leak:install_sound\n");
    const char *given = std::getenv("LSAN_OPTIONS");
    std::string options = given != nullptr && *given != '\0' ? std::string(given) + ":" : "";
    return "LSAN_OPTIONS=" + options + "suppressions=" + suppressions +
           ":fast_unwind_on_malloc=0:print_suppressions=0";
}

}  // namespace

std::string scale_name(const testing::TestParamInfo<int> &info) {
    return "Scale" + std::to_string(info.param);
}

// The window's pixels written by the X server straight into memory the
// harness shares with it. A plain grab sends them over the connection
// instead, a megabyte or more each time, and the waits grab many times a
// second: most of the processor a window test took went on that.
struct SharedImage {
    XShmSegmentInfo segment{};
    XImage *image = nullptr;
    int scale = 0;
};

namespace {

void forget_shared_image(Display *display, SharedImage *&shared) {
    if (shared == nullptr) {
        return;
    }
    if (shared->segment.shmaddr != nullptr) {
        XShmDetach(display, &shared->segment);
        XSync(display, False);
        shmdt(shared->segment.shmaddr);
    }
    if (shared->image != nullptr) {
        // The pixels are the shared segment's, not the image's to free.
        shared->image->data = nullptr;
        XDestroyImage(shared->image);
    }
    delete shared;
    shared = nullptr;
}

// An image of the whole window at this scale in shared memory, or nothing
// when the X server does not offer it (the grabs then go over the connection).
SharedImage *share_an_image(Display *display, int scale) {
    if (!XShmQueryExtension(display)) {
        return nullptr;
    }
    auto *shared = new SharedImage;
    shared->scale = scale;
    const int screen = DefaultScreen(display);
    shared->image = XShmCreateImage(display, DefaultVisual(display, screen),
                                    static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                                    &shared->segment, 640u * static_cast<unsigned>(scale),
                                    480u * static_cast<unsigned>(scale));
    if (shared->image == nullptr) {
        delete shared;
        return nullptr;
    }
    shared->segment.shmid = shmget(
        IPC_PRIVATE,
        static_cast<size_t>(shared->image->bytes_per_line) * static_cast<size_t>(shared->image->height),
        IPC_CREAT | 0600);
    void *memory =
        shared->segment.shmid < 0 ? reinterpret_cast<void *>(-1) : shmat(shared->segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void *>(-1)) {
        if (shared->segment.shmid >= 0) {
            shmctl(shared->segment.shmid, IPC_RMID, nullptr);
        }
        forget_shared_image(display, shared);
        return nullptr;
    }
    shared->segment.shmaddr = shared->image->data = static_cast<char *>(memory);
    shared->segment.readOnly = False;
    x_error_code = 0;
    const bool attached = XShmAttach(display, &shared->segment) != 0;
    XSync(display, False);
    // Marked to go as soon as both sides let go of it, so no test leaves it behind.
    shmctl(shared->segment.shmid, IPC_RMID, nullptr);
    if (!attached || x_error_code != 0) {
        // Never attached: nothing for the server to let go of.
        shmdt(shared->segment.shmaddr);
        shared->segment.shmaddr = nullptr;
        forget_shared_image(display, shared);
        return nullptr;
    }
    return shared;
}

}  // namespace

void GameWindow::SetUp() {
    scratch_ = std::make_unique<Scratch>();
    program_ = TWINFLIP_LAUNCHER;
    program_folder_ = scratch_->game_folder();
    xvfb_ = std::make_unique<Xvfb>(scratch_->path("xvfb.log"), desktop_width_, desktop_height_);
    XSetErrorHandler(note_x_error);
    display_ = XOpenDisplay(xvfb_->display().c_str());
    if (display_ == nullptr) {
        stop_test("cannot connect to " + xvfb_->display());
    }
    route_sound();
}

void GameWindow::TearDown() {
    if (HasFailure() && scratch_) {
        scratch_->keep();
        if (game_.running()) {
            if (std::optional<Shot> shot = grab()) {
                shot->save(scratch_->path("last.png"));
            }
        }
        if (last_seen_) {
            last_seen_->save(scratch_->path("last_steady.png"));
        }
        log_.close();
        // The progress log's end, for when the scratch folder cannot be looked at.
        const std::string progress = read_file(scratch_->path("progress.log"));
        if (!progress.empty()) {
            const size_t tail = progress.size() > 3000 ? progress.find('\n', progress.size() - 3000) + 1 : 0;
            std::cerr << "progress log " << scratch_->path("progress.log") << ", its end:\n"
                      << progress.substr(tail) << "\n";
        }
        std::cerr << "game's stdout: " << quoted(game_stdout())
                  << "\ngame's stderr: " << quoted(game_stderr()) << "\n";
    }
    log_.close();
    game_.kill();
    if (whole_image_ != nullptr) {
        XDestroyImage(whole_image_);
        whole_image_ = nullptr;
    }
    forget_shared_image(display_, shared_image_);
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

void GameWindow::launch(const std::vector<std::string> &arguments, const std::string &stdout_mode,
                        bool wait_for_title) {
    // HOME and XDG_CONFIG_HOME hold the only sound set-up the game reads.
    std::vector<std::string> overrides = {"DISPLAY=" + xvfb_->display(), "HOME=" + scratch_->home(),
                                          "XDG_CONFIG_HOME=" + scratch_->home() + "/.config",
                                          "TWINFLIP_STDOUT=" + stdout_mode, leak_check_options(*scratch_)};
    std::vector<std::string> argv = {program_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    game_.start(argv, environment_with(overrides), program_folder_, scratch_->path("stdout.txt"),
                scratch_->path("stderr.txt"));
    const bool shown = wait_until(
        [this, wait_for_title] {
            if (!game_.running()) {
                return true;
            }
            window_ = find_game_window(display_, scale_);
            if (window_ == 0) {
                return false;
            }
            if (!wait_for_title) {
                return true;
            }
            std::optional<Shot> shot = grab();
            return shot && shows_centred_text(*shot, 240, "MOUSE CLICK TO BEGIN", kBlack);
        },
        60, 20);
    if (!game_.running()) {
        stop_test("the game ended at start-up: " + game_stderr());
    }
    if (!shown) {
        stop_test("the title never showed");
    }
    // A player's pointer is over the window they play in; the X server
    // starts it in the middle of its screen, which may lie outside.
    if (window_ != 0 && pointer_to_the_middle_) {
        move_pointer_to({320, 240});
    }
}

std::optional<Shot> GameWindow::grab(int left, int top, int width, int height) {
    Shot shot(left, top, width, height);
    if (!grab_into(shot)) {
        return std::nullopt;
    }
    return shot;
}

std::optional<Shot> GameWindow::grab_window() {
    if (window_ == 0) {
        return std::nullopt;
    }
    Shot shot(0, 0, 640 * scale_, 480 * scale_);
    XImage *image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(shot.width()),
                              static_cast<unsigned>(shot.height()), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    for (int y = 0; y < shot.height(); y++) {
        for (int x = 0; x < shot.width(); x++) {
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.set(x, y) = {static_cast<int>(pixel >> 16 & 255), static_cast<int>(pixel >> 8 & 255),
                              static_cast<int>(pixel & 255)};
        }
    }
    XDestroyImage(image);
    return shot;
}

bool GameWindow::grab_into(Shot &shot) {
    if (window_ == 0) {
        return false;
    }
    x_error_code = 0;
    const int left = shot.left(), top = shot.top(), width = shot.width(), height = shot.height();
    // The whole window is grabbed again and again into the one image, and
    // read into shots that are used again: a slow (sanitized) test spends
    // most of its time otherwise on fresh memory for every grab.
    const bool whole = left == 0 && top == 0 && width == 640 && height == 480;
    const unsigned int s = static_cast<unsigned int>(scale_);
    XImage *image;
    if (whole && shared_image_ != nullptr && shared_image_->scale != scale_) {
        forget_shared_image(display_, shared_image_);
    }
    if (whole && shared_image_ == nullptr && !shared_image_refused_) {
        shared_image_ = share_an_image(display_, scale_);
        shared_image_refused_ = shared_image_ == nullptr;
    }
    if (whole && shared_image_ != nullptr) {
        image = XShmGetImage(display_, window_, shared_image_->image, 0, 0, AllPlanes) != 0
                    ? shared_image_->image
                    : nullptr;
    } else if (whole && whole_image_ != nullptr) {
        image =
            XGetSubImage(display_, window_, 0, 0, 640 * s, 480 * s, AllPlanes, ZPixmap, whole_image_, 0, 0);
    } else {
        image = XGetImage(display_, window_, left * scale_, top * scale_, static_cast<unsigned>(width) * s,
                          static_cast<unsigned>(height) * s, AllPlanes, ZPixmap);
        if (whole) {
            whole_image_ = image;
        }
    }
    if (image == nullptr) {
        return false;
    }
    // The harness's own Xvfb has a 24-bit screen: each pixel four bytes,
    // blue, green, red and one unused, read straight from the image, which is
    // quick enough to catch every frame, even the 150 ms flash of a move.
    const bool packed = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xFF0000 && image->green_mask == 0x00FF00 &&
                        image->blue_mask == 0x0000FF;
    if (packed) {
        for (int y = 0; y < height; y++) {
            const auto *row = reinterpret_cast<const unsigned char *>(image->data) +
                              static_cast<size_t>(y) * s * static_cast<size_t>(image->bytes_per_line);
            for (int x = 0; x < width; x++) {
                const unsigned char *bytes = row + 4 * x * scale_;
                shot.set(left + x, top + y) = {bytes[2], bytes[1], bytes[0]};
            }
        }
    }
    if (!whole) {
        XDestroyImage(image);
    }
    if (!packed) {
        stop_test("the window's pixels are not the 24-bit colour of the harness's Xvfb");
    }
    return true;
}

std::optional<Shot> GameWindow::grab_until(const std::function<bool(const Shot &)> &condition,
                                           double timeout_seconds, int poll_ms) {
    // Two whole-window shots, grabbed into in turn.
    Shot *newest = nullptr;
    bool found = false;
    wait_until(
        [&] {
            Shot *next = newest == &grabs_[0] ? &grabs_[1] : &grabs_[0];
            if (!grab_into(*next)) {
                newest = nullptr;
                return false;
            }
            const bool steady = newest != nullptr && *next == *newest;
            newest = next;
            if (!steady) {
                return false;
            }
            found = condition(*newest);
            return found;
        },
        timeout_seconds, poll_ms);
    if (newest != nullptr) {
        last_seen_ = *newest;
    }
    return found ? last_seen_ : std::nullopt;
}

std::optional<Shot> GameWindow::steady_grab() {
    return grab_until([](const Shot &) { return true; }, 30);
}

void GameWindow::xdotool(const std::vector<std::string> &arguments) {
    std::unique_ptr<Child> tool = xdotool_async(arguments);
    const std::optional<int> status = tool->wait(30);
    if (status != std::optional<int>(0)) {
        std::string command = "xdotool";
        for (const std::string &argument : arguments) {
            command += " " + argument;
        }
        stop_test(command + (status ? " failed" : " hung"));
    }
}

std::unique_ptr<Child> GameWindow::xdotool_async(const std::vector<std::string> &arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto tool = std::make_unique<Child>();
    tool->start(argv, environment_with({"DISPLAY=" + xvfb_->display()}), "", "/dev/null",
                scratch_->path("xdotool.err"));
    return tool;
}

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
    if (!seen) {
        stop_test("the title showed only " + std::to_string(changes) + " frames");
    }
}

void GameWindow::click(double hold_seconds, double after_release_seconds) {
    std::ostringstream hold, after;
    hold << hold_seconds;
    after << after_release_seconds;
    xdotool({"mousedown", "1", "sleep", hold.str(), "mouseup", "1", "sleep", after.str()});
}

bool GameWindow::wait_for_flash(const puzzle::Centre &cell, double timeout_seconds) {
    const Point corner = {kBoardOrigin + kCellPitch * cell.column, kBoardOrigin + kCellPitch * cell.row};
    return wait_until(
        [&] {
            std::optional<Shot> shot = grab(corner.x, corner.y, 33, 33);
            return shot && play_cell(*shot, cell.column, cell.row) == 2;
        },
        timeout_seconds, 1);
}

Shot GameWindow::level_in_play(int level) {
    std::optional<Shot> shot = grab_until(
        [&](const Shot &s) {
            return shows_level_in_play(s, level) && read_boards(s).has_value() && find_pointer(s);
        },
        30);
    if (!shot) {
        stop_test("level " + std::to_string(level) + " never showed in play");
    }
    return *shot;
}

Boards GameWindow::start_first_level() {
    wait_title_frames(6);
    click();
    // The first level is catalogue pattern 0: a 6 by 6 board all red.
    std::optional<Shot> shot = grab_until(
        [](const Shot &s) {
            std::optional<Boards> seen = read_boards(s);
            return seen && seen->size == 6 && seen->target[0][0] == 1;
        },
        30);
    if (!shot) {
        stop_test("the first level never showed");
    }
    return *read_boards(*shot);
}

Point GameWindow::system_pointer() {
    ::Window root, child;
    int root_x, root_y, x = -1, y = -1;
    unsigned int buttons;
    XQueryPointer(display_, window_, &root, &child, &root_x, &root_y, &x, &y, &buttons);
    return {x, y};
}

void GameWindow::move_pointer_to(Point picture_point) {
    xdotool({"mousemove", "--window", std::to_string(window_),
             std::to_string(picture_point.x * scale_ + scale_ / 2),
             std::to_string(picture_point.y * scale_ + scale_ / 2)});
}

std::optional<Point> GameWindow::pointer_glyph() {
    return grab_into(pointer_area_) ? find_pointer(pointer_area_) : std::nullopt;
}

std::optional<Point> GameWindow::settled_pointer() {
    // A motion sent a moment ago may not have reached the picture yet: the
    // pointer counts once two looks more than a frame apart agree.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < deadline) {
        const std::optional<Point> first = pointer_glyph();
        sleep_ms(60);
        const std::optional<Point> second = pointer_glyph();
        if (first && second && *first == *second) {
            return second;
        }
    }
    return std::nullopt;
}

bool GameWindow::shows_pointer(Point glyph, Point cell, int size) {
    return wait_until(
        [&] {
            return pointer_glyph() == std::optional<Point>(glyph) &&
                   highlighted_cell(pointer_area_, size) == std::optional<Point>(cell);
        },
        10, look_ms_);
}

void GameWindow::point_at_cell(int column, int row) {
    const Point cell{column, row};
    const Point target = cell_middle(column, row);
    move_pointer_to(target);
    // The highlight is looked for over the largest board: cells beyond a
    // smaller one show no frame, and this grab does not reach the target
    // board that tells the size. A flash hides the pointer for a moment.
    if (!shows_pointer(target, cell, puzzle::kLargestBoard)) {
        const std::optional<Point> at = pointer_glyph();
        std::ostringstream message;
        message << "the game's pointer did not come to cell " << cell << " under the system pointer at "
                << system_pointer() << "; its glyph is at " << (at ? *at : Point{-1, -1});
        stop_test(message.str());
    }
}

void GameWindow::push_pointer(int dx, int dy, int steps) {
    std::vector<std::string> chain;
    for (int i = 0; i < steps; i++) {
        chain.insert(chain.end(),
                     {"mousemove_relative", "--", std::to_string(dx), std::to_string(dy), "sleep", "0.04"});
    }
    xdotool(chain);
}

void GameWindow::press_escape() {
    xdotool({"windowfocus", std::to_string(window_), "keydown", "Escape", "sleep", "0.2", "keyup", "Escape"});
}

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

std::optional<View> GameWindow::settled_view(const std::function<std::optional<View>(const Shot &)> &read,
                                             double timeout_seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    std::optional<View> candidate;
    Clock::time_point candidate_seen;
    // The frames the game has shown since the candidate, counted by the
    // meter's colour, which changes with every frame the game draws.
    int frames_since = 0;
    std::optional<Rgb> last_colour;
    while (Clock::now() < deadline) {
        std::optional<View> view;
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        grab_until(
            [&](const Shot &shot) {
                view = read(shot);
                if (!view || view->kind != View::kVerdict) {
                    before_verdict_ = Clock::now();
                }
                return view.has_value();
            },
            std::max(left, 0.01), look_ms_);
        if (!view || view->kind != View::kPlay) {
            return view;
        }
        // A click may still be on its way: a play frame counts once two
        // later ones, each past its own click test, agree with it, and at
        // least three frames' time has gone by. The frames are counted, not
        // timed, so a game slowed down by a busy machine is waited for. (A
        // flash has no pointer, so no play frame shows during one.)
        const bool same = candidate && candidate->level == view->level && candidate->moves == view->moves &&
                          same_boards(candidate->boards, view->boards);
        const std::optional<Meter> meter = read_meter(view->shot);
        if (!same) {
            candidate = view;
            candidate_seen = Clock::now();
            frames_since = 0;
        } else if (meter && last_colour && meter->colour != *last_colour) {
            frames_since++;
        }
        last_colour = meter ? std::optional<Rgb>(meter->colour) : std::nullopt;
        // An empty meter draws no bar, and then the time alone must do.
        const bool frames_seen = frames_since >= 2 || !meter;
        if (same && frames_seen && seconds_since(candidate_seen) >= kSettleSeconds) {
            return view;
        }
        sleep_ms(10);
    }
    return std::nullopt;
}

View GameWindow::observe(int level, double timeout_seconds) {
    std::optional<View> view =
        settled_view([level](const Shot &shot) { return read_view(shot, level); }, timeout_seconds);
    if (view && view->kind == View::kPlay && view->level != level) {
        stop_test("level " + std::to_string(level + 1) + " showed, but no verdict on level " +
                  std::to_string(level) + " was seen");
    }
    if (view) {
        return *view;
    }
    if (!game_.running()) {
        stop_test("the game ended while level " + std::to_string(level) +
                  " was being played; stderr: " + game_stderr());
    }
    stop_test("no settled screen of level " + std::to_string(level) + " within " +
              std::to_string(timeout_seconds) + " s; the last frame seen " + shown_level());
}

View GameWindow::observe_play(int level, double timeout_seconds) {
    // The verdict on the level before may still be up: it is waited out. A
    // verdict on this level already means it ended without the player.
    std::optional<View> view = settled_view(
        [level](const Shot &shot) {
            std::optional<View> seen = read_view(shot, level - 1);
            if (seen && seen->kind != View::kVerdict) {
                return seen;
            }
            seen = read_view(shot, level);
            return seen && seen->kind == View::kVerdict ? seen : std::nullopt;
        },
        timeout_seconds);
    if (!view) {
        if (!game_.running()) {
            stop_test("the game ended before level " + std::to_string(level) +
                      " showed; stderr: " + game_stderr());
        }
        stop_test("level " + std::to_string(level) + " never showed settled; the last frame seen " +
                  shown_level());
    }
    if (view->kind == View::kVerdict) {
        stop_test("level " + std::to_string(level) +
                  " was judged before the player made a move: a click from before it counted");
    }
    if (view->kind == View::kClosing || view->level != level) {
        stop_test("waiting for level " + std::to_string(level) + ", the game showed " +
                  (view->kind == View::kClosing ? std::string("the closing screen")
                                                : "level " + std::to_string(view->level)));
    }
    return *view;
}

View GameWindow::play_plainly(int level) {
    View view = observe_play(level);
    while (view.kind == View::kPlay) {
        const std::vector<puzzle::Centre> plan = puzzle::solving_moves(
            view.boards.size, play_cells(view.boards), target_cells(view.boards), view.moves);
        const puzzle::Centre centre = plan.empty() ? puzzle::Centre{0, 0} : plan.front();
        point_at_cell(centre.column, centre.row);
        click(0.1, 0);
        view = observe(level);
    }
    return view;
}

std::string GameWindow::shown_level() const {
    if (!last_seen_) {
        return "showed nothing";
    }
    for (int level = 0; level < 150; level++) {
        if (shows_level(*last_seen_, level)) {
            return "showed level " + std::to_string(level);
        }
    }
    return "showed no level";
}

void GameWindow::log(const std::string &line, bool to_output) {
    if (!log_.is_open()) {
        log_.open(scratch_->path("progress.log"));
    }
    log_ << line << std::endl;
    if (to_output) {
        std::cout << line << std::endl;
    }
}

void GameWindow::keep_picture(const Shot &shot, const std::string &name) {
    if (scratch_) {
        scratch_->keep();
        if (shot.save(scratch_->path(name))) {
            std::cerr << "picture kept: " << scratch_->path(name) << "\n";
        }
    }
}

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
        if (facts.has_icon && XGetGeometry(display_, hints->icon_pixmap, &root, &x, &y, &width, &height,
                                           &border, &depth) != 0) {
            facts.icon_width = static_cast<int>(width);
            facts.icon_height = static_cast<int>(height);
        }
        XFree(hints);
    }
    XSizeHints *hints = XAllocSizeHints();
    long supplied = 0;
    if (hints != nullptr && XGetWMNormalHints(display_, window_, hints, &supplied) != 0) {
        if (hints->flags & PMinSize) {
            facts.min_width = hints->min_width;
            facts.min_height = hints->min_height;
        }
        if (hints->flags & PMaxSize) {
            facts.max_width = hints->max_width;
            facts.max_height = hints->max_height;
        }
    }
    XFree(hints);
    char *title = nullptr;
    if (XFetchName(display_, window_, &title) != 0 && title != nullptr) {
        facts.title = title;
        XFree(title);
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

std::string GameWindow::game_stdout() const { return read_file(scratch_->path("stdout.txt")); }
std::string GameWindow::game_stderr() const { return read_file(scratch_->path("stderr.txt")); }

std::optional<int> GameWindow::wait_for_exit(double timeout_seconds) { return game_.wait(timeout_seconds); }

}  // namespace window
