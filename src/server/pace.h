// SPDX-License-Identifier: MIT
// pace.h -- how often one client may make the server work for it: entries
// kept a minute, and guesses at the organiser's password, each counted by
// the client's address and forgotten once it no longer matters; and at most
// two passwords checked at once, whoever asks.
#pragma once

#include <cstddef>
#include <string>

// The address a client is counted by: an IPv4 address as it is, an IPv6
// address by its first 64 bits (one household or host has them all).
std::string client_key(const std::string &address);

// Entries kept from one client in any minute; 5 unless set.
void set_entries_per_minute(int entries);
int entries_per_minute();
// Takes one of the client's turns of the last sixty seconds for an entry:
// false when it has had its share, and then it has taken nothing.
bool take_entry_turn(const std::string &client, long long now);
// Gives back a turn taken for an entry that was not kept after all (no
// replay, a fault of the server's), so that only kept entries count.
void give_back_entry_turn(const std::string &client);
// Clients remembered for their entries: those with one in the last minute.
size_t clients_remembered_for_entries(long long now);

// Takes one of the client's turns of the last minute to leave a refused
// body for the organiser to see, as many as it may send entries: a client
// sending junk without end leaves the review a few lines, and costs the
// database no more.
bool take_refusal_turn(const std::string &client, long long now);

// Seconds before the client may try a password again; 0 for now. Three
// wrong guesses cost nothing; each after waits twice the one before, from a
// second to half a minute; from the tenth the address is shut out for a
// quarter of an hour after each. An hour without a wrong guess forgets them.
long long seconds_before_next_guess(const std::string &client, long long now);
void guessed_wrong(const std::string &client, long long now);
void guessed_right(const std::string &client);
size_t clients_remembered_for_guesses(long long now);

// A password check costs 64 MiB of memory and a good part of a second's
// processor: at most two run at once. Waits up to ten seconds for a turn;
// false when none came. Each turn taken is given back with end_password_check.
bool begin_password_check();
void end_password_check();
