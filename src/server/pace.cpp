// SPDX-License-Identifier: MIT
// pace.cpp -- each client's entries of the last minute and wrong guesses,
// kept in memory by its address and swept away once they no longer count.
#include "server/pace.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include <arpa/inet.h>

namespace {

// Limits what one client may ask of the server, with all counts in this process's memory. Entries
// and refused bodies are counted over a sliding minute, wrong guesses by a delay that grows, and
// password checks by how many run at once. Callers pass in the time, in seconds, and the first two
// are keyed by client_key. Old clients are swept out during ordinary calls, at most once a minute,
// so no timer is needed. Each of the three kinds of state has its own lock, and no function holds
// two.
constexpr long long kMinute = 60;
constexpr int kFreeGuesses = 3;
constexpr int kGuessesBeforeShutOut = 10;
constexpr long long kLongestDelay = 32;
constexpr long long kShutOut = 15 * 60;
constexpr long long kGuessesForgotten = 60 * 60;

// When each client took its turns of the last minute, oldest first; a
// client with none is swept away.
struct Turns {
    std::map<std::string, std::deque<long long>> taken;
    long long swept = 0;
};
// Guards both sets of turns and allowed_entries.
std::mutex turns_lock;
int allowed_entries = 5;
Turns entry_turns, refusal_turns;

struct Guesses {
    int wrong = 0;
    long long last_wrong = 0;
    long long next_allowed = 0;
};
// Each client's wrong guesses at the password, until an hour passes without one.
std::mutex guesses_lock;
std::map<std::string, Guesses> guesses;
long long guesses_swept = 0;

// Password checks running now, and those waiting for a turn.
std::mutex checks_lock;
std::condition_variable check_ended;
int checks_running = 0;
constexpr int kChecksAtOnce = 2;

// A turn stops counting exactly sixty seconds on: one taken at 100 is gone at 160. Stopping at the
// first recent one is right only because turns are kept oldest first.
void forget_old_turns(std::deque<long long> &taken, long long now) {
    while (!taken.empty() && taken.front() <= now - kMinute) {
        taken.pop_front();
    }
}

// Once a minute, the clients whose turns all lie more than a minute back go.
void sweep_turns(Turns &turns, long long now) {
    if (now - turns.swept < kMinute) {
        return;
    }
    turns.swept = now;
    for (auto client = turns.taken.begin(); client != turns.taken.end();) {
        forget_old_turns(client->second, now);
        // erase returns the client after the one removed; advancing an erased iterator would be
        // undefined.
        client = client->second.empty() ? turns.taken.erase(client) : std::next(client);
    }
}

bool take_turn(Turns &turns, const std::string &client, long long now) {
    std::lock_guard<std::mutex> hold(turns_lock);
    sweep_turns(turns, now);
    std::deque<long long> &taken = turns.taken[client_key(client)];
    forget_old_turns(taken, now);
    // A refused try is not recorded, so trying on does not lengthen the wait: the next turn is
    // free as soon as the oldest is a minute old. The limit is read directly, because
    // entries_per_minute would lock turns_lock a second time.
    if (static_cast<int>(taken.size()) >= allowed_entries) {
        return false;
    }
    taken.push_back(now);
    return true;
}

bool forgotten(const Guesses &wrong, long long now) {
    // The longest wait is 15 minutes, so the hour decides; the first test would keep a longer wait
    // from being forgotten before it ends.
    return now >= wrong.next_allowed && now - wrong.last_wrong >= kGuessesForgotten;
}

void sweep_guesses(long long now) {
    if (now - guesses_swept < kMinute) {
        return;
    }
    guesses_swept = now;
    for (auto client = guesses.begin(); client != guesses.end();) {
        client = forgotten(client->second, now) ? guesses.erase(client) : std::next(client);
    }
}

}  // namespace

std::string client_key(const std::string &address) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
        return address;
    }
    // Clears the last 8 of the 16 bytes, so all addresses sharing the first 64 bits, however
    // written, become one key.
    std::fill(bytes + 8, bytes + 16, 0);
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, bytes, text, sizeof text) != nullptr ? std::string(text) + "/64" : address;
}

void set_entries_per_minute(int entries) {
    std::lock_guard<std::mutex> hold(turns_lock);
    allowed_entries = entries;
}

int entries_per_minute() {
    std::lock_guard<std::mutex> hold(turns_lock);
    return allowed_entries;
}

bool take_entry_turn(const std::string &client, long long now) { return take_turn(entry_turns, client, now); }

void give_back_entry_turn(const std::string &client) {
    std::lock_guard<std::mutex> hold(turns_lock);
    const auto found = entry_turns.taken.find(client_key(client));
    if (found != entry_turns.taken.end() && !found->second.empty()) {
        // Takes off the newest turn, which keeps the rest oldest first.
        found->second.pop_back();
    }
}

size_t clients_remembered_for_entries(long long now) {
    std::lock_guard<std::mutex> hold(turns_lock);
    // Moves the last sweep back at least a minute, so that sweep_turns runs now and the count
    // holds no stale clients.
    entry_turns.swept = std::min(entry_turns.swept, now - kMinute);
    sweep_turns(entry_turns, now);
    return entry_turns.taken.size();
}

bool take_refusal_turn(const std::string &client, long long now) {
    return take_turn(refusal_turns, client, now);
}

long long seconds_before_next_guess(const std::string &client, long long now) {
    std::lock_guard<std::mutex> hold(guesses_lock);
    sweep_guesses(now);
    const auto found = guesses.find(client_key(client));
    return found == guesses.end() ? 0 : std::max(0LL, found->second.next_allowed - now);
}

void guessed_wrong(const std::string &client, long long now) {
    std::lock_guard<std::mutex> hold(guesses_lock);
    Guesses &wrong = guesses[client_key(client)];
    wrong.wrong++;
    wrong.last_wrong = now;
    // The fourth wrong guess gives beyond 1 and a wait of 1 second, the fifth 2, the sixth 4, up
    // to 32 at the ninth; the tenth and later give 900. Testing the shut-out first also keeps the
    // shift small however high the count grows.
    const int beyond = wrong.wrong - kFreeGuesses;
    const long long wait = wrong.wrong >= kGuessesBeforeShutOut ? kShutOut
                           : beyond <= 0                        ? 0
                                         : std::min(kLongestDelay, 1LL << (beyond - 1));
    wrong.next_allowed = now + wait;
}

void guessed_right(const std::string &client) {
    std::lock_guard<std::mutex> hold(guesses_lock);
    guesses.erase(client_key(client));
}

size_t clients_remembered_for_guesses(long long now) {
    std::lock_guard<std::mutex> hold(guesses_lock);
    guesses_swept = std::min(guesses_swept, now - kMinute);
    sweep_guesses(now);
    return guesses.size();
}

bool begin_password_check() {
    std::unique_lock<std::mutex> hold(checks_lock);
    // The condition is tested before waiting, so a free turn is taken at once. The lock is
    // released during the wait, which lets end_password_check in.
    if (!check_ended.wait_for(hold, std::chrono::seconds(10),
                              [] { return checks_running < kChecksAtOnce; })) {
        return false;
    }
    checks_running++;
    return true;
}

void end_password_check() {
    {
        std::lock_guard<std::mutex> hold(checks_lock);
        checks_running--;
    }
    // One turn was freed, so one waiter is woken, and after the lock is released, so it need not
    // wait for it.
    check_ended.notify_one();
}
