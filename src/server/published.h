// SPDX-License-Identifier: MIT
// published.h -- what many read of a competition, its board (as JSON and as
// a page) and its report, made once for each change of its entries and
// decisions and served as made: a read makes nothing while nothing changed,
// and never plays a game or reads a replay.
#pragma once

#include "server/store.h"

#include <memory>
#include <string>

// Each as of the competition's count of changes, as just read from the
// database (so a change another process made shows too). While one is being
// made again, or when making it took long and was done a moment ago, the
// one made before is served: making any of them takes at most a tenth of
// the time of one processor, however often it is read.
std::shared_ptr<const std::string> published_board_json(Database &database, const Competition &competition);
std::shared_ptr<const std::string> published_board_page(Database &database, const Competition &competition);
std::shared_ptr<const std::string> published_report(Database &database, const Competition &competition);
