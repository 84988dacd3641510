#pragma once
// Security attributes that give the current user alone full access, with no entries
// inherited from the parent directory: how a new file of secrets is created.

#include <windows.h>

#include <vector>

#include "platform/os_error.hpp"

namespace hub::platform {

class OwnerOnlySecurity {
public:
    OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

    // Whether it could be built; the attributes are not to be used when it failed.
    const Status& status() const { return status_; }
    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

private:
    std::vector<unsigned char> user_;  // TOKEN_USER of this process
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
    Status status_;
};

}  // namespace hub::platform
