/* The self-test's host: a window, the web view in it and the host's handlers. */
#ifndef SELFTEST_HOST_H
#define SELFTEST_HOST_H

#include "webview2_declarations.h"

typedef struct HostRun {
  HWND window;
  Environment* environment;
  Controller* controller;
  WebView* webview;
  Settings3* settings;
  Token resource_token;
  int failures;
  int inside_runtime;          /* > 0 while a call into the runtime is under way */
  HRESULT other_thread_result; /* of a call made from another thread */
  bool window_closed;
  WCHAR later_file[MAX_PATH];  /* made from a timer, when the page asks with "later:<path>" */
} HostRun;

extern HostRun host;

/* Counts and prints a failed expectation. */
void host_check(bool ok, const char* what);
/* Asks the runtime for an environment, with the host's options and handler. */
HRESULT host_call_entry(CreateEnvironmentEntry entry, LPCWSTR user_data_folder);
/* Creates the window and asks the runtime for an environment; the rest follows from the
   handlers. Gives the entry point's own answer. */
HRESULT host_start(CreateEnvironmentEntry entry, LPCWSTR user_data_folder);
/* Runs the message loop until the window is gone or `limit_ms` has passed, then lets the
   runtime's queued work finish. False on the time limit. */
bool host_run_loop(DWORD limit_ms);
/* Every handler and the options object are back at the one reference the host holds. */
bool host_objects_released(void);

#endif
