/*
 * Maps a creation failure to the host's response: E_ABORT is a cancellation, ERROR_INVALID_STATE a
 * shared data folder, and any other error is retried only while failures is below 2.
 */
#include "webview2/runtime_failures.hpp"

namespace hub::shell::webview {

CreationOutcome creation_outcome(HRESULT error, int failures) {
    if (error == E_ABORT) return CreationOutcome::cancelled;
    if (error == HRESULT_FROM_WIN32(ERROR_INVALID_STATE)) return CreationOutcome::data_folder_in_use;
    return failures < 2 ? CreationOutcome::retry : CreationOutcome::failed;
}

}  // namespace hub::shell::webview
