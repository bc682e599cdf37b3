// SPDX-License-Identifier: MIT
// The code's layout as a reader follows it: no unit (a header and its
// source, or a script module) reaches itself through what it includes or
// imports, so each can be read, and tested, after the ones it uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kProject = fs::path(TWINFLIP_TEST_SOURCE_DIR).parent_path();

// A unit's name: its path from the project without the extension, so that
// board.h and board.cpp are the one unit "src/board/board".
std::string unit_of(const fs::path &file) {
    return fs::relative(file, kProject).replace_extension().generic_string();
}

// What each unit uses: the quoted includes of the C++ under `folder`
// (beside the file first, as the compiler looks, then from src/), and the
// relative imports of the scripts. A name that is no file of the project
// (the library's, the system's) is none of the layout's business.
using Graph = std::map<std::string, std::set<std::string>>;

void add_uses(Graph &graph, const fs::path &folder) {
    static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex import_line(R"(^\s*(?:import|export)\b[^'"]*['"](\.{1,2}/[^'"]+)['"])");
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        const fs::path file = entry.path();
        const std::string extension = file.extension().string();
        const bool cpp = extension == ".h" || extension == ".cpp";
        if (!entry.is_regular_file() || (!cpp && extension != ".js")) continue;
        std::set<std::string> &uses = graph[unit_of(file)];
        std::ifstream in(file);
        std::smatch match;
        for (std::string line; std::getline(in, line);) {
            if (!std::regex_search(line, match, cpp ? include_line : import_line)) continue;
            std::vector<fs::path> places = {file.parent_path() / match[1].str()};
            if (cpp) places.push_back(kProject / "src" / match[1].str());
            for (const fs::path &place : places) {
                if (fs::is_regular_file(place)) {
                    const std::string used = unit_of(fs::canonical(place));
                    if (used != unit_of(file)) uses.insert(used);
                    break;
                }
            }
        }
    }
}

// A path of units that leads from one back to itself, or nothing.
std::vector<std::string> find_circle(const Graph &graph) {
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> circle;
    std::function<bool(const std::string &)> visit = [&](const std::string &unit) {
        state[unit] = 1;
        path.push_back(unit);
        const auto uses = graph.find(unit);
        if (uses != graph.end()) {
            for (const std::string &used : uses->second) {
                if (state[used] == 1) {
                    circle.assign(std::find(path.begin(), path.end(), used), path.end());
                    circle.push_back(used);
                    return true;
                }
                if (state[used] == 0 && visit(used)) return true;
            }
        }
        path.pop_back();
        state[unit] = 2;
        return false;
    };
    for (const auto &unit : graph) {
        if (state[unit.first] == 0 && visit(unit.first)) break;
    }
    return circle;
}

std::string as_text(const std::vector<std::string> &units) {
    std::string text;
    for (const std::string &unit : units) text += (text.empty() ? "" : " -> ") + unit;
    return text;
}

// Every use of a unit under `upper` by a unit under one of `lower`, as
// "user -> used": the lower folders stand under the upper one, and lean on
// nothing of it.
std::vector<std::string> uses_reaching_up(const Graph &graph, const std::vector<std::string> &lower,
                                          const std::string &upper) {
    const auto under = [](const std::string &unit, const std::string &folder) {
        return unit.compare(0, folder.size(), folder) == 0;
    };
    std::vector<std::string> found;
    for (const auto &unit : graph) {
        if (std::none_of(lower.begin(), lower.end(),
                         [&](const std::string &folder) { return under(unit.first, folder); })) {
            continue;
        }
        for (const std::string &used : unit.second) {
            if (under(used, upper)) found.push_back(unit.first + " -> " + used);
        }
    }
    return found;
}

std::string as_lines(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    return text;
}

TEST(Layout, NoUnitReachesItselfThroughWhatItUses) {
    Graph graph;
    for (const char *folder : {"src", "tools", "web"}) add_uses(graph, kProject / folder);
    EXPECT_EQ(as_text(find_circle(graph)), "");
}

// The drawing is handed what it draws, and the board lies under the game:
// neither includes anything of the game's rules, so the rules can be read,
// tested and checked without a picture, and a picture drawn from values alone.
TEST(Layout, TheDrawingAndTheBoardUseNothingOfTheGame) {
    Graph graph;
    add_uses(graph, kProject / "src");
    EXPECT_EQ(as_lines(uses_reaching_up(graph, {"src/render/", "src/board/"}, "src/game/")), "");
}

// The rule itself, on a small made-up tree: a use reaching up is named
// whoever makes it, a use downwards or beside is none, and a folder is told
// from another whose name only begins the same.
TEST(Layout, TheRuleNamesEveryUseReachingUpAndOnlyThose) {
    const Graph tree = {{"src/render/playfield", {"src/board/geometry", "src/game/level"}},
                        {"src/board/patterns", {"src/game/platform"}},
                        {"src/game/frame", {"src/render/playfield", "src/board/board"}},
                        {"src/gamepad/stick", {"src/game/input"}},
                        {"src/render/pointer", {"src/render/view", "src/gameplay/notes"}}};
    EXPECT_EQ(uses_reaching_up(tree, {"src/render/", "src/board/"}, "src/game/"),
              (std::vector<std::string>{"src/board/patterns -> src/game/platform",
                                        "src/render/playfield -> src/game/level"}));
}

// The search itself, on a small made-up tree: a circle three units long is
// found whole, and a unit used twice along two paths is no circle.
TEST(Layout, TheSearchFindsACircleAndOnlyACircle) {
    const Graph diamond = {{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}};
    EXPECT_EQ(as_text(find_circle(diamond)), "");
    const Graph looped = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a", "d"}}, {"d", {}}};
    EXPECT_EQ(as_text(find_circle(looped)), "a -> b -> c -> a");
}

// The page's own platform (src/web/) calls one way too: a unit that calls a
// function another unit defines uses that unit, whichever header declared
// the function. Its units' includes alone would not show a circle of calls
// through a header that only declares (the page's input handing presses to
// the held presses, which handed them back through the entry point).
std::string without_comments(const std::string &text) {
    static const std::regex comments(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    return std::regex_replace(text, comments, " ");
}

std::string file_text(const fs::path &file) {
    std::ifstream in(file);
    std::string text;
    for (std::string line; std::getline(in, line);) text += line + "\n";
    return text;
}

TEST(Layout, ThePagesUnitsCallOneAnotherOneWay) {
    const fs::path folder = kProject / "src" / "web";
    Graph graph;
    add_uses(graph, folder);
    // The functions each source defines outside an unnamed namespace: a
    // name and its parameters at the start of a line, then a body.
    static const std::regex definition(
        R"((?:^|\n)(?:extern "C" )?(?:EMSCRIPTEN_KEEPALIVE )?[A-Za-z_][\w:<>,\s\*&]*?\b([A-Za-z_]\w*)\s*\([^;{}]*\)\s*(?:const\s*)?\{)");
    std::map<std::string, std::set<std::string>> defined_by;
    std::map<std::string, std::string> texts;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        // Calls are made in the sources; a header only declares.
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        const std::string text = file_text(entry.path());
        texts[unit_of(entry.path())] = without_comments(text);
        // What an unnamed namespace holds is the file's own.
        static const std::regex unnamed(R"(\nnamespace \{[\s\S]*?\n\}  // namespace)");
        const std::string shared = without_comments(std::regex_replace(text, unnamed, "\n"));
        for (std::sregex_iterator found(shared.begin(), shared.end(), definition), end; found != end;
             ++found) {
            const std::string name = (*found)[1].str();
            if (name != "main" && name != "if" && name != "for" && name != "while" && name != "switch") {
                defined_by[name].insert(unit_of(entry.path()));
            }
        }
    }
    for (const auto &[unit, text] : texts) {
        for (const auto &[name, owners] : defined_by) {
            // A name two units define (overloads, the library's and the
            // picture's) says nothing of which one a call reaches.
            const std::string &owner = *owners.begin();
            if (owners.size() == 1 && owner != unit &&
                std::regex_search(text, std::regex("\\b" + name + "\\s*\\("))) {
                graph[unit].insert(owner);
            }
        }
    }
    EXPECT_EQ(as_text(find_circle(graph)), "");
    // The rule sees the calls it is about: the page's main hands presses on.
    EXPECT_TRUE(graph["src/web/page_main"].count("src/web/held_presses") == 1);
}

}  // namespace
