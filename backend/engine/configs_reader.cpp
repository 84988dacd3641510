// The strict reading rules of configs.json.
#include <set>
#include <utility>

#include "common/unicode_text.hpp"
#include "engine/saved_configs.hpp"

namespace hub {

namespace {

using json::Json;

// Records every key that occurs more than once in one object, with the JSON pointer of that
// object. The document itself keeps the last value, which is right for an env but not for
// the keys that must occur once.
class DuplicateKeyFinder {
public:
    // Asks whether `key` occurred more than once in the object at `object_pointer`, where "" is
    // the root object and the pointer uses the same "~0"/"~1" escaping as `escaped`; the key is
    // compared unescaped.
    bool has_duplicate(const std::string& object_pointer, const std::string& key) const {
        return duplicates_.contains({object_pointer, key});
    }

    // Every scalar event still goes through next_pointer, so an array's index advances past
    // scalars; without it, a later container in the same array would be filed under the wrong
    // index.
    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(Json::number_integer_t) { return scalar(); }
    bool number_unsigned(Json::number_unsigned_t) { return scalar(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return scalar(); }
    bool string(Json::string_t&) { return scalar(); }
    bool binary(Json::binary_t&) { return scalar(); }
    // The new container's pointer is worked out before its frame is pushed, so it names the
    // container's place in its parent.
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // The frame's key set spots repeats; member_pointer_ is left for the value event that follows.
    // For example, key "env" inside the object at "/configs/0" gives "/configs/0/env".
    bool key(Json::string_t& name) {
        Frame& frame = frames_.back();
        if (!frame.keys.insert(name).second) duplicates_.emplace(frame.pointer, name);
        member_pointer_ = frame.pointer + "/" + escaped(name);
        return true;
    }
    // Returning false makes sax_parse stop and report failure.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // One frame per open container; `keys` and `next_index` are used only for objects and arrays
    // respectively.
    struct Frame {
        bool object = false;
        std::string pointer;
        std::set<std::string> keys;
        std::size_t next_index = 0;
    };

    // Escapes one pointer token: "a/b~" becomes "a~1b~0".
    static std::string escaped(const std::string& token) {
        std::string out;
        for (const char c : token) {
            if (c == '~') {
                out += "~0";
            } else if (c == '/') {
                out += "~1";
            } else {
                out += c;
            }
        }
        return out;
    }

    // The pointer of the value that starts now.
    std::string next_pointer() {
        // The root value has the empty pointer.
        if (frames_.empty()) return "";
        Frame& frame = frames_.back();
        if (frame.object) return member_pointer_;
        // The post-increment gives the first element "/0" and the next one "/1".
        return frame.pointer + "/" + std::to_string(frame.next_index++);
    }
    bool scalar() {
        next_pointer();
        return true;
    }
    bool open(bool object) {
        std::string pointer = next_pointer();
        frames_.push_back({object, std::move(pointer), {}, 0});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }

    std::vector<Frame> frames_;
    std::string member_pointer_;
    std::set<std::pair<std::string, std::string>> duplicates_;
};

// Reads the already parsed document, and consults the finder only for the keys that must occur
// once; env keys may repeat.
class ConfigsInterpreter {
public:
    explicit ConfigsInterpreter(const DuplicateKeyFinder& duplicates) : duplicates_(duplicates) {}

    std::optional<std::vector<SavedConfig>> configs_file(const Json& document) const {
        if (document.is_object()) {
            const auto list = document.find("configs");
            // A missing or repeated "configs" rejects the whole file.
            if (list == document.end() || duplicates_.has_duplicate("", "configs")) return std::nullopt;
            return configs_list(*list, "/configs");
        }
        // A top-level array of exactly one element is also accepted: that element, at "/0", is
        // read as the configs list.
        if (document.is_array() && document.size() == 1) return configs_list(document[0], "/0");
        return std::nullopt;
    }

private:
    // One bad entry rejects the whole list; an empty array gives an empty vector.
    std::optional<std::vector<SavedConfig>> configs_list(const Json& list, const std::string& pointer) const {
        if (!list.is_array()) return std::nullopt;
        std::vector<SavedConfig> configs;
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto config = saved_config(list[i], pointer + "/" + std::to_string(i));
            if (!config) return std::nullopt;
            configs.push_back(std::move(*config));
        }
        return configs;
    }

    // An entry is either an object with "name" and "env", any other members being ignored, or a
    // two-element array [name, env], which has no keys to repeat.
    std::optional<SavedConfig> saved_config(const Json& entry, const std::string& pointer) const {
        const Json* name = nullptr;
        const Json* env = nullptr;
        if (entry.is_object()) {
            const auto name_member = entry.find("name");
            const auto env_member = entry.find("env");
            if (name_member == entry.end() || env_member == entry.end()) return std::nullopt;
            if (duplicates_.has_duplicate(pointer, "name") || duplicates_.has_duplicate(pointer, "env")) {
                return std::nullopt;
            }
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
            // A non-string env value rejects the entry, and with it the file.
            if (!value.is_string()) return std::nullopt;
            config.env.emplace(key, value.get<std::string>());
        }
        return config;
    }

    const DuplicateKeyFinder& duplicates_;
};

}  // namespace

// Any failure gives nullopt with no reason: invalid UTF-8, text the strict parser refuses, or a
// shape the interpreter refuses. The SAX pass reads the same text a second time, only to record
// duplicate keys.
std::optional<std::vector<SavedConfig>> read_saved_configs(std::string_view text) {
    if (!text::is_valid_utf8(text)) return std::nullopt;
    auto document = json::parse_strict(text);
    if (!document) return std::nullopt;
    DuplicateKeyFinder duplicates;
    if (!Json::sax_parse(text.begin(), text.end(), &duplicates)) return std::nullopt;
    return ConfigsInterpreter(duplicates).configs_file(*document);
}

}  // namespace hub
