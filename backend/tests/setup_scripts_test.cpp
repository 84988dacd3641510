// Static checks over the setup scripts in resources/ and their guides: what Windows
// PowerShell 5.1 needs of the files, and what a reading of the code tells without running it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/catalogue/catalogue.hpp"
#include "support/powershell_code.hpp"
#include "test_support/scratch_directory.hpp"
#include "text/utf8.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = HUB_RESOURCES_DIR;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

struct Script {
    std::string path;                 // relative to resources/, with "/"
    std::string bytes;                // the file as it is
    std::vector<std::string> text;    // its lines
    std::vector<std::string> code;    // the same lines with strings and comments blanked
};

Script load(const std::string& relative) {
    Script s{relative, test_support::read_bytes(kResources / relative), {}, {}};
    s.text = lines_of(s.bytes);
    s.code = lines_of(test_support::powershell_code(s.bytes));
    return s;
}

std::vector<Script> every_script() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(kResources)) {
        if (entry.path().extension() == ".ps1") paths.push_back(entry.path().lexically_relative(kResources).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Script> scripts;
    for (const auto& path : paths) scripts.push_back(load(path));
    return scripts;
}

bool is_setup_script(const Script& s) { return s.path.find("/setup-") != std::string::npos; }

bool starts_with_tag(std::string_view text) {
    for (std::string_view tag : {"[*]", "[OK]", "[!]", "[X]"}) {
        if (text.substr(0, tag.size()) == tag) return true;
    }
    return false;
}

// A line of code that starts another program: the call operator, Start-Process, a shared
// function that runs winget or npm, or a program named at the start of a statement.
const std::regex kProgramStart(
    R"((^|[\s;({|=])(&\s*[\w$'"]|Start-Process\b|Install-WingetPackage\b|Initialize-NodeJs\b|Install-NpmPackage\b))"
    R"(|(^|[;{|])\s*(winget|npm|git|node|cmd|powershell|claude|reg|wsl)(\.exe|\.cmd)?\s)",
    std::regex::icase);

TEST(SetupScripts, EveryCatalogueToolHasItsScriptAndGuide) {
    for (const auto& tool : tool_catalogue()) {
        ASSERT_TRUE(tool.install_script) << tool.id;
        const fs::path script = kResources / *tool.install_script;
        EXPECT_TRUE(fs::is_regular_file(script)) << script;
        EXPECT_TRUE(fs::is_regular_file(script.parent_path() / "README.md")) << tool.id;
    }
}

// Windows PowerShell 5.1 reads a script without a byte-order mark in the legacy code page, and
// knows none of PowerShell 7's operators.
TEST(SetupScripts, FilesAreWhatWindowsPowerShellReads) {
    const std::regex powershell7_only(R"(&&|\|\||\?\?|\?\.)");
    const auto scripts = every_script();
    ASSERT_GE(scripts.size(), 19u);
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.path);
        EXPECT_EQ(s.bytes.substr(0, 3), "\xEF\xBB\xBF") << "UTF-8 byte-order mark";
        EXPECT_TRUE(utf8::is_valid(s.bytes));
        for (std::size_t i = 0; i < s.bytes.size(); ++i) {
            const bool lone_lf = s.bytes[i] == '\n' && (i == 0 || s.bytes[i - 1] != '\r');
            const bool lone_cr = s.bytes[i] == '\r' && (i + 1 == s.bytes.size() || s.bytes[i + 1] != '\n');
            ASSERT_FALSE(lone_lf || lone_cr) << "line ends must be CRLF, byte " << i;
        }
        EXPECT_TRUE(s.bytes.ends_with("\r\n"));
        for (std::size_t i = 0; i < s.code.size(); ++i) {
            EXPECT_FALSE(std::regex_search(s.code[i], powershell7_only)) << "line " << i + 1 << ": " << s.text[i];
        }
        if (is_setup_script(s)) {
            EXPECT_NE(s.bytes.find("[Console]::OutputEncoding ="), std::string::npos) << "UTF-8 output";
        }
    }
}

TEST(SetupScripts, DotSourcedFilesExistAndWingetRunsOnlyThroughTheSharedFunction) {
    const std::regex dot_source(R"(Join-Path \$PSScriptRoot '([^']+)')");
    const std::regex winget_in_code(R"(\bwinget\b|1978\d{6})", std::regex::icase);
    for (const auto& s : every_script()) {
        SCOPED_TRACE(s.path);
        const fs::path dir = (kResources / s.path).parent_path();
        for (std::size_t i = 0; i < s.text.size(); ++i) {
            std::smatch m;
            if (s.code[i].find("Join-Path") != std::string::npos && std::regex_search(s.text[i], m, dot_source)) {
                std::string target = m[1];
                std::replace(target.begin(), target.end(), '\\', '/');
                EXPECT_TRUE(fs::is_regular_file(dir / target)) << s.text[i];
            }
            if (s.path != "common/winget.ps1") {
                EXPECT_FALSE(std::regex_search(s.code[i], winget_in_code)) << "line " << i + 1 << ": " << s.text[i];
            }
        }
    }
}

// The last thing a script prints before it exits is what the user reads first: it must carry a
// tag. Before each `exit`, the nearest output is a string at the start of a statement (alone or
// through Log) or a shared function, which tags its own lines.
TEST(SetupScripts, EveryExitFollowsATaggedLine) {
    const std::regex exit_statement(R"((^|[\s;{])exit(\s+-?\d+)?\s*($|[;}]))");
    const std::regex statement_string(R"((^|[{;]|\belse\b)\s*(Log\s+)?(['"]))");
    const std::regex shared_function(R"(\b(Install-WingetPackage|Initialize-NodeJs|Install-NpmPackage|Backup-File)\b)");
    int exits = 0;
    for (const auto& s : every_script()) {
        if (!is_setup_script(s)) continue;
        SCOPED_TRACE(s.path);
        for (std::size_t line = 0; line < s.code.size(); ++line) {
            std::smatch exit_match;
            if (!std::regex_search(s.code[line], exit_match, exit_statement)) continue;
            ++exits;
            std::optional<std::string> output;
            for (std::size_t l = line + 1; l-- > 0 && !output;) {
                const std::size_t end = l == line ? static_cast<std::size_t>(exit_match.position(0)) : std::string::npos;
                const std::string code = s.code[l].substr(0, end);
                std::ptrdiff_t quote = -1;
                for (auto it = std::sregex_iterator(code.begin(), code.end(), statement_string); it != std::sregex_iterator(); ++it) {
                    quote = it->position(3);
                }
                if (quote >= 0) {
                    output = s.text[l].substr(static_cast<std::size_t>(quote) + 1);
                } else if (std::regex_search(code, shared_function)) {
                    output = "[OK] (shared function)";
                }
            }
            ASSERT_TRUE(output) << "nothing printed before the exit on line " << line + 1;
            EXPECT_TRUE(starts_with_tag(*output)) << "line " << line + 1 << " exits after: " << *output;
        }
    }
    EXPECT_GT(exits, 17);
}

// A secret form value (a password field) must not reach the programs a script starts: the
// script drops it from its environment before the first one, and never writes it into a
// string or onto a command line.
TEST(SetupScripts, SecretFormValuesLeaveTheEnvironmentBeforeAnyProgramStarts) {
    int secrets = 0;
    for (const auto& tool : tool_catalogue()) {
        for (const auto& field : tool.form) {
            if (field.kind != "password") continue;
            ++secrets;
            const Script s = load(*tool.install_script);
            SCOPED_TRACE(s.path + " " + field.key);
            const std::regex removal(R"(Remove-Item\s.*Env:\\?)" + field.key + R"(\b|\$env:)" + field.key + R"(\s*=\s*\$null)",
                                     std::regex::icase);
            const std::regex mention(R"(\$\{?env:)" + field.key + R"(\b)", std::regex::icase);
            std::optional<std::size_t> removed, first_program;
            for (std::size_t i = 0; i < s.text.size(); ++i) {
                const bool is_code = s.code[i].find_first_not_of(" \t") != std::string::npos;
                if (!removed && is_code && std::regex_search(s.text[i], removal)) removed = i;
                if (!first_program && std::regex_search(s.code[i], kProgramStart)) first_program = i;
                if (std::regex_search(s.text[i], mention)) {
                    EXPECT_TRUE(std::regex_search(s.code[i], mention)) << "inside a string, line " << i + 1;
                    EXPECT_FALSE(std::regex_search(s.code[i], kProgramStart)) << "on a command line, line " << i + 1;
                }
            }
            ASSERT_TRUE(removed) << "never removed from the environment";
            ASSERT_TRUE(first_program);
            EXPECT_LT(*removed, *first_program) << "removed on line " << *removed + 1 << ", a program starts on line "
                                                << *first_program + 1 << ": " << s.text[*first_program];
        }
    }
    EXPECT_GT(secrets, 0);
}

// The guides quote with corner brackets 「」; straight and curly double quotes stay in code only.
TEST(Guides, QuoteWithCornerBrackets) {
    int guides = 0;
    for (const auto& entry : fs::directory_iterator(kResources)) {
        const fs::path guide = entry.path() / "README.md";
        if (!entry.is_directory() || !fs::is_regular_file(guide)) continue;
        ++guides;
        const auto lines = lines_of(test_support::read_bytes(guide));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].starts_with("    ")) continue;  // a code block
            std::string prose;
            bool in_code = false;
            for (char c : lines[i]) {
                if (c == '`') in_code = !in_code;
                else if (!in_code) prose += c;
            }
            for (std::string_view quote : {"\"", "\u201C", "\u201D"}) {
                EXPECT_EQ(prose.find(quote), std::string::npos) << guide << ":" << i + 1 << ": " << lines[i];
            }
        }
    }
    EXPECT_EQ(guides, 17);
}

}  // namespace
}  // namespace hub
