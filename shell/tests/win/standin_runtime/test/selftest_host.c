/* The self-test's host: answers the page's requests and messages the way the real host
   will, and checks what the runtime hands it. */
#include "selftest_host.h"

#include <shlwapi.h>
#include <stdio.h>
#include <wchar.h>

/* The single run state. The handlers, the window procedure and standin_selftest.c's `run` all read
   and write it. */
HostRun host;

/* Defined here for the host's own QueryInterface on the settings and as the identity of its
   options object. */
const IID IID_Settings3 = {0xFDB5AB74, 0xAF33, 0x4854, {0x84, 0xF0, 0x0A, 0x63, 0x1D, 0xEB, 0x5E, 0xBA}};
const IID IID_EnvironmentOptions = {0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};

/* A failed check is counted and printed rather than stopping the run, so one run reports every
   unmet expectation. `run` turns a nonzero count into exit status 1. */
void host_check(bool ok, const char* what) {
  if (ok) return;
  ++host.failures;
  fprintf(stderr, "FAILED: %s\n", what);
}

/* ---- handler objects -------------------------------------------------------------- */

typedef struct HostObject {
  /* The vtable pointer comes first, so a `HostObject*` can be handed to the runtime as a COM
     interface pointer. */
  const void* lpVtbl;
  /* Starts at 1 for the host's own reference. `host_objects_released` expects it back at exactly 1
     after the run. */
  LONG refs;
  const IID* iid;
} HostObject;

/* Answers only the `unknown` IID and the object's own `iid`, adding a reference on success. `*out`
   is cleared first, so E_NOINTERFACE always leaves NULL behind. */
static HRESULT STDMETHODCALLTYPE object_query(HostObject* self, REFIID riid, void** out) {
  static const IID unknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  *out = NULL;
  if (!IsEqualIID(riid, &unknown) && !IsEqualIID(riid, self->iid)) return E_NOINTERFACE;
  ++self->refs;
  *out = self;
  return S_OK;
}
/* Plain, non-atomic counting. The objects are static and are never freed; the count is only
   observed, to see that the runtime balanced its AddRef and Release calls. */
static ULONG STDMETHODCALLTYPE object_add_ref(HostObject* self) { return (ULONG)++self->refs; }
static ULONG STDMETHODCALLTYPE object_release(HostObject* self) { return (ULONG)--self->refs; }

/* The type of one untyped vtable entry, cast back to its real signature by whoever calls it. */
typedef void (*AnySlot)(void);

/* A host object with one method after IUnknown's (a handler's Invoke). */
#define HANDLER(name, invoke, ...)                                                       \
  static const IID name##_iid = __VA_ARGS__;                                             \
  static const struct {                                                                  \
    UNKNOWN_METHODS(HostObject);                                                         \
    AnySlot Invoke;                                                                      \
  } name##_vtbl = {object_query, object_add_ref, object_release, (AnySlot)invoke};        \
  static HostObject name = {&name##_vtbl, 1, &name##_iid}

/* Tentative definitions, so handlers such as `environment_completed` can pass
   `&controller_handler` before the `HANDLER` lines further down give the objects their vtables. */
static HostObject environment_handler, controller_handler, added_handler, executed_handler,
    resource_handler, message_handler, navigation_handler, new_window_handler, options;

/* `inside_runtime` is raised around the host's calls into the runtime. A callback that arrives
   while it is above 0 was invoked synchronously from inside that call instead of from the message
   loop, and the check fails. */
static void check_outside_runtime(const char* callback) {
  char what[96];
  snprintf(what, sizeof what, "%s arrives from the message loop, not inside a call", callback);
  host_check(host.inside_runtime == 0, what);
}

/* Compares only the prefix's length, so an exact match also counts as starting with it. */
static bool starts_with(LPCWSTR text, LPCWSTR prefix) { return wcsncmp(text, prefix, wcslen(prefix)) == 0; }

/* ---- completions ------------------------------------------------------------------ */

static HRESULT STDMETHODCALLTYPE script_added(HostObject* self, HRESULT error, LPCWSTR id) {
  (void)self;
  /* The first document-created script is expected to get id "1", and the completion must come from
     the message loop. */
  check_outside_runtime("AddScriptToExecuteOnDocumentCreated completion");
  host_check(error == S_OK && wcscmp(id, L"1") == 0, "the first document-created script gets id 1");
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE script_executed(HostObject* self, HRESULT error, LPCWSTR result) {
  (void)self;
  check_outside_runtime("ExecuteScript completion");
  host_check(error == S_OK && wcscmp(result, L"null") == 0, "ExecuteScript completes with null");
  return S_OK;
}

/* ---- page events ------------------------------------------------------------------ */

static void answer(ResourceArgs* args, LPCSTR body, int status, LPCWSTR reason, LPCWSTR headers,
                   ULONG skip) {
  /* The body is wrapped in an in-memory stream. A NULL body gives no stream at all, which is how
     the 404 answer is built without a body. */
  IStream* stream = body ? SHCreateMemStream((const BYTE*)body, (UINT)strlen(body)) : NULL;
  Response* response = NULL;
  HRESULT hr = host.environment->lpVtbl->CreateWebResourceResponse(host.environment, stream, status,
                                                                   reason, headers, &response);
  host_check(SUCCEEDED(hr) && response, "CreateWebResourceResponse");
  if (response) {
    host_check(SUCCEEDED(args->lpVtbl->put_Response(args, response)), "put_Response");
    /* The host drops its own reference once the response has been handed over with put_Response. */
    response->lpVtbl->Release(response);
  }
  /* Moved on after put_Response: the runtime reads later, from where the stream stands. */
  if (stream && skip) {
    /* Moves the stream `skip` bytes in after put_Response. For app.js, skip 5 passes "SKIP!", so
       the runtime reads "console.log(1)", which is what `check_body` expects in the body file. */
    LARGE_INTEGER offset = {.QuadPart = skip};
    IStream_Seek(stream, offset, STREAM_SEEK_SET, NULL);
  }
  /* Released whether or not a response was created, because the stream was created here. */
  if (stream) IStream_Release(stream);
}

static HRESULT STDMETHODCALLTYPE resource_requested(HostObject* self, WebView* sender, ResourceArgs* args) {
  (void)self;
  check_outside_runtime("WebResourceRequested");
  host_check(sender == host.webview, "WebResourceRequested comes from the web view");
  Request* request = NULL;
  LPWSTR uri = NULL;
  LPWSTR method = NULL;
  int context = -1;
  /* The return values are not checked. The test relies on the runtime filling `request`, `uri`,
     `method` and `context` for every request that reaches this handler. */
  args->lpVtbl->get_Request(args, &request);
  request->lpVtbl->get_Uri(request, &uri);
  request->lpVtbl->get_Method(request, &method);
  args->lpVtbl->get_ResourceContext(args, &context);
  host_check(wcscmp(method, L"GET") == 0, "a page's request is a GET");
  if (wcscmp(uri, L"http://hub.localhost/") == 0) {
    host_check(context == RESOURCE_DOCUMENT, "the page itself is requested as a document");
    answer(args, "<!doctype html><title>hub</title>", 200, L"OK", L"Content-Type: text/html", 0);
  } else if (wcscmp(uri, L"http://hub.localhost/app.js") == 0) {
    host_check(context == RESOURCE_SCRIPT, "app.js is requested as a script");
    answer(args, "SKIP!console.log(1)", 200, L"OK",
           L"Content-Type: text/javascript\r\nCache-Control: no-store", 5);
  } else {
    answer(args, NULL, 404, L"Not Found", L"", 0);
  }
  CoTaskMemFree(uri);
  CoTaskMemFree(method);
  request->lpVtbl->Release(request);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE message_received(HostObject* self, WebView* sender, MessageArgs* args) {
  (void)self, (void)sender;
  check_outside_runtime("WebMessageReceived");
  LPWSTR source = NULL;
  LPWSTR json = NULL;
  LPWSTR text = NULL;
  args->lpVtbl->get_Source(args, &source);
  args->lpVtbl->get_WebMessageAsJson(args, &json);
  HRESULT hr = args->lpVtbl->TryGetWebMessageAsString(args, &text);
  host_check(wcscmp(source, L"http://hub.localhost/") == 0, "get_Source gives the sending page");
  if (SUCCEEDED(hr) && starts_with(text, L"later:")) {
    /* The page asks for a file a while later: the scenario waits for it meanwhile. */
    wcsncpy(host.later_file, text + 6, MAX_PATH - 1);
    /* `text + 6` skips the six characters of "later:", so the rest is the path. Timer 1 fires
       after 150 ms and `window_procedure` creates that file, while the scenario's wait-file step
       waits for it. */
    SetTimer(host.window, 1, 150, NULL);
  } else if (SUCCEEDED(hr)) {
    WCHAR expected[256];
    /* The expected JSON is the text wrapped in double quotes. For example, "ping tok-4711" must
       come back as "\"ping tok-4711\"". This only holds for texts with no characters JSON would
       escape. */
    _snwprintf(expected, 256, L"\"%ls\"", text);
    expected[255] = 0;
    host_check(wcscmp(json, expected) == 0, "a string message's JSON is its string literal");
    WCHAR reply[256];
    /* Hands the JSON literal to the page's `window.__reply`, giving the expected "ExecuteScript
       window.__reply(\"ping tok-4711\")" record. */
    _snwprintf(reply, 256, L"window.__reply(%ls)", json);
    reply[255] = 0;
    /* Raised around ExecuteScript, so `script_executed` fails its check if its completion is
       delivered synchronously. */
    ++host.inside_runtime;
    host_check(SUCCEEDED(host.webview->lpVtbl->ExecuteScript(host.webview, reply, (IUnknown*)&executed_handler)),
               "ExecuteScript");
    --host.inside_runtime;
    /* The reply buffer is reused only after ExecuteScript has returned. The post gives "pong:ping
       tok-4711" in the transcript. */
    _snwprintf(reply, 256, L"pong:%ls", text);
    reply[255] = 0;
    host_check(SUCCEEDED(host.webview->lpVtbl->PostWebMessageAsString(host.webview, reply)),
               "PostWebMessageAsString");
  } else {
    /* A non-string message, such as the post-json {"n":1}, must be refused with E_INVALIDARG. Its
       JSON is then echoed back unchanged with PostWebMessageAsJson. */
    host_check(hr == E_INVALIDARG, "TryGetWebMessageAsString of a non-string fails with E_INVALIDARG");
    host.webview->lpVtbl->PostWebMessageAsJson(host.webview, json);
  }
  CoTaskMemFree(source);
  CoTaskMemFree(json);
  CoTaskMemFree(text);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE navigation_starting(HostObject* self, WebView* sender, NavigationArgs* args) {
  (void)self, (void)sender;
  check_outside_runtime("NavigationStarting");
  LPWSTR uri = NULL;
  BOOL user = FALSE;
  args->lpVtbl->get_Uri(args, &uri);
  args->lpVtbl->get_IsUserInitiated(args, &user);
  host_check(!user == (wcscmp(uri, L"http://hub.localhost/") == 0),
             "only the page's own navigations are the user's");
  if (!starts_with(uri, L"http://hub.localhost/")) args->lpVtbl->put_Cancel(args, TRUE);
  CoTaskMemFree(uri);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE new_window_requested(HostObject* self, WebView* sender, NewWindowArgs* args) {
  (void)self, (void)sender;
  check_outside_runtime("NewWindowRequested");
  /* Marks every new-window request as handled, without giving the runtime a web view for it. */
  args->lpVtbl->put_Handled(args, TRUE);
  return S_OK;
}

/* ---- the environment, the controller and the window ------------------------------- */

static DWORD WINAPI call_from_other_thread(LPVOID unused) {
  (void)unused;
  LPWSTR version = NULL;
  host.other_thread_result = host.environment->lpVtbl->get_BrowserVersionString(host.environment, &version);
  CoTaskMemFree(version);
  return 0;
}

static HRESULT STDMETHODCALLTYPE environment_completed(HostObject* self, HRESULT error, Environment* environment) {
  (void)self;
  check_outside_runtime("environment completion");
  host_check(error == S_OK && environment, "the environment is created");
  if (!environment) return S_OK;
  /* The completion's argument is only borrowed for the call. The host adds its own reference to
     keep it in `host.environment`, and `release_all` drops that reference. */
  environment->lpVtbl->AddRef(environment);
  host.environment = environment;
  HANDLE thread = CreateThread(NULL, 0, call_from_other_thread, NULL, 0, NULL);
  /* Joined at once, so the refusal is recorded before anything else in the run and ahead of the
     controller's records. */
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  LPWSTR version = NULL;
  host_check(SUCCEEDED(environment->lpVtbl->get_BrowserVersionString(environment, &version)) && version &&
                 *version,
             "get_BrowserVersionString");
  CoTaskMemFree(version);
  /* The counter is raised around CreateCoreWebView2Controller, so `controller_completed` can check
     that it is not called back from inside this call. */
  ++host.inside_runtime;
  host_check(SUCCEEDED(environment->lpVtbl->CreateCoreWebView2Controller(environment, host.window,
                                                                         (IUnknown*)&controller_handler)),
             "CreateCoreWebView2Controller");
  --host.inside_runtime;
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE controller_completed(HostObject* self, HRESULT error, Controller* controller) {
  (void)self;
  check_outside_runtime("controller completion");
  host_check(error == S_OK && controller, "the controller is created");
  if (!controller) return S_OK;
  controller->lpVtbl->AddRef(controller);
  host.controller = controller;
  HWND parent = NULL;
  controller->lpVtbl->get_ParentWindow(controller, &parent);
  host_check(parent == host.window, "the controller's parent is the host's window");
  /* Out parameters arrive already AddRef'ed, so `host.webview` is owned by the host and released
     in `release_all`. */
  controller->lpVtbl->get_CoreWebView2(controller, &host.webview);
  IUnknown* settings = NULL;
  host.webview->lpVtbl->get_Settings(host.webview, &settings);
  /* get_Settings gives the object as IUnknown. QueryInterface adds a separate reference for
     `host.settings`, which is why the first reference is released just after. Without Settings3,
     the rest of the setup is skipped. */
  host_check(settings && SUCCEEDED(IUnknown_QueryInterface(settings, &IID_Settings3, (void**)&host.settings)),
             "the settings answer ICoreWebView2Settings3");
  if (settings) IUnknown_Release(settings);
  if (!host.settings) return S_OK;

  /* The bounds call and these three settings writes give the expected put_Bounds 0 0 640 480 and
     "put_… 0" records. Their order matters, because the transcript is checked in order. */
  controller->lpVtbl->put_Bounds(controller, (RECT){0, 0, 640, 480});
  host.settings->lpVtbl->put_AreDevToolsEnabled(host.settings, FALSE);
  host.settings->lpVtbl->put_IsZoomControlEnabled(host.settings, FALSE);
  host.settings->lpVtbl->put_AreBrowserAcceleratorKeysEnabled(host.settings, FALSE);
  WebView* webview = host.webview;
  ++host.inside_runtime;
  /* Puts the token tok-4711 into every document. The round scenario captures it as TOKEN and sends
     it back in its ping. */
  webview->lpVtbl->AddScriptToExecuteOnDocumentCreated(webview, L"window.__hub = { token: \"tok-4711\" };",
                                                      (IUnknown*)&added_handler);
  --host.inside_runtime;
  webview->lpVtbl->AddWebResourceRequestedFilter(webview, L"http://hub.localhost/*", RESOURCE_ALL);
  /* Only the resource handler's token is kept, because WM_CLOSE removes that handler. The other
     three registrations share this scratch token. */
  Token token;
  webview->lpVtbl->add_WebResourceRequested(webview, (IUnknown*)&resource_handler, &host.resource_token);
  webview->lpVtbl->add_WebMessageReceived(webview, (IUnknown*)&message_handler, &token);
  webview->lpVtbl->add_NavigationStarting(webview, (IUnknown*)&navigation_handler, &token);
  webview->lpVtbl->add_NewWindowRequested(webview, (IUnknown*)&new_window_handler, &token);
  /* CapturePreview is called with 0 and NULL arguments only to reach a slot that must answer
     E_NOTIMPL. It gives the single expected "unimplemented ICoreWebView2 30 CapturePreview"
     record. */
  host_check(webview->lpVtbl->CapturePreview(webview, 0, NULL, NULL) == E_NOTIMPL,
             "a slot the stand-in does not serve answers E_NOTIMPL");
  ++host.inside_runtime;
  /* Navigate comes last, so every handler and the filter are in place before the page's first
     events are raised. */
  host_check(SUCCEEDED(webview->lpVtbl->Navigate(webview, L"http://hub.localhost/")), "Navigate");
  --host.inside_runtime;
  return S_OK;
}

/* Releases in the reverse order of acquisition and clears each pointer, so a second call does
   nothing. */
static void release_all(void) {
  if (host.settings) host.settings->lpVtbl->Release(host.settings);
  if (host.webview) host.webview->lpVtbl->Release(host.webview);
  if (host.controller) host.controller->lpVtbl->Release(host.controller);
  if (host.environment) host.environment->lpVtbl->Release(host.environment);
  host.settings = NULL;
  host.webview = NULL;
  host.controller = NULL;
  host.environment = NULL;
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  /* On close, the resource handler is removed first, then the controller is closed, then the
     host's references go. The transcript expects remove_WebResourceRequested before Close. */
  if (message == WM_CLOSE) {
    if (host.webview) host.webview->lpVtbl->remove_WebResourceRequested(host.webview, host.resource_token);
    if (host.controller) host.controller->lpVtbl->Close(host.controller);
    release_all();
    host.window_closed = true;
    DestroyWindow(window);
    return 0;
  }
  /* Timer 1 is only set by `message_received`. Killing it first makes it fire once, and
     CREATE_ALWAYS leaves an empty file at the requested path. */
  if (message == WM_TIMER && wparam == 1) {
    KillTimer(window, 1);
    HANDLE file = CreateFileW(host.later_file, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    host_check(file != INVALID_HANDLE_VALUE, "the host makes the file asked for");
    CloseHandle(file);
    return 0;
  }
  /* PostQuitMessage makes GetMessageW return 0, which ends the main loop in `host_run_loop`. */
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

/* ---- the environment options ------------------------------------------------------ */

static HRESULT give(LPCWSTR value, LPWSTR* out) {
  /* Copies the string with its terminator into CoTaskMemAlloc memory, because the receiver of an
     out string frees it with CoTaskMemFree. */
  size_t size = (wcslen(value) + 1) * sizeof(WCHAR);
  *out = CoTaskMemAlloc(size);
  if (!*out) return E_OUTOFMEMORY;
  memcpy(*out, value, size);
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE get_arguments(HostObject* self, LPWSTR* out) {
  (void)self;
  /* This value and the next two come back in the transcript's "options" records, for example
     "options Language 0x00000000 zh-CN". */
  return give(L"--selftest-flag", out);
}
static HRESULT STDMETHODCALLTYPE get_language(HostObject* self, LPWSTR* out) {
  (void)self;
  return give(L"zh-CN", out);
}
static HRESULT STDMETHODCALLTYPE get_version(HostObject* self, LPWSTR* out) {
  (void)self;
  return give(L"86.0.616.0", out);
}
static HRESULT STDMETHODCALLTYPE get_single_sign_on(HostObject* self, BOOL* out) {
  (void)self;
  *out = FALSE;
  return S_OK;
}
/* Accepts and discards any value. It is shared by all four setter slots, whatever their argument
   type. */
static HRESULT STDMETHODCALLTYPE put_ignored(HostObject* self, void* value) {
  (void)self, (void)value;
  return S_OK;
}

/* The eight entries alternate get and put for arguments, language, version and single sign-on.
   Their order must match the options interface's layout, because the runtime calls them by slot. */
static const struct {
  UNKNOWN_METHODS(HostObject);
  AnySlot slots[8];
} options_vtbl = {object_query, object_add_ref, object_release,
                  {(AnySlot)get_arguments, (AnySlot)put_ignored, (AnySlot)get_language, (AnySlot)put_ignored,
                   (AnySlot)get_version, (AnySlot)put_ignored, (AnySlot)get_single_sign_on, (AnySlot)put_ignored}};
/* Starts with the host's one reference and answers only IID_EnvironmentOptions besides the
   `unknown` IID. */
static HostObject options = {&options_vtbl, 1, &IID_EnvironmentOptions};

/* Each handler answers its own IID, so the runtime can query the handler for the interface it
   expects. */
HANDLER(environment_handler, environment_completed,
        {0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}});
HANDLER(controller_handler, controller_completed,
        {0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}});
HANDLER(added_handler, script_added, {0xB99369F3, 0x9B11, 0x47B5, {0xBC, 0x6F, 0x8E, 0x78, 0x95, 0xFC, 0xEA, 0x17}});
HANDLER(executed_handler, script_executed,
        {0x49511172, 0xCC67, 0x4BCA, {0x99, 0x23, 0x13, 0x71, 0x12, 0xF4, 0xC4, 0xCC}});
HANDLER(resource_handler, resource_requested,
        {0xAB00B74C, 0x15F1, 0x4646, {0x80, 0xE8, 0xE7, 0x63, 0x41, 0xD2, 0x5D, 0x71}});
HANDLER(message_handler, message_received,
        {0x57213F19, 0x00E6, 0x49FA, {0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2}});
HANDLER(navigation_handler, navigation_starting,
        {0x9ADBE429, 0xF36D, 0x432B, {0x9D, 0xDC, 0xF8, 0x88, 0x1F, 0xBD, 0x76, 0xE3}});
HANDLER(new_window_handler, new_window_requested,
        {0xD4C185FE, 0xC81C, 0x4989, {0x97, 0xAF, 0x2D, 0x3F, 0xA7, 0xAB, 0x56, 0x51}});

/* ---- running ------------------------------------------------------------------------ */

HRESULT host_start(CreateEnvironmentEntry entry, LPCWSTR user_data_folder) {
  /* A zeroed class gets only the fields the window needs. The window procedure does all the work. */
  WNDCLASSEXW window_class = {0};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(NULL);
  window_class.lpszClassName = L"StandinSelftestHost";
  RegisterClassExW(&window_class);
  host.window = CreateWindowExW(0, window_class.lpszClassName, L"selftest", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 640, 480, NULL, NULL, window_class.hInstance, NULL);
  host_check(host.window != NULL, "the host's window");
  /* The return value is whatever the entry point answered. What follows is driven by the handlers
     from the message loop. */
  return host_call_entry(entry, user_data_folder);
}

HRESULT host_call_entry(CreateEnvironmentEntry entry, LPCWSTR user_data_folder) {
  /* The counter is raised around the entry point, so `environment_completed` fails its check if it
     is called from inside this call. */
  ++host.inside_runtime;
  /* Each call appears in the transcript as "CreateWebViewEnvironmentWithOptionsInternal 1 0
     <folder>". `run` expects three such records. */
  HRESULT hr = entry(true, 0, user_data_folder, (IUnknown*)&options, (IUnknown*)&environment_handler);
  --host.inside_runtime;
  return hr;
}

bool host_run_loop(DWORD limit_ms) {
  /* A thread timer with no window. Its WM_TIMER is told apart from timer 1 by a NULL hwnd and the
     returned id. */
  UINT_PTR timer = SetTimer(NULL, 0, limit_ms, NULL);
  bool in_time = true;
  MSG message;
  /* GetMessageW returns 0 on WM_QUIT, which WM_DESTROY posts, and -1 on error. Either ends the
     loop. */
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == NULL && message.wParam == timer) {
      in_time = false;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer(NULL, timer);
  /* What the runtime queued as the window went lets it finish its records. */
  ULONGLONG until = GetTickCount64() + 300;
  while (GetTickCount64() < until) {
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
  return in_time;
}

bool host_objects_released(void) {
  const HostObject* objects[] = {&environment_handler, &controller_handler, &added_handler,
                                 &executed_handler, &resource_handler, &message_handler,
                                 &navigation_handler, &new_window_handler, &options};
  bool released = true;
  /* Every object must be back at exactly 1. A reference the runtime still holds, or released once
     too often, fails the check. */
  for (size_t i = 0; i < sizeof objects / sizeof objects[0]; ++i) released = released && objects[i]->refs == 1;
  return released;
}
