#pragma once
// The stand-in runtime's transcript, read back: one record a line, its fields unescaped.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hub::test_support {

using TranscriptRecord = std::vector<std::string>;

class Transcript {
public:
    explicit Transcript(const std::filesystem::path& file);

    const std::vector<TranscriptRecord>& records() const { return records_; }
    // Every record whose first field is `name`, in order.
    std::vector<TranscriptRecord> all(std::string_view name) const;
    // The index of the first record from `from` on whose first fields are `leading`, or -1.
    int find(const std::vector<std::string>& leading, int from = 0) const;
    // A body file a resource-response record names, read whole.
    std::string body(const TranscriptRecord& response) const;

private:
    std::filesystem::path folder_;
    std::vector<TranscriptRecord> records_;
};

}  // namespace hub::test_support
