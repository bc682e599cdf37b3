// SPDX-License-Identifier: MIT
// pace_test.cpp -- each client's entries of the last minute and wrong
// guesses, counted and forgotten as the clock moves, with the clock handed
// in: a minute passes without being waited for.
#include "server/pace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(Pace, EntriesAreCountedByClientOverTheLastMinute) {
    set_entries_per_minute(2);
    const struct {
        const char *client;
        long long now;
        bool allowed;
    } steps[] = {
        {"192.0.2.1", 1000, true},
        {"192.0.2.1", 1001, true},
        {"192.0.2.1", 1002, false},
        {"192.0.2.2", 1002, true},
        {"192.0.2.1", 1059, false},
        {"192.0.2.1", 1060, true},
        {"192.0.2.1", 1061, true},
        {"192.0.2.1", 1062, false},
        {"192.0.2.1", 2000, true},
        // One IPv6 host holds its whole /64; the next /64 is another client.
        {"2001:db8::1", 1000, true},
        {"2001:db8::2", 1000, true},
        {"2001:db8::ffff:1", 1000, false},
        {"2001:db8:0:1::1", 1000, true},
    };
    for (const auto &step : steps) {
        EXPECT_EQ(take_entry_turn(step.client, step.now), step.allowed) << step.client << " at " << step.now;
    }
}

TEST(Pace, ATurnGivenBackIsTakenAgain) {
    set_entries_per_minute(2);
    EXPECT_TRUE(take_entry_turn("192.0.2.50", 5000));
    give_back_entry_turn("192.0.2.50");
    EXPECT_TRUE(take_entry_turn("192.0.2.50", 5000));
    EXPECT_TRUE(take_entry_turn("192.0.2.50", 5000));
    EXPECT_FALSE(take_entry_turn("192.0.2.50", 5000));
}

TEST(Pace, ClientsAreForgottenOnceTheirMinuteHasPassed) {
    set_entries_per_minute(5);
    for (int i = 0; i < 1000; i++) {
        take_entry_turn("198.51.100." + std::to_string(i % 250) + "/" + std::to_string(i), 9000);
    }
    EXPECT_GE(clients_remembered_for_entries(9030), 1000u);
    EXPECT_EQ(clients_remembered_for_entries(9061), 0u);
}

TEST(Pace, WrongGuessesCostTheirClientAGrowingWaitThenAQuarterOfAnHour) {
    const long long waits[] = {0, 0, 0, 1, 2, 4, 8, 16, 32, 900, 900};
    long long now = 100000;
    for (size_t i = 0; i < std::size(waits); i++) {
        ASSERT_EQ(seconds_before_next_guess("203.0.113.1", now), 0) << "guess " << i + 1;
        guessed_wrong("203.0.113.1", now);
        EXPECT_EQ(seconds_before_next_guess("203.0.113.1", now), waits[i]) << "after wrong guess " << i + 1;
        EXPECT_EQ(seconds_before_next_guess("203.0.113.2", now), 0) << "another client";
        now += waits[i];
    }
    // An hour without a wrong guess forgets them; a right one at once.
    EXPECT_GE(clients_remembered_for_guesses(now), 1u);
    EXPECT_EQ(clients_remembered_for_guesses(now + 3600), 0u);
    guessed_wrong("203.0.113.3", now);
    guessed_right("203.0.113.3");
    EXPECT_EQ(clients_remembered_for_guesses(now), 0u);
}

TEST(Pace, AtMostTwoPasswordsAreCheckedAtOnce) {
    ASSERT_TRUE(begin_password_check());
    ASSERT_TRUE(begin_password_check());
    std::atomic<bool> third{false};
    std::thread waiting([&] { third = begin_password_check(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(third) << "a third check began beside two";
    end_password_check();
    waiting.join();  // a turn came: the wait ends at once
    EXPECT_TRUE(third);
    end_password_check();
    end_password_check();
}

}  // namespace
