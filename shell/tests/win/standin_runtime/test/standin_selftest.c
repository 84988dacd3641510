/* Self-test of the stand-in runtime: a host in miniature finds the runtime through the
   registry as a host does, drives a scenario through it and checks the transcript.

     standin_selftest --work DIR [--case NAME]    runs a case of the table below (default:
                                                  the page's whole round, ending in a close)
     standin_selftest --expect-absent             no runtime is registered any more */
#include "selftest_host.h"
#include "transcript_check.h"

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* Registry subkey name used under both ClientState and Clients when looking for the runtime. */
#define CHANNEL L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

/* `size` leaves room for a terminator, because a REG_SZ value may be stored without one. For chars
   = 64, at most 126 bytes are read, then `out[size / 2]` is set to 0. Any other value type is
   rejected. */
static bool read_text_value(HKEY root, LPCWSTR path, REGSAM view, LPCWSTR name, WCHAR* out, DWORD chars) {
  HKEY key;
  if (RegOpenKeyExW(root, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = (chars - 1) * sizeof(WCHAR);
  LONG result = RegQueryValueExW(key, name, NULL, &type, (BYTE*)out, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  out[size / sizeof(WCHAR)] = 0;
  return true;
}

/* As a host finds the installed runtime: per machine first, then per user; the version
   "pv" must be there and not 0.0.0.0, and the DLL below the folder "EBWebView". */
static bool find_runtime(WCHAR* dll, size_t chars) {
  /* The machine-wide hive is tried before the per-user one. The first hive that passes every test
     wins. */
  const HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
  for (size_t i = 0; i < 2; ++i) {
    WCHAR folder[MAX_PATH];
    WCHAR version[64];
    if (!read_text_value(roots[i], L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\" CHANNEL, KEY_WOW64_32KEY,
                         L"EBWebView", folder, MAX_PATH) ||
        !read_text_value(roots[i], L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\" CHANNEL, KEY_WOW64_32KEY, L"pv",
                         version, 64) ||
        !*version || wcscmp(version, L"0.0.0.0") == 0) {
      continue;
    }
    /* Builds <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll. The next line terminates the
       string, because _snwprintf leaves none when it truncates. */
    _snwprintf(dll, chars, L"%ls\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", folder);
    dll[chars - 1] = 0;
    /* A registry entry only counts if the DLL is really there. Otherwise the per-user hive is
       tried. */
    if (GetFileAttributesW(dll) != INVALID_FILE_ATTRIBUTES) return true;
  }
  return false;
}

/* The 64-bit view's own path to the 32-bit key gives the same folder. */
static bool machine_key_readable_both_ways(void) {
  WCHAR redirected[MAX_PATH];
  WCHAR literal[MAX_PATH];
  return read_text_value(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\" CHANNEL,
                         KEY_WOW64_32KEY, L"EBWebView", redirected, MAX_PATH) &&
         read_text_value(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\" CHANNEL,
                         0, L"EBWebView", literal, MAX_PATH) &&
         wcscmp(redirected, literal) == 0;
}

/* ---- files ------------------------------------------------------------------------ */

static char* utf8(LPCWSTR text) {
  /* With length -1, the size includes the terminator, so the second call writes a terminated
     string. */
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  char* out = malloc((size_t)size);
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL);
  return out;
}

/* Backslashes doubled: the escape of both the scenario's fields and the transcript's. */
static char* backslashes_doubled(const char* text) {
  /* The worst case, every character a backslash, needs 2n+1 bytes. For example, C:\w becomes
     C:\\w. */
  char* out = malloc(strlen(text) * 2 + 1);
  char* at = out;
  for (const char* c = text; *c; ++c) {
    if (*c == '\\') *at++ = '\\';
    *at++ = *c;
  }
  *at = 0;
  return out;
}

/* `text` with every @WORK@ replaced by `work`. */
static char* with_work(const char* text, const char* work) {
  static const char mark[] = "@WORK@";
  /* Each six-character mark grows by at most the work text's length, so n*(len+1)+1 bytes always
     suffice. For example, "@WORK@/later" (12 chars) with work "C:\\w" (5) fits in 73 bytes and
     becomes "C:\\w/later". */
  char* out = malloc(strlen(text) * (strlen(work) + 1) + 1);
  char* at = out;
  while (*text) {
    if (strncmp(text, mark, strlen(mark)) == 0) {
      at += sprintf(at, "%s", work);
      text += strlen(mark);
    } else {
      *at++ = *text++;
    }
  }
  *at = 0;
  return out;
}

static bool write_file(LPCWSTR path, const char* text) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  /* Succeeds only when every byte of the text was written. */
  bool ok = WriteFile(file, text, (DWORD)strlen(text), &written, NULL) && written == strlen(text);
  CloseHandle(file);
  return ok;
}

static char* read_file(LPCWSTR path) {
  /* Returns a NUL-terminated copy of the whole file for the caller to free, or NULL when the file
     cannot be opened. */
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return NULL;
  DWORD size = GetFileSize(file, NULL);
  char* data = malloc(size + 1);
  DWORD read = 0;
  ReadFile(file, data, size, &read, NULL);
  data[read] = 0;
  CloseHandle(file);
  return data;
}

/* A fresh work folder: what an earlier run left (transcript, bodies, marks) goes. */
static void clear_folder(LPCWSTR folder) {
  WCHAR pattern[MAX_PATH];
  _snwprintf(pattern, MAX_PATH, L"%ls\\*", folder);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    WCHAR path[MAX_PATH];
    _snwprintf(path, MAX_PATH, L"%ls\\%ls", folder, found.cFileName);
    /* Files are deleted. Folders other than "." and ".." are removed only if already empty,
       because RemoveDirectoryW does not recurse. */
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      DeleteFileW(path);
    } else if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) {
      RemoveDirectoryW(path);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

/* The body file a `resource-response` line names holds `expected`. */
static void check_body(const Lines* lines, LPCWSTR work, const char* response_prefix, const char* expected) {
  /* Field 5 is where the expected resource-response lines carry the body file's name, such as
     "transcript.txt.body-<n>". A missing line or field counts as a failure. */
  const char* line = line_starting(lines, response_prefix);
  char name[MAX_PATH] = "";
  char what[160];
  snprintf(what, sizeof what, "the body of %s", response_prefix);
  if (!line || !line_field(line, 5, name, sizeof name)) {
    host_check(false, what);
    return;
  }
  WCHAR path[MAX_PATH];
  /* %hs puts the narrow name into the wide path, relative to the work folder. */
  _snwprintf(path, MAX_PATH, L"%ls\\%hs", work, name);
  char* body = read_file(path);
  host_check(body && strcmp(body, expected) == 0, what);
  free(body);
}

/* ---- the cases ------------------------------------------------------------ */

/* @WORK@: the work folder, escaped. Line numbers matter: the transcript names them. */
static const char round_scenario[] =
    "# The page loads its script, talks to the host and is closed by its user.\n"
    "request script http://hub.localhost/app.js\n"
    "request image http://elsewhere.example/pic.png\n"
    "capture TOKEN token:\\s\" \"\n"
    "post-string http://hub.localhost/ ping ${TOKEN}\n"
    "wait-line ExecuteScript\\twindow.__reply(\"ping tok-4711\")\n"
    "post-json http://hub.localhost/ {\"n\":1}\n"
    "navigate https://example.com/\n"
    "navigate http://hub.localhost/next\n"
    "new-window https://example.com/popup\n"
    "post-string http://hub.localhost/ later:@WORK@/later\n"
    "wait-file @WORK@/later\n"
    "touch @WORK@/touched\n"
    "close\n";

static const char* const round_expected[] = {
    "refused\tCreateWebViewEnvironmentWithOptionsInternal\t0x800401F0\tnot-initialized",
    "refused\tCreateWebViewEnvironmentWithOptionsInternal\t0x80010106\tchanged-mode",
    "options\tAdditionalBrowserArguments\t0x00000000\t--selftest-flag",
    "options\tLanguage\t0x00000000\tzh-CN",
    "options\tTargetCompatibleBrowserVersion\t0x00000000\t86.0.616.0",
    "options\tAllowSingleSignOnUsingOSPrimaryAccount\t0x00000000\t0",
    "user-data-folder\t",
    "environment-completed\t0x00000000",
    "refused\tget_BrowserVersionString\t0x8001010E\twrong-thread",
    "CreateCoreWebView2Controller\t0x",
    "controller-completed\t0x00000000",
    "put_Bounds\t0\t0\t640\t480",
    "put_AreDevToolsEnabled\t0",
    "put_IsZoomControlEnabled\t0",
    "put_AreBrowserAcceleratorKeysEnabled\t0",
    "AddScriptToExecuteOnDocumentCreated\twindow.__hub = { token: \"tok-4711\" };",
    "AddWebResourceRequestedFilter\thttp://hub.localhost/*\tall",
    "add_WebResourceRequested\t",
    "add_WebMessageReceived\t",
    "add_NavigationStarting\t",
    "add_NewWindowRequested\t",
    "unimplemented\tICoreWebView2\t30\tCapturePreview",
    "Navigate\thttp://hub.localhost/",
    "scenario-start\t",
    "script-added\t1",
    "navigation-starting\thttp://hub.localhost/\thost\tallowed\t1",
    "resource-requested\thttp://hub.localhost/\tdocument\t1",
    "resource-response\thttp://hub.localhost/\t200\tOK\tContent-Type: text/html\ttranscript.txt.body-",
    "step\t2\trequest",
    "resource-requested\thttp://hub.localhost/app.js\tscript\t1",
    "resource-response\thttp://hub.localhost/app.js\t200\tOK\t"
    "Content-Type: text/javascript\\r\\nCache-Control: no-store\ttranscript.txt.body-",
    "resource-unfiltered\thttp://elsewhere.example/pic.png\timage",
    "capture\tTOKEN\ttok-4711",
    "web-message\thttp://hub.localhost/\tstring\tping tok-4711\t1",
    "ExecuteScript\twindow.__reply(\"ping tok-4711\")",
    "PostWebMessageAsString\tpong:ping tok-4711",
    "script-executed\tnull",
    "web-message\thttp://hub.localhost/\tjson\t{\"n\":1}\t1",
    "PostWebMessageAsJson\t{\"n\":1}",
    "navigation-starting\thttps://example.com/\tuser\tcancelled\t1",
    "navigation-starting\thttp://hub.localhost/next\tuser\tallowed\t1",
    "resource-requested\thttp://hub.localhost/next\tdocument\t1",
    "resource-response\thttp://hub.localhost/next\t404\tNot Found\t\t\\0\t0",
    "new-window\thttps://example.com/popup\t1\t0\t1",
    "step\t12\twait-file",
    "step\t13\ttouch",
    "close-window\t0x",
    "remove_WebResourceRequested\t",
    "Close",
    "scenario-end\tcompleted",
};

/* Scenarios that fail: each ends at its failure, closes the window and runs no step after. */
static const char* const wait_timeout_expected[] = {
    "scenario-start\t",
    "step\t2\twait-line",
    "failure\t2\twait-line timed out after 200 ms: never recorded",
    "scenario-end\tfailed",
    "close-window\t0x",
    "Close",
};

static const char* const bad_line_expected[] = {
    "scenario-start\t",
    "failure\t2\t\"capture\" needs more fields",
    "scenario-end\tfailed",
    "close-window\t0x",
    "Close",
};

static const char* const unknown_capture_expected[] = {
    "scenario-start\t",
    "step\t1\tpost-string",
    "failure\t1\tnothing captured as MISSING",
    "scenario-end\tfailed",
    "close-window\t0x",
    "Close",
};

/* Expands to the array and its element count. It only works on a real array, not on a pointer. */
#define EXPECTED(list) list, sizeof list / sizeof *list

typedef struct Case {
  const char* name;
  const char* scenario;
  const char* const* expected;
  size_t expected_count;
  /* A prefix that no transcript line may start with. It proves that a failing scenario stopped at
     its failure. */
  const char* never;  /* no line may start with it */
} Case;

/* The first entry is the default case. In wait-timeout, `never` = "step\t3" shows that the request
   after the timed-out wait never ran. */
static const Case cases[] = {
    {"round", round_scenario, EXPECTED(round_expected), "failure"},
    {"wait-timeout", "timeout 200\nwait-line never recorded\nrequest script http://hub.localhost/app.js\n",
     EXPECTED(wait_timeout_expected), "step\t3"},
    {"bad-line", "navigate http://hub.localhost/x\ncapture ONLY_NAME\n", EXPECTED(bad_line_expected), "step"},
    {"unknown-capture", "post-string http://hub.localhost/ ${MISSING}\nclose\n", EXPECTED(unknown_capture_expected),
     "web-message"},
};

/* ---- the run ------------------------------------------------------------------------ */

static int expect_absent(void) {
  WCHAR dll[MAX_PATH];
  /* Passes only when neither hive leads to an existing runtime DLL. */
  if (find_runtime(dll, MAX_PATH)) {
    fprintf(stderr, "FAILED: a runtime is still registered: %ls\n", dll);
    return 1;
  }
  printf("no runtime registered: a host answers 0x80070002 (file not found)\n");
  return 0;
}

/* Carries the entry point and folder to the second thread and brings its HRESULT back. */
typedef struct MultithreadedCall {
  CreateEnvironmentEntry entry;
  LPCWSTR user_data;
  HRESULT result;
} MultithreadedCall;

static DWORD WINAPI call_in_multithreaded_apartment(LPVOID data) {
  MultithreadedCall* call = data;
  /* The thread joins the multithreaded apartment before calling, so the entry point is expected to
     refuse with RPC_E_CHANGED_MODE. */
  CoInitializeEx(NULL, COINIT_MULTITHREADED);
  call->result = host_call_entry(call->entry, call->user_data);
  CoUninitialize();
  return 0;
}

static int run(LPCWSTR work, const Case* run_case) {
  WCHAR dll[MAX_PATH];
  if (!find_runtime(dll, MAX_PATH)) {
    fprintf(stderr, "FAILED: no runtime registered (run install-standin-runtime.sh first)\n");
    return 1;
  }
  host_check(machine_key_readable_both_ways(), "EBWebView reads the same through WOW6432Node and KEY_WOW64_32KEY");

  /* The folder may already exist. Whatever an earlier run left in it is cleared next. */
  CreateDirectoryW(work, NULL);
  clear_folder(work);
  WCHAR transcript[MAX_PATH], scenario[MAX_PATH], user_data[MAX_PATH], touched[MAX_PATH];
  _snwprintf(transcript, MAX_PATH, L"%ls\\transcript.txt", work);
  _snwprintf(scenario, MAX_PATH, L"%ls\\scenario.txt", work);
  _snwprintf(user_data, MAX_PATH, L"%ls\\user-data", work);
  _snwprintf(touched, MAX_PATH, L"%ls\\touched", work);
  /* The work path is made UTF-8 and its backslashes doubled, then replaces each @WORK@ in the
     scenario. For example, C:\t\w is written as C:\\t\\w. */
  char* work_text = utf8(work);
  char* work_escaped = backslashes_doubled(work_text);
  char* scenario_text = with_work(run_case->scenario, work_escaped);
  host_check(write_file(scenario, scenario_text), "writing the scenario");
  free(scenario_text);
  /* Set before the DLL is loaded and called, so the runtime, running in this process, knows where
     to write the transcript and where to read the scenario. */
  SetEnvironmentVariableW(L"HUB_STANDIN_TRANSCRIPT", transcript);
  SetEnvironmentVariableW(L"HUB_STANDIN_SCENARIO", scenario);

  HMODULE runtime = LoadLibraryW(dll);
  /* Cast through a plain function pointer type to get from GetProcAddress's result to the entry's
     own signature. */
  CreateEnvironmentEntry entry =
      runtime ? (CreateEnvironmentEntry)(void (*)(void))GetProcAddress(runtime, "CreateWebViewEnvironmentWithOptionsInternal")
              : NULL;
  HRESULT(STDMETHODCALLTYPE * can_unload)(void) =
      runtime ? (HRESULT(STDMETHODCALLTYPE*)(void))(void (*)(void))GetProcAddress(runtime, "DllCanUnloadNow") : NULL;
  if (!entry || !can_unload) {
    fprintf(stderr, "FAILED: %ls does not export the runtime's entry points\n", dll);
    return 1;
  }

  /* The first call is made before this thread has initialized COM. Together with the MTA call and
     the STA call in `host_start`, this gives the three entry records checked later and two of the
     three refusals; the third is the wrong-thread call. */
  host_check(host_call_entry(entry, user_data) == CO_E_NOTINITIALIZED, "without COM: CO_E_NOTINITIALIZED");
  MultithreadedCall call = {entry, user_data, S_OK};
  HANDLE thread = CreateThread(NULL, 0, call_in_multithreaded_apartment, &call, 0, NULL);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  host_check(call.result == RPC_E_CHANGED_MODE, "in a multithreaded apartment: RPC_E_CHANGED_MODE");
  CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
  host_check(host_start(entry, user_data) == S_OK, "the entry point takes the call");
  /* The loop ends when WM_DESTROY quits it, or after 30 s, which is reported as a failure. */
  host_check(host_run_loop(30000), "the host's window is closed within 30 s");
  host_check(host.window_closed, "the window was closed through WM_CLOSE");
  host_check(host.other_thread_result == RPC_E_WRONG_THREAD, "a call from another thread: RPC_E_WRONG_THREAD");
  /* Checked after the loop has drained the queue, so the runtime has had its chance to release
     everything. */
  host_check(host_objects_released(), "the runtime let go of every handler and the options");
  host_check(can_unload() == S_OK, "DllCanUnloadNow: every object of the runtime is gone");
  DWORD attributes = GetFileAttributesW(user_data);
  host_check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY),
             "the user data folder is made");

  Lines lines;
  if (!lines_read(transcript, &lines)) {
    host_check(false, "the transcript is there");
    return 1;
  }
  char entry_line[MAX_PATH * 2 + 64];
  char* user_data_text = utf8(user_data);
  char* user_data_escaped = backslashes_doubled(user_data_text);
  snprintf(entry_line, sizeof entry_line, "CreateWebViewEnvironmentWithOptionsInternal\t1\t0\t%s", user_data_escaped);
  /* Exactly three: the call without COM, the MTA call and the accepted STA call, each with the
     escaped user-data folder. */
  host_check(lines_starting(&lines, entry_line) == 3, "each call of the entry point is recorded with its folder");
  host_check(lines_in_order(&lines, run_case->expected, run_case->expected_count), "the transcript, in order");
  char what[64];
  snprintf(what, sizeof what, "no line starts with %s", run_case->never);
  host_check(!line_starting(&lines, run_case->never), what);
  /* The round case is recognized by comparing the scenario's address with `round_scenario`. Only
     the round case has bodies, a touched file and a fixed count of refusals. */
  if (run_case->scenario == round_scenario) {
    host_check(lines_starting(&lines, "refused") == 3, "only the three refusals asked for");
    host_check(lines_starting(&lines, "unimplemented") == 1, "only the one unserved slot asked for");
    check_body(&lines, work, "resource-response\thttp://hub.localhost/\t", "<!doctype html><title>hub</title>");
    /* The body file holds app.js minus the five bytes the host skipped in `answer`. */
    check_body(&lines, work, "resource-response\thttp://hub.localhost/app.js\t", "console.log(1)");
    host_check(GetFileAttributesW(touched) != INVALID_FILE_ATTRIBUTES, "touch made its file");
  }
  if (host.failures) fprintf(stderr, "transcript: %ls\n", transcript);
  printf("%d failure(s)\n", host.failures);
  return host.failures ? 1 : 0;
}

int main(void) {
  int argc = 0;
  /* Wide arguments are used, so folder paths need no conversion. */
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  WCHAR work[MAX_PATH] = L"";
  const Case* run_case = &cases[0];
  for (int i = 1; i < argc; ++i) {
    /* Returns at once, whatever other arguments are given. */
    if (wcscmp(argv[i], L"--expect-absent") == 0) return expect_absent();
    /* `work` starts zeroed and at most MAX_PATH-1 characters are copied, so it stays terminated. */
    if (wcscmp(argv[i], L"--work") == 0 && i + 1 < argc) wcsncpy(work, argv[++i], MAX_PATH - 1);
    if (wcscmp(argv[i], L"--case") == 0 && i + 1 < argc) {
      char* name = utf8(argv[++i]);
      run_case = NULL;
      for (size_t c = 0; c < sizeof cases / sizeof *cases; ++c) {
        /* Names must match exactly. An unknown name exits with 2, apart from the exit status 1 for
           a failed run. */
        if (strcmp(cases[c].name, name) == 0) run_case = &cases[c];
      }
      if (!run_case) {
        fprintf(stderr, "no case %s\n", name);
        return 2;
      }
      free(name);
    }
  }
  if (!*work) {
    /* With no --work, a folder under the temp path is used. GetTempPathW's result already ends in
       a backslash. */
    GetTempPathW(MAX_PATH, work);
    wcsncat(work, L"hub-standin-selftest", MAX_PATH - wcslen(work) - 1);
  }
  return run(work, run_case);
}
