// SPDX-License-Identifier: MIT
// names.cpp -- entrants' names normalised and checked with ICU, the
// Unicode library: its composed form, its character properties, and its
// spoof checker's script levels and confusable skeletons.
#include "server/names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// ICU's spoof checker, made once: checking with it is safe from several
// threads at once, as the server's are. It holds the script levels a name
// may mix and the confusable data the skeletons come from.
USpoofChecker *spoof_checker() {
    static USpoofChecker *const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker *made = uspoof_open(&status);
        uspoof_setChecks(made, USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS, &status);
        uspoof_setRestrictionLevel(made, USPOOF_MODERATELY_RESTRICTIVE);
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("ICU's spoof checker cannot start: ") + u_errorName(status));
        }
        return made;
    }();
    return checker;
}

// A code point as people look it up: U+200B.
std::string code_point_name(UChar32 c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned int>(c));
    return text;
}

// Characters that show as nothing: format characters (zero-width spaces and
// joiners, direction marks) and all Unicode says to show as nothing (the
// Hangul fillers, variation selectors, ...).
bool invisible(UChar32 c) {
    return u_charType(c) == U_FORMAT_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool is_space(UChar32 c) { return u_charType(c) == U_SPACE_SEPARATOR || c == ' '; }

// Why a name cannot hold the character, or nothing when it can.
std::string character_problem(UChar32 c) {
    const int8_t type = u_charType(c);
    const std::string code = code_point_name(c);
    if (type == U_CONTROL_CHAR) {
        return "the name holds a control character (" + code + ")";
    }
    if (type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR) {
        return "the name holds a line break (" + code + ")";
    }
    if (u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL)) {
        return "the name holds " + code +
               ", a character that turns the direction of the text around it, so the name would not read "
               "as it is written";
    }
    if (invisible(c)) {
        return "the name holds " + code + ", an invisible character: a name shows every character it holds";
    }
    if (type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR || type == U_SURROGATE) {
        return "the name holds " + code + ", a character with no agreed look";
    }
    return "";
}

// The text as ICU holds it, or false when it is not UTF-8.
bool from_utf8(const std::string &text, icu::UnicodeString &unicode) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return false;
    }
    unicode = icu::UnicodeString::fromUTF8(text);
    return true;
}

std::string to_utf8(const icu::UnicodeString &unicode) {
    std::string text;
    unicode.toUTF8String(text);
    return text;
}

// Every run of spaces one plain space, none at either end; the characters
// `dropped` says to drop left out.
icu::UnicodeString single_spaced(const icu::UnicodeString &text, bool (*dropped)(UChar32)) {
    icu::UnicodeString spaced;
    bool space_pending = false;
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        const UChar32 c = text.char32At(at);
        if (dropped != nullptr && dropped(c)) {
            continue;
        }
        if (is_space(c)) {
            space_pending = !spaced.isEmpty();
            continue;
        }
        if (space_pending) {
            spaced.append(static_cast<UChar32>(' '));
            space_pending = false;
        }
        spaced.append(c);
    }
    return spaced;
}

// The scripts of the name's letters, by their names, each once: what a name
// that mixes them mixes.
std::string scripts_of(const icu::UnicodeString &name) {
    std::vector<UScriptCode> scripts;
    std::string names;
    for (int32_t at = 0; at < name.length(); at = name.moveIndex32(at, 1)) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(name.char32At(at), &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
            continue;
        }
        bool seen = false;
        for (UScriptCode earlier : scripts) {
            seen = seen || earlier == script;
        }
        if (!seen) {
            scripts.push_back(script);
            names += std::string(names.empty() ? "" : " and ") + uscript_getName(script);
        }
    }
    return names;
}

}  // namespace

NameCheck checked_name(const std::string &given) {
    NameCheck check;
    icu::UnicodeString text;
    if (given.empty()) {
        check.reason = "the name is empty";
        return check;
    }
    if (!from_utf8(given, text)) {
        check.reason = "the name is not UTF-8 text";
        return check;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::UnicodeString composed = U_SUCCESS(status) ? nfc->normalize(text, status) : text;
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU cannot normalise a name: ") + u_errorName(status));
    }

    bool something_to_see = false;
    for (int32_t at = 0; at < composed.length(); at = composed.moveIndex32(at, 1)) {
        const UChar32 c = composed.char32At(at);
        something_to_see =
            something_to_see || (!is_space(c) && !invisible(c) && u_charType(c) != U_CONTROL_CHAR);
    }
    if (!something_to_see) {
        check.reason = "the name has nothing to see in it: only spaces or invisible characters";
        return check;
    }
    for (int32_t at = 0; at < composed.length(); at = composed.moveIndex32(at, 1)) {
        const std::string problem = character_problem(composed.char32At(at));
        if (!problem.empty()) {
            check.reason = problem;
            return check;
        }
    }

    const icu::UnicodeString name = single_spaced(composed, nullptr);
    const int8_t first = u_charType(name.char32At(0));
    if (first == U_NON_SPACING_MARK || first == U_COMBINING_SPACING_MARK || first == U_ENCLOSING_MARK) {
        check.reason = "the name begins with " + code_point_name(name.char32At(0)) +
                       ", a mark that belongs on a letter before it";
        return check;
    }
    const int32_t found = uspoof_check2UnicodeString(spoof_checker(), name, nullptr, &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU cannot check a name: ") + u_errorName(status));
    }
    if (found & USPOOF_RESTRICTION_LEVEL) {
        check.reason =
            "the name mixes letters of " + scripts_of(name) + ", as a name made to pass for another's does";
        return check;
    }
    if (found & USPOOF_MIXED_NUMBERS) {
        check.reason =
            "the name mixes digits of different systems, as a name made to pass for another's does";
        return check;
    }
    check.accepted = true;
    check.name = to_utf8(name);
    return check;
}

std::string lookalike_key(const std::string &name) {
    // Unicode's folding for comparing names: compatibility forms as their
    // plain letters (full-width, ligatures), capitals as small letters, and
    // the characters shown as nothing dropped; then what is left of
    // invisible characters, and the spaces as a kept name has them.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
    icu::UnicodeString text = folding->normalize(icu::UnicodeString::fromUTF8(name), status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU cannot fold a name: ") + u_errorName(status));
    }
    text = single_spaced(text, [](UChar32 c) { return invisible(c) || u_charType(c) == U_CONTROL_CHAR; });
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(spoof_checker(), 0, text, skeleton, &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU cannot make a name's skeleton: ") + u_errorName(status));
    }
    return to_utf8(skeleton);
}
