// The names of the temporary files whole-file writes go through, and whose writer a name tells.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/temporary_files.hpp"

namespace hub {
namespace {

// Reads the writer back only from a name of the exact form ".", base name, ".tmp-", writer, "-",
// second number, for the base name given.
TEST(TemporaryFiles, NamesCarryTheWriterAndNothingElseMatches) {
    EXPECT_EQ(platform::temporary_file_name("settings.json", 12, 3), ".settings.json.tmp-12-3");
    // Writers past 32 bits are kept; a missing or empty number, a leading zero, a letter, a third
    // number, no leading dot or another base name gives nullopt.
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {".settings.json.tmp-12-3", 12},
        {".settings.json.tmp-4294967296-0", 4294967296},
        {".settings.json.tmp-12", std::nullopt},
        {".settings.json.tmp-12-", std::nullopt},
        {".settings.json.tmp--3", std::nullopt},
        {".settings.json.tmp-012-3", std::nullopt},
        {".settings.json.tmp-1a-3", std::nullopt},
        {".settings.json.tmp-12-3-4", std::nullopt},
        {"settings.json.tmp-12-3", std::nullopt},
        {".settings.json.bak.1.tmp-12-3", std::nullopt},
        {".settings.jsonx.tmp-12-3", std::nullopt},
        {".configs.json.tmp-12-3", std::nullopt},
    };
    for (const auto& [name, writer] : cases) {
        // The streamed name tells which case failed.
        EXPECT_EQ(platform::temporary_file_writer(name, "settings.json"), writer) << name;
    }
}

}  // namespace
}  // namespace hub
