// The program registers itself as the user's handler of the scheme, and the desktop then
// starts it with the link as its one argument, whatever its path holds. The Windows
// counterpart: url_scheme_registration_win_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "test_support/program_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::run_program;
using test_support::ScratchDirectory;

class UrlSchemeRegistration : public ::testing::Test {
protected:
    // A copy of the probe at `directory`/probe.
    fs::path install_probe(const std::string& directory) const {
        const fs::path program = scratch_ / directory / "probe";
        fs::create_directories(program.parent_path());
        fs::copy_file(HUB_URL_SCHEME_PROBE, program);
        return program;
    }

    ScratchDirectory scratch_;
    std::map<std::string, std::string> env_{
        {"HOME", scratch_.path()},
        {"XDG_DATA_HOME", scratch_ / "data"},
        {"XDG_CONFIG_HOME", scratch_ / "config"},
        {"XDG_DATA_DIRS", scratch_ / "no-system-entries"},
        {"PROBE_RECORD", scratch_ / "record"},
    };
};

TEST_F(UrlSchemeRegistration, DesktopStartsTheRegisteredProgramWithTheLinkAsItsOneArgument) {
    const std::string others = "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\ntext/html=web.desktop\n";
    scratch_.write("config/mimeapps.list", others);
    run_program({install_probe("old place").string(), "register"}, env_);
    // Moved: the next start writes the new path over the old one.
    const fs::path program = install_probe("it's \"my\" apps $x\\y");
    ASSERT_EQ(run_program({program.string(), "register"}, env_).output, "0\n");

    const std::string entry = read_bytes(scratch_ / "data/applications/com.example.probe.desktop");
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/mirecastle;\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("old place"), std::string::npos) << entry;
    EXPECT_EQ(read_bytes(scratch_ / "config/mimeapps.list"),
              "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
              "x-scheme-handler/mirecastle=com.example.probe.desktop;\ntext/html=web.desktop\n");
    EXPECT_EQ(run_program({"/bin/sh", "-c", "xdg-mime query default x-scheme-handler/mirecastle"}, env_).output,
              "com.example.probe.desktop\n");

    const std::string link = "mirecastle://install?pkg=a%20b&x=$y";
    ASSERT_EQ(run_program({"/bin/sh", "-c", "exec gio open \"$0\"", link}, env_).exit_code, 0);
    const fs::path record = scratch_ / "record";
    for (int i = 0; i < 200 && read_bytes(record).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(read_bytes(record), "1\n" + link + "\n");
}

}  // namespace
}  // namespace hub
