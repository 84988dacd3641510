#pragma once
// The platform's failures: every call here that can fail answers a Result or a Status whose
// failure carries the error as its code, for callers that decide by it, and its text.

#include <string>
#include <system_error>

#include "result/result.hpp"

namespace hub::platform {

// The system's message for an error code, trailing line break removed, followed by
// " (os error <code>)": for example "No such file or directory (os error 2)".
std::string describe_os_error(int code);

// The same for the calling thread's last error (errno on POSIX, GetLastError on Windows).
std::string describe_last_os_error();

// An error code described by its own category: a system error as above, a C library
// (errno) value by the C library's text, so that the two numbering schemes never mix where
// they differ (on Windows). Any other category's message stands alone.
std::string describe_error(const std::error_code& error);

// A failure with `error` as its code and describe_error's text.
Failure os_failure(const std::error_code& error);

// The same for a system error number (errno on POSIX, GetLastError on Windows).
Failure os_failure(int system_code);

// The calling thread's last error as a failure.
Failure last_os_failure();

// The platform's own errors, each described by its message alone.
// Something that is neither a regular file nor a directory where a file is read: "not a
// regular file".
std::error_code not_a_regular_file();
// A wait that reached its end before what it waited for came: "timed out".
std::error_code timed_out();

}  // namespace hub::platform
