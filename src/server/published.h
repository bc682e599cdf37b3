// SPDX-License-Identifier: MIT
// published.h -- what many read of a competition, its board (as JSON and as
// a page) and its report, made once for each change of its entries and
// decisions and served as made, gzipped once beside it: a read makes
// nothing while nothing changed, and never plays a game or reads a replay.
#pragma once

#include "server/http.h"
#include "server/store.h"

#include <memory>
#include <string>

// Where what is published is read from: a connection of its own, so that
// making it never holds up an entry's commit. Without one, the database
// each call is given.
void publish_from(Database &reading);
// The connection what is published is read from: the reading one when the
// server gave one, else `database`. A reader of the board asks it for the
// competition's count of changes, so a flood of readers never queues
// behind (or ahead of) the entries' commits.
Database &publishing_database(Database &database);

// One thing as made: its bytes, gzipped, and a tag naming them.
struct Published {
    std::shared_ptr<const std::string> text, gzipped;
    std::string tag;  // an entity tag: the same bytes, the same tag
};

// Each as of the competition's count of changes, as just read from the
// database (so a change another process made shows too). While one is being
// made again, or when making it took long and was done a moment ago, the
// one made before is served: making any of them takes at most a tenth of
// the time of one processor, however often it is read.
Published published_board_json(Database &database, const Competition &competition);
Published published_board_page(Database &database, const Competition &competition);
Published published_report(Database &database, const Competition &competition);

// The answer that serves it: gzipped to a client that takes gzip, "not
// modified" to one that has these bytes already.
Answer published_answer(const Request &request, const Published &published, const char *type);
