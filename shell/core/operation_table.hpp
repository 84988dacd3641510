/*
 * Maps host operation names to handlers. Adding a name that already exists replaces its handler,
 * and a lookup of an unknown name gives null.
 */
#pragma once
// The host operations that exist, by name.

#include <map>
#include <string>
#include <string_view>

#include "core/plugin.hpp"

namespace hub::shell {

class OperationTable {
public:
    void add(std::string name, HostOperation operation) { operations_.insert_or_assign(std::move(name), std::move(operation)); }
    const HostOperation* find(std::string_view name) const {
        const auto it = operations_.find(name);
        return it == operations_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, HostOperation, std::less<>> operations_;
};

}  // namespace hub::shell
