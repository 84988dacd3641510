// The strict reading rules of configs.json.
#include <vector>

#include "text/utf8.hpp"
#include "engine/saved_configs/saved_configs.hpp"

namespace hub {

namespace {

using json::Json;

// Finds, in one pass over the text, the keys that must occur once but occur more often: the
// top-level "configs", and "name" or "env" in an entry of the configurations list. The
// document itself keeps only the last value of a repeated key. Each open level costs the
// same few bytes, so time and memory stay linear in the text's length.
class RepeatedKeyFinder {
public:
    bool configs_repeated() const { return configs_repeated_; }
    // Entries past the end of the vector had no repeated key, since mark_entry only grows it as
    // far as an entry that had one.
    bool entry_key_repeated(std::size_t entry) const {
        return entry < entry_repeated_.size() && entry_repeated_[entry];
    }

    // These handlers follow nlohmann's SAX interface; a scalar only advances its parent's element
    // count, and returning true lets the parse go on.
    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(Json::number_integer_t) { return scalar(); }
    bool number_unsigned(Json::number_unsigned_t) { return scalar(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return scalar(); }
    bool string(Json::string_t&) { return scalar(); }
    bool binary(Json::binary_t&) { return scalar(); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // At depth one a key is a top-level member, and "configs" seen a second time sets the flag.
    // Deeper, only keys directly in a list entry count, so a "name" inside env or deeper is
    // ignored.
    bool key(Json::string_t& name) {
        Level& level = levels_.back();
        level.member_is_configs = false;
        if (levels_.size() == 1) {
            if (name == "configs") {
                configs_repeated_ = configs_repeated_ || level.seen_configs;
                level.seen_configs = level.member_is_configs = true;
            }
        } else if (level.entry && (name == "name" || name == "env")) {
            bool& seen = name == "name" ? level.seen_name : level.seen_env;
            if (seen) mark_entry(level.entry_index);
            seen = true;
        }
        return true;
    }
    // Returning false stops the parse, and sax_parse then reports failure.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Level {
        bool object = false;
        bool list = false;   // the configurations list
        bool entry = false;  // an object in that list
        std::size_t entry_index = 0;
        std::size_t next_element = 0;  // arrays: the index of the next element
        bool member_is_configs = false;  // top level: the current member is "configs"
        bool seen_configs = false;
        bool seen_name = false;
        bool seen_env = false;
    };

    // Where the value that starts now stands: whether it is the list, and its index.
    struct Place {
        bool in_list = false;
        bool is_list = false;
        std::size_t index = 0;
    };

    // Called once as each value starts; under an array it takes the next index, so element 3 of
    // the list gets index 3, which becomes that entry's entry_index.
    Place next_place() {
        Place place;
        if (levels_.empty()) return place;
        Level& parent = levels_.back();
        if (!parent.object) place.index = parent.next_element++;
        place.in_list = parent.list;
        // The list is either the value of the top-level "configs" member or, when the top level is
        // an array, its first element: the same two shapes ConfigsInterpreter accepts.
        place.is_list = levels_.size() == 1 && (parent.object ? parent.member_is_configs : place.index == 0);
        return place;
    }
    bool scalar() {
        next_place();
        return true;
    }
    bool open(bool object) {
        const Place place = next_place();
        Level level;
        level.object = object;
        level.list = place.is_list && !object;
        level.entry = place.in_list && object;
        level.entry_index = place.index;
        levels_.push_back(level);
        return true;
    }
    bool close() {
        levels_.pop_back();
        return true;
    }
    void mark_entry(std::size_t entry) {
        // Grows the vector with false up to this entry, so marking entry 5 first gives six flags
        // with only the last one set.
        if (entry_repeated_.size() <= entry) entry_repeated_.resize(entry + 1);
        entry_repeated_[entry] = true;
    }

    std::vector<Level> levels_;
    bool configs_repeated_ = false;
    std::vector<bool> entry_repeated_;
};

class ConfigsInterpreter {
public:
    explicit ConfigsInterpreter(const RepeatedKeyFinder& repeated) : repeated_(repeated) {}

    // Accepts either an object holding "configs" or a one-element array holding the list; any
    // other top-level shape is rejected.
    std::optional<std::vector<SavedConfig>> configs_file(const Json& document) const {
        if (document.is_object()) {
            const auto list = document.find("configs");
            // The parsed document kept only the last "configs", so a repeat found by the finder
            // must reject the whole file.
            if (list == document.end() || repeated_.configs_repeated()) return std::nullopt;
            return configs_list(*list);
        }
        if (document.is_array() && document.size() == 1) return configs_list(document[0]);
        return std::nullopt;
    }

private:
    std::optional<std::vector<SavedConfig>> configs_list(const Json& list) const {
        if (!list.is_array()) return std::nullopt;
        std::vector<SavedConfig> configs;
        // One bad entry rejects the whole list rather than being skipped.
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto config = saved_config(list[i], i);
            if (!config) return std::nullopt;
            configs.push_back(std::move(*config));
        }
        return configs;
    }

    std::optional<SavedConfig> saved_config(const Json& entry, std::size_t index) const {
        const Json* name = nullptr;
        const Json* env = nullptr;
        if (entry.is_object()) {
            const auto name_member = entry.find("name");
            const auto env_member = entry.find("env");
            if (name_member == entry.end() || env_member == entry.end()) return std::nullopt;
            // index is the entry's position in the list, the same number the finder recorded,
            // which is how the two passes line up.
            if (repeated_.entry_key_repeated(index)) return std::nullopt;
            name = &*name_member;
            env = &*env_member;
        } else if (entry.is_array() && entry.size() == 2) {
            name = &entry[0];
            env = &entry[1];
        } else {
            return std::nullopt;
        }
        if (!name->is_string() || !env->is_object()) return std::nullopt;
        SavedConfig config{name->get<std::string>(), {}};
        for (const auto& [key, value] : env->items()) {
            // Every env value must be a string; a number or null anywhere rejects the entry and
            // thus the file.
            if (!value.is_string()) return std::nullopt;
            config.env.emplace(key, value.get<std::string>());
        }
        return config;
    }

    const RepeatedKeyFinder& repeated_;
};

}  // namespace

std::optional<std::vector<SavedConfig>> read_saved_configs(std::string_view text) {
    // Three passes over the same text: a UTF-8 check, a strict parse into a document, then a SAX
    // pass whose only job is to find repeated keys.
    if (!utf8::is_valid(text)) return std::nullopt;
    auto document = json::parse_strict(text);
    if (!document) return std::nullopt;
    RepeatedKeyFinder repeated;
    if (!Json::sax_parse(text.begin(), text.end(), &repeated)) return std::nullopt;
    return ConfigsInterpreter(repeated).configs_file(*document);
}

}  // namespace hub
