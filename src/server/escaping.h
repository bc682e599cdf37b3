// SPDX-License-Identifier: MIT
// escaping.h -- what entrants write, checked as it arrives and made harmless
// wherever it is shown: a page, a spreadsheet.
#pragma once

#include <string>

// The longest name an entrant may give, in characters.
constexpr size_t kLongestName = 40;

// Why a name cannot be an entrant's (empty, too long, a control character,
// not UTF-8), or nothing when it can.
std::string name_problem(const std::string &name);

// Text for a page: & < > " ' as entities.
std::string html_escaped(const std::string &text);
