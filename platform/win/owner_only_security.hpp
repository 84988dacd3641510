#pragma once
// Security attributes that give the current user alone full access, with no entries
// inherited from the parent directory: how a new file of secrets is created.

#include <windows.h>

#include <system_error>
#include <vector>

namespace hub::platform {

class OwnerOnlySecurity {
public:
    OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

    // Why it could not be built; the attributes are not to be used then.
    const std::error_code& error() const { return error_; }
    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

private:
    std::vector<unsigned char> user_;  // TOKEN_USER of this process
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
    std::error_code error_;
};

}  // namespace hub::platform
