// SPDX-License-Identifier: MIT
// The README, the maintainers' notes and the organisers' guide, read as a
// newcomer reads them: every link leads somewhere, every file of the project
// they name is there, every option they show is one the program knows, and
// every command they show whole runs.
#include "support/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kProject = fs::path(TWINFLIP_TEST_SOURCE_DIR).parent_path();
// The build tree is laid out like an install: the programs in its bin/.
const fs::path kBuildBin = fs::path(TWINFLIP_GAME).parent_path();
const std::string kGame = TWINFLIP_GAME;
const std::string kVerifier = TWINFLIP_CODE_TOOL;
#ifdef TWINFLIP_SERVER_PROGRAM
const std::string kServer = TWINFLIP_SERVER_PROGRAM;
#else
const std::string kServer = TWINFLIP_CODE_TOOL;  // a build without the server reads only the verifier
#endif

std::vector<std::string> words_of(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The anchors a heading gets on the project's forge: lower case, letters,
// digits, '-' and '_' kept, spaces made dashes, the rest dropped.
std::set<std::string> anchors_of(const std::string &markdown) {
    std::set<std::string> anchors;
    for (const std::string &line : lines_of(markdown)) {
        if (line.rfind('#', 0) != 0) continue;
        const std::string title = line.substr(line.find_first_not_of('#'));
        std::string anchor;
        for (const char c : title.substr(title.find_first_not_of(' '))) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
                anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            } else if (c == ' ') {
                anchor += '-';
            }
        }
        anchors.insert(anchor);
    }
    return anchors;
}

// The lines of a document's code blocks (indented by four spaces), with a
// shell comment after a command dropped: what the reader is shown to type.
std::vector<std::string> code_block_lines(const std::string &markdown) {
    std::vector<std::string> lines;
    for (const std::string &line : lines_of(markdown)) {
        if (line.rfind("    ", 0) == 0) lines.push_back(line.substr(4, line.find(" #") - 4));
    }
    return lines;
}

// Everything a document sets in code: its code blocks' lines and the code
// spans of its prose, which may wrap from one line to the next.
std::vector<std::string> shown_texts(const std::string &markdown) {
    std::string prose;
    for (const std::string &line : lines_of(markdown)) {
        if (line.rfind("    ", 0) != 0) prose += line + ' ';
    }
    std::vector<std::string> shown = code_block_lines(markdown);
    const std::regex span("`([^`]+)`");
    for (auto it = std::sregex_iterator(prose.begin(), prose.end(), span); it != std::sregex_iterator();
         ++it) {
        shown.push_back((*it)[1]);
    }
    return shown;
}

// The files of the project a text names: the folders of the source tree, and
// the game's own folders as the notes name them within src/. "name.*" stands
// for the files of that name, whatever their extension; a bench or tool
// named without one is the program built from its source file.
bool names_a_project_file(const std::string &word, fs::path *path) {
    static const std::regex project_path(
        R"(^(\.ci|assets|bench|doc|packaging|scripts|src|tests|tools|web)/[\w./*-]*$)");
    static const std::regex game_path(
        R"(^(board|game|render|sound|replay|keeping|report|text|desktop)/[\w.*-]+$)");
    static const std::regex build_path(R"(^build/bin/[\w-]+$)");
    if (std::regex_match(word, project_path)) {
        *path = kProject / word;
    } else if (std::regex_match(word, game_path)) {
        *path = kProject / "src" / word;
    } else if (std::regex_match(word, build_path)) {
        *path = kBuildBin / fs::path(word).filename();
    } else {
        return false;
    }
    return true;
}

bool exists_as_named(const fs::path &path) {
    const std::string name = path.filename().string();
    const std::string folder = path.parent_path().filename().string();
    if (!path.has_extension() && (folder == "bench" || folder == "tools") && !fs::exists(path)) {
        return fs::exists(fs::path(path).replace_extension(".cpp"));
    }
    if (name.size() < 2 || name.compare(name.size() - 2, 2, ".*") != 0) {
        return fs::exists(path);
    }
    const std::string stem = name.substr(0, name.size() - 1);  // "headless."
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(path.parent_path(), error)) {
        if (entry.path().filename().string().rfind(stem, 0) == 0) return true;
    }
    return false;
}

// The program a shown command starts, and where its arguments begin; the
// play script hands its arguments to the game.
bool starts_a_program(const std::vector<std::string> &words, std::string *program, size_t *first_argument) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string name = fs::path(words[i]).filename().string();
        if (name == "twinflip" || name == "play.sh") {
            *program = kGame;
        } else if (name == "twinflip-code") {
            *program = kVerifier;
        } else if (name == "twinflip-server" || name == "server.sh") {
            *program = kServer;
        } else {
            continue;
        }
        *first_argument = i + 1;
        return true;
    }
    return false;
}

std::string options_of(const std::string &word) {
    return word.substr(0, word.find('='));  // "--record=FILE" names "--record"
}

bool is_option(const std::string &word) {
    return std::regex_match(word, std::regex(R"(^(--[a-z][a-z-]*(=.*)?|-[a-zA-Z])$)"));
}

// A command shown whole, that runs as it stands: no placeholder (FILE, N,
// CODE), no file of the reader's, no pipe or redirection around it.
bool runs_as_shown(const std::vector<std::string> &arguments) {
    for (const std::string &word : arguments) {
        if (std::regex_search(word, std::regex(R"(^[A-Z]+$|[./<>|;&])"))) return false;
        if (word.find("…") != std::string::npos) return false;
    }
    return true;
}

const std::string &help_of(const std::string &program) {
    static std::map<std::string, std::string> helps;
    std::string &help = helps[program];
    if (help.empty()) help = run_program(program, {"--help"}).out;
    return help;
}

bool help_names(const std::string &program, const std::string &option) {
    return std::regex_search(help_of(program), std::regex("(^|[\\s\\[|,])" + option + "([\\s\\]=|,]|$)"));
}

class ReadAsANewcomer : public ::testing::TestWithParam<const char *> {
protected:
    fs::path document() const { return kProject / GetParam(); }
    std::string text() const { return file_text(document()); }
};

TEST_P(ReadAsANewcomer, EveryLinkLeadsToAFileAndHeadingThatExist) {
    const std::string markdown = text();
    ASSERT_FALSE(markdown.empty()) << document();
    const std::regex link(R"(\]\(([^)\s]+)\))");
    for (auto it = std::sregex_iterator(markdown.begin(), markdown.end(), link); it != std::sregex_iterator();
         ++it) {
        const std::string target = (*it)[1];
        if (target.rfind("http", 0) == 0 || target.rfind("mailto:", 0) == 0) continue;
        const std::string file = target.substr(0, target.find('#'));
        const fs::path path = file.empty() ? document() : document().parent_path() / file;
        if (!fs::exists(path)) {
            ADD_FAILURE() << "the link to '" << target << "' leads to no file";
            continue;
        }
        if (target.find('#') != std::string::npos) {
            const std::string anchor = target.substr(target.find('#') + 1);
            EXPECT_EQ(anchors_of(file_text(path)).count(anchor), 1u)
                << "the link to '" << target << "' leads to no heading";
        }
    }
}

TEST_P(ReadAsANewcomer, EveryFileOfTheProjectItNamesIsThere) {
    for (const std::string &shown : shown_texts(text())) {
        for (std::string word : words_of(shown)) {
            while (!word.empty() && (word.back() == ',' || word.back() == ')')) word.pop_back();
            fs::path path;
            if (names_a_project_file(word, &path)) {
                EXPECT_TRUE(exists_as_named(path))
                    << "'" << word << "' (in `" << shown << "`) is not " << path;
            }
        }
    }
}

TEST_P(ReadAsANewcomer, EveryOptionItShowsIsOneTheProgramKnows) {
    for (const std::string &shown : shown_texts(text())) {
        const std::vector<std::string> words = words_of(shown);
        std::string program;
        size_t first_argument = 0;
        if (starts_a_program(words, &program, &first_argument)) {
            for (size_t i = first_argument; i < words.size(); ++i) {
                if (is_option(words[i])) {
                    EXPECT_TRUE(help_names(program, options_of(words[i])))
                        << "`" << shown << "`: " << words[i] << " is not in " << program << " --help";
                }
            }
        } else if (!words.empty() && words[0].rfind("--", 0) == 0 && is_option(words[0])) {
            // An option named on its own is one of the game's, the verifier's or the server's.
            const std::string option = options_of(words[0]);
            EXPECT_TRUE(help_names(kGame, option) || help_names(kVerifier, option) ||
                        help_names(kServer, option))
                << "`" << shown << "` is an option of none of the programs";
        }
    }
}

// The commands of the code blocks that run as they stand, run without a
// display as a player types them once the game is installed, or from the
// build folder (build/bin/twinflip) before: a command that plays gets as far
// as opening the window; every other one answers and succeeds.
TEST_P(ReadAsANewcomer, EveryCommandShownWholeRuns) {
    const std::string data = testing::TempDir() + "twinflip-documents-data";
    for (const std::string &shown : code_block_lines(text())) {
        const std::vector<std::string> words = words_of(shown);
        if (words.empty()) continue;
        std::string name = words[0];
        if (name.rfind("build/bin/", 0) == 0) name = name.substr(10);
        if (name != "twinflip" && name != "twinflip-code") continue;
        const std::vector<std::string> arguments(words.begin() + 1, words.end());
        if (!runs_as_shown(arguments)) continue;
        const ProgramRun run =
            run_program(name == "twinflip" ? kGame : kVerifier, arguments, {"XDG_DATA_HOME=" + data});
        const bool opened_a_window = run.err.find("cannot open a display") != std::string::npos;
        EXPECT_TRUE(run.status == 0 || opened_a_window)
            << "`" << shown << "` exits " << run.status << ": " << run.err;
    }
    fs::remove_all(data);
}

// The organisers' guide on its own example: its table of entries written
// out, each replay it names a kept replay drawing the code its row sends,
// and every twinflip-code command it shows run there as a shell runs it,
// redirections and all. Each succeeds.
TEST(OrganisersGuide, EveryCheckingCommandRunsOnItsExample) {
    const std::string guide = file_text((kProject / "doc/organisers.md").string());
    const fs::path folder = fs::path(testing::TempDir()) / "twinflip-guide-example";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The kept replays by the code each draws.
    std::map<std::string, std::string> by_code;
    for (const std::string &line : lines_of(file_text((kProject / "tests/replays/outcomes.tsv").string()))) {
        const std::vector<std::string> fields = words_of(line);
        if (fields.size() == 7 && fields[0][0] != '#') by_code[fields[5]] = fields[0];
    }
    const auto place = [&](const std::string &path, const std::string &code) {
        ASSERT_EQ(by_code.count(code), 1u) << "no kept replay draws " << code;
        fs::create_directories((folder / path).parent_path());
        fs::copy_file(kProject / "tests/replays" / by_code[code], folder / path);
    };
    std::string table;
    std::vector<std::string> commands;
    for (const std::string &line : code_block_lines(guide)) {
        if (line.rfind("entrant\t", 0) == 0 || (!table.empty() && line.find('\t') != std::string::npos)) {
            table += line + "\n";
            const std::vector<std::string> fields = words_of(line);
            if (line.rfind("entrant\t", 0) != 0) place(fields.back(), fields[fields.size() - 2]);
        } else if (line.rfind("twinflip-code ", 0) == 0) {
            commands.push_back(line);
            const std::vector<std::string> words = words_of(line);
            const auto replay = std::find(words.begin(), words.end(), "--replay");
            if (replay != words.end() && replay + 1 != words.end() && !fs::exists(folder / *(replay + 1))) {
                place(*(replay + 1), words.back());
            }
        }
    }
    std::ofstream(folder / "entries.tsv") << table;
    ASSERT_FALSE(commands.empty());
    for (const std::string &command : commands) {
        const ProgramRun run = run_program(
            "/bin/sh",
            {"-c", "cd '" + folder.string() + "' && PATH='" + kBuildBin.string() + "':\"$PATH\" " + command});
        EXPECT_EQ(run.status, 0) << "`" << command << "`: " << run.err;
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Documents, ReadAsANewcomer,
                         ::testing::Values("README.md", "HACKING.md", "doc/organisers.md",
                                           "doc/deploying.md"),
                         [](const auto &test) {
                             std::string name = fs::path(test.param).stem().string();
                             name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
                             return name;
                         });

// Each program and its manual page.
struct ManualPage {
    const std::string &program;
    const char *page;
    size_t statuses;  // the exit statuses it has at least
};
const ManualPage kManualPages[] = {{kGame, "doc/twinflip.6.in", 3},
                                   {kVerifier, "doc/twinflip-code.6.in", 3},
#ifdef TWINFLIP_SERVER_PROGRAM
                                   {kServer, "doc/twinflip-server.6.in", 2}
#endif
};

// Each program's manual page tells of every option its --help lists, long
// and short, as roff writes them ("\-\-scale").
TEST(ManualPages, TellOfEveryOptionTheHelpLists) {
    const std::regex option(R"((^|[\s\[|])(--?[a-zA-Z][a-z-]*))");
    for (const ManualPage &page : kManualPages) {
        const std::string manual = file_text(kProject / page.page);
        ASSERT_FALSE(manual.empty()) << page.page;
        const std::string &help = help_of(page.program);
        int options = 0;
        for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator();
             ++it) {
            std::string roff = (*it)[2];
            roff = std::regex_replace(roff, std::regex("-"), "\\-");
            EXPECT_NE(manual.find(roff), std::string::npos) << page.page << " does not name " << (*it)[2];
            options++;
        }
        EXPECT_GE(options, 4) << "no options read from " << page.program << " --help";
    }
}

// The first group of every match of the pattern in the text, in order.
std::vector<std::string> groups_of(const std::string &text, const std::regex &pattern) {
    std::vector<std::string> groups;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
        groups.push_back((*it)[1]);
    }
    return groups;
}

// The exit statuses each program's --help lists ("Exit status: 0 ...; 2
// ...") are the ones its manual page tells of, as ".TP" and ".B 2" under
// EXIT STATUS, in the same order.
TEST(ManualPages, TellOfTheExitStatusesTheHelpLists) {
    for (const ManualPage &page : kManualPages) {
        const std::string &help = help_of(page.program);
        const size_t listed = help.find("Exit status:");
        ASSERT_NE(listed, std::string::npos) << page.program << " --help names no exit status";
        std::string paragraph = help.substr(listed, help.find("\nThe manual page", listed) - listed);
        std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
        const std::vector<std::string> in_help = groups_of(paragraph, std::regex(R"((?:: |; )(\d+) )"));

        const std::string manual = file_text(kProject / page.page);
        const size_t section = manual.find("\n.SH EXIT STATUS\n");
        ASSERT_NE(section, std::string::npos) << page.page << " has no EXIT STATUS";
        const std::vector<std::string> in_manual =
            groups_of(manual.substr(section, manual.find("\n.SH ", section + 1) - section),
                      std::regex(R"(\n\.TP\n\.B (\d+)\n)"));
        EXPECT_GE(in_help.size(), page.statuses) << paragraph;
        EXPECT_EQ(in_help, in_manual) << page.program << " --help against " << page.page;
    }
}

}  // namespace
