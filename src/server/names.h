// SPDX-License-Identifier: MIT
// names.h -- an entrant's name as people read it: one form for each name
// (Unicode's composed form, single spaces), names that hide characters,
// turn the text's direction or mix scripts to pass for another refused, and
// a key that names which look alike share.
#pragma once

#include <string>

// A name as an entrant gave it, normalised or refused.
struct NameCheck {
    bool accepted = false;
    // The name as it is kept and shown: Unicode NFC, every space a plain one,
    // none at either end and never two together.
    std::string name;
    std::string reason;  // when refused, why, in plain words
};

// Normalises a name given in UTF-8, or refuses it: not UTF-8 text; empty,
// or nothing to see in it (only spaces or invisible characters); a control
// character or a line break; an invisible character (zero-width spaces and
// joiners, the other format characters and every character Unicode says to
// show as nothing); a character that turns the direction of the text; one
// with no agreed look (unassigned or private); a mark with no letter before
// it; letters of scripts a name does not mix, as one made to pass for
// another's does (Latin with Cyrillic, say: Unicode's moderately restrictive
// level), or digits of two systems.
NameCheck checked_name(const std::string &given);

// What a name looks like, as a key: two names people could take for each
// other have the same key (Unicode's confusable skeleton of the name folded
// as Unicode folds names to compare them, NFKC_Casefold: full-width and
// other compatibility forms as plain letters, capitals as small ones,
// invisible characters dropped; and spaces as a kept name has them). So
// "Ada", "ada", "Аda" with a Cyrillic "А", "Ada " and "A\u200Bda" share
// one. Any text has a key, a refused name too; bytes that are not UTF-8
// count as U+FFFD.
std::string lookalike_key(const std::string &name);
