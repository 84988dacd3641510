/*
 * Reads a transcript file back into records: the constructor splits the text at newlines, and
 * parse_record splits each line at tabs and undoes the backslash escapes. all and find scan the
 * records in file order, and body reads a file named in the sixth field of a record, relative to
 * the transcript's folder.
 */
#include "transcript.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace hub::test_support {

namespace {

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty string, so no records.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Fields are split at tabs; \\ \t \n \r stand for themselves, and \0 for a missing string.
TranscriptRecord parse_record(std::string_view line) {
    // Starts with one field, so even an empty line yields a record with one empty field and
    // front() is always valid.
    TranscriptRecord fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            if (next == 't') fields.back() += '\t';
            else if (next == 'n') fields.back() += '\n';
            else if (next == 'r') fields.back() += '\r';
            else if (next != '0') fields.back() += next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

Transcript::Transcript(const std::filesystem::path& file) : folder_(file.parent_path()) {
    const std::string text = read_file(file);
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline runs to the text's end, since npos is clamped to size. A
        // trailing newline makes no extra empty record, because start then equals size.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        records_.push_back(parse_record(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
}

std::vector<TranscriptRecord> Transcript::all(std::string_view name) const {
    std::vector<TranscriptRecord> out;
    for (const auto& record : records_) {
        if (record.front() == name) out.push_back(record);
    }
    return out;
}

int Transcript::find(const std::vector<std::string>& leading, int from) const {
    for (int i = std::max(from, 0); i < static_cast<int>(records_.size()); ++i) {
        const auto& record = records_[static_cast<std::size_t>(i)];
        // Records shorter than leading are skipped. An empty leading matches at the first index
        // from max(from, 0).
        if (record.size() < leading.size()) continue;
        if (std::equal(leading.begin(), leading.end(), record.begin())) return i;
    }
    return -1;
}

std::string Transcript::body(const TranscriptRecord& response) const {
    // The sixth field, response[5], names the body file; a record with fewer than six fields gives
    // an empty body.
    return response.size() > 5 ? read_file(folder_ / response[5]) : std::string();
}

}  // namespace hub::test_support
