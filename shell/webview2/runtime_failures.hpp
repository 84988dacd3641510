#pragma once
// What the host does about the failures the runtime reports, as the runtime's vendor
// documents it: a creation cancelled by the window's end ends nothing, and one that failed is
// tried once more from a new environment. (A browser process that keeps exiting is given up
// on by the shared RestartLimit.)

#include <windows.h>

namespace hub::shell::webview {

enum class CreationOutcome {
    cancelled,           // E_ABORT: the window went while its web view was being made
    retry,               // from a new environment: an update may have removed the old one's version
    data_folder_in_use,  // another program uses the data folder with other settings: no retry helps
    failed,
};

// A controller creation completed with the failure `error`, the `failures`-th in a row in its
// window: one try more, then the fatal path.
CreationOutcome creation_outcome(HRESULT error, int failures);

}  // namespace hub::shell::webview
