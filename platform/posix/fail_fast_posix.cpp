/*
 * Ends the process at once through std::abort, skipping normal exit handlers.
 */
#include "platform/fail_fast.hpp"

#include <cstdlib>

namespace hub::platform {

void fail_fast() { std::abort(); }

}  // namespace hub::platform
