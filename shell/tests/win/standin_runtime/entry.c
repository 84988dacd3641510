/* EmbeddedBrowserWebView.dll: a stand-in Edge web view runtime, for testing the Windows host
   under Wine. It is found and started the way the installed runtime is (registry values
   EBWebView and pv; scripts/windows/install-standin-runtime.sh puts it in a Wine prefix),
   serves the interfaces a host calls, records every call that matters in a transcript and
   plays a scenario of what "the page" does. It renders nothing and runs no script.

   Behaviour, as the runtime's:
   - Every callback (environment and controller completed, script completions, events)
     arrives later, from the calling thread's message loop, never inside the call.
   - The entry point needs CoInitializeEx(COINIT_APARTMENTTHREADED) on the calling thread:
     without COM it answers CO_E_NOTINITIALIZED, in a multithreaded apartment
     RPC_E_CHANGED_MODE. The first caller's thread is the stand-in's for good: a call from
     any other thread answers RPC_E_WRONG_THREAD (AddRef and Release excepted).
   - Strings out are CoTaskMemAlloc'ed; interfaces out are AddRef'ed. Slots it does not serve
     answer E_NOTIMPL (recorded as `unimplemented`); after Controller.Close the view's calls
     answer HRESULT_FROM_WIN32(ERROR_INVALID_STATE), except Close and remove_*.
   - Controller creations complete with a new controller, or as the scenario's settings say
     (below): with a failure and no controller, or held until the parent window is destroyed
     and then answered with E_ABORT from inside its WM_DESTROY, before DestroyWindow returns
     (the stand-in puts its own window procedure in front of the parent's meanwhile).
   - When the browser process exits (the scenario's process-failed browser_process_exited),
     the web view is closed before ProcessFailed reaches the host's handlers and lets go of
     them after; its environment makes no more controllers or responses (refused with
     HRESULT_FROM_WIN32(ERROR_INVALID_STATE)), and completions still on their way for that
     view never come. The host starts again with a new environment, from the entry point.
     A render process that exits leaves the view working; Reload navigates to the current
     source again, as the host's Navigate does.
   - The user data folder (absolute; NULL means "<exe folder>\<exe name>.WebView2") is
     created, as the runtime does; if it cannot be, the environment completes with that error.
   - Host Navigate(uri): NavigationStarting (IsUserInitiated FALSE); unless cancelled, the
     source becomes uri and the document is requested (below). NavigateToString is only
     recorded. ExecuteScript completes with S_OK and the result "null".
     AddScriptToExecuteOnDocumentCreated completes with the id "1", "2", ... in order.
   - A resource request (GET, no body, no request headers) reaches the host's
     WebResourceRequested handlers only when a filter the host added matches: the filter's
     context is ALL or the request's, and its URI matches the whole request URI, '*' standing
     for any run of characters (case counts). Otherwise it is recorded as
     `resource-unfiltered`. After the handlers have returned, from a later turn of the loop,
     the response they put is read: status, reason, headers string and the content stream,
     from its current position to its end. put_Response takes only a response made by
     CreateWebResourceResponse. get_Response before any put_Response makes a 200 "OK"
     response with no headers and no body, which then is the answer. GetDeferral is not served.
   - Event handlers of every add_* slot are kept and recorded; only NavigationStarting,
     WebResourceRequested, WebMessageReceived, NewWindowRequested and ProcessFailed ever fire,
     each handler in the order of registration. Web messages are not delivered while IsWebMessageEnabled
     is FALSE. Close lets go of every handler.
   - The environment options (if given) are read at once: the four getters of
     ICoreWebView2EnvironmentOptions and, if the object has ICoreWebView2EnvironmentOptions4,
     the scheme names of GetCustomSchemeRegistrations.
   - get_BrowserVersionString answers 131.0.2903.70, whatever version is registered.

   Environment variables:
     HUB_STANDIN_TRANSCRIPT  file the transcript is appended to (a Windows path; under Wine
                             Z:/tmp/x for the Linux /tmp/x). Unset: nothing is written, but
                             the scenario's waits still see every record.
     HUB_STANDIN_SCENARIO    scenario file (UTF-8). Unset: no scenario.

   Transcript: UTF-8, one record per line, fields separated by a tab; in a field, backslash,
   tab, line feed and carriage return are written \\ \t \n \r, and a missing string (a NULL
   pointer) is the field \0. Each line is written through as it happens. HRESULTs read
   0x8007000E, window handles 0x1003C (upper-case hexadecimal). The first field names the
   record:
     Calls of the host (the method's own name):
       CreateWebViewEnvironmentWithOptionsInternal <checkRunningInstance 0|1> <runtimeType>
                                                   <userDataFolder>
       options <AdditionalBrowserArguments|Language|TargetCompatibleBrowserVersion|
                AllowSingleSignOnUsingOSPrimaryAccount|CustomSchemeRegistrations|
                CustomSchemeRegistration|QueryInterface> <HRESULT> <value>
                                          (what the options answered: booleans 0|1, the
                                          count, a scheme name; QueryInterface when the
                                          object is no ICoreWebView2EnvironmentOptions)
       user-data-folder <path created>
       CreateCoreWebView2Controller <parent HWND, 0x...>
       put_IsVisible <0|1>   put_Bounds <left> <top> <right> <bottom>   put_ZoomFactor <z>
       SetBoundsAndZoomFactor <left> <top> <right> <bottom> <z>   MoveFocus <reason>
       put_ParentWindow <HWND>   NotifyParentWindowPositionChanged   Close
       put_<setting> <0|1> (IsScriptEnabled, IsWebMessageEnabled, AreDefaultScriptDialogsEnabled,
         IsStatusBarEnabled, AreDevToolsEnabled, AreDefaultContextMenusEnabled,
         AreHostObjectsAllowed, IsZoomControlEnabled, IsBuiltInErrorPageEnabled,
         AreBrowserAcceleratorKeysEnabled)   put_UserAgent <text>
       Navigate <uri>   NavigateToString <html>   Reload
       AddScriptToExecuteOnDocumentCreated <script>   RemoveScriptToExecuteOnDocumentCreated <id>
       ExecuteScript <script>   PostWebMessageAsJson <json>   PostWebMessageAsString <text>
       AddWebResourceRequestedFilter <uri> <context>
       RemoveWebResourceRequestedFilter <uri> <context> [unknown]
       add_<Event> <token>   remove_<Event> <token> [unknown]
       put_Uri <uri>   put_Method <method>      (on a resource request)
     Callbacks of the stand-in:
       environment-completed <HRESULT>   controller-completed <HRESULT>
       controller-held <parent HWND>      (a creation the settings hold: its completion waits)
       script-added <id>   script-executed <result>
       completion-dropped <script-added|script-executed>  (its browser process exited first)
     The page:
       navigation-starting <uri> <user|host> <allowed|cancelled> <handlers>
       resource-requested <uri> <context> <handlers>
       resource-unfiltered <uri> <context>
       resource-response <uri> <status> <reason> <headers> <body file|\0> <body bytes>
       resource-unanswered <uri>          (a filter matched but no response was put)
       resource-body-error <uri> <HRESULT>
       new-window <uri> <handled 0|1> <new window given 0|1> <handlers>
       web-message <source> <string|json> <text> <handlers>
       web-message-dropped <source> <text>
       process-failed <kind> <handlers>
     The scenario:
       scenario-start <path>   step <line> <verb>   capture <name> <value>
       close-window <HWND> [after-failure]   scenario-end <completed|failed>
     Trouble:
       failure <scenario line, 0 for the file, or "tables"> <message>
       refused <method> <HRESULT> <reason>  (wrong-thread, closed, not-initialized,
                                             changed-mode, null-..., not-a-window, ...)
       unimplemented <interface> <slot> <method>
       no-interface <interface> <IID>       (a QueryInterface the object does not answer)
   <handlers> is the number of handlers the event was given to. <context> is a resource
   context in lower case: all, document, stylesheet, image, media, font, script,
   xml_http_request, fetch, text_track, event_source, websocket, manifest, signed_exchange,
   ping, csp_violation_report, other. <kind> is a process-failed kind in lower case:
   browser_process_exited, render_process_exited, render_process_unresponsive,
   frame_render_process_exited, utility_process_exited, sandbox_helper_process_exited,
   gpu_process_exited, ppapi_plugin_process_exited, ppapi_broker_process_exited,
   unknown_process_exited. A response body goes to its own file beside the
   transcript, "<transcript file name>.body-<n>", named in the record without its folder.

   Records of what the stand-in does are written before the host's handlers run, so the
   host's reactions follow them; navigation-starting and new-window, which carry the
   outcome, are written after.

   Scenario: settings and steps, one a line. The file is read when the entry point is first
   called (after the checks above), and its settings take effect from then on. The steps run
   in order from the host's message loop once the first controller has been handed over
   (after its completed handler returned; `scenario-start` is recorded then), and act on the
   newest web view: one made later (after the browser process exited) takes over from the
   next step on. Each step starts once the navigations under way in that view (the host's
   Navigate or Reload, the scenario's navigate) have ended: the document answered, left
   unanswered or unfiltered, or the navigation cancelled; so the page acts on what it has
   loaded. Blank lines and lines starting with # are skipped. A line is a verb and its
   fields, separated by spaces or tabs; the last field is the rest of the line, so it may
   hold spaces (leading ones excepted: write \s). In every field of a step \\ \t \n \r \s
   (a space) and \$ are escapes, and ${NAME} is a value captured before. A line that does
   not parse fails the scenario before any step runs (and its settings do not apply).
   Settings (where they stand does not matter; <n> counts the process's controller creations
   from 1, refused calls not counted):
     controller-fails <n> <HRESULT>  the n-th creation completes with the HRESULT (a failure,
                                     0x8... or a decimal number) and no controller
     controller-held <n>             the n-th creation is held until its parent window is
                                     destroyed, then answered E_ABORT from inside its
                                     WM_DESTROY (one held at a time)
   Steps:
     request <context> <uri>         the page requests a resource (context: a name above but
                                     all, or its number): WebResourceRequested as described
                                     above; the step ends once the response is read
     navigate <uri>                  the page navigates itself (a link): NavigationStarting
                                     with IsUserInitiated TRUE, then as a host Navigate
     new-window <uri>                NewWindowRequested
     post-string <source uri> <text> the page posts a string: TryGetWebMessageAsString gives
                                     the text, get_WebMessageAsJson its JSON string literal,
                                     get_Source the source uri
     post-json <source uri> <json>   the page posts a value that is not a string: the JSON
                                     as given; TryGetWebMessageAsString fails (E_INVALIDARG)
     capture <NAME> <before> <after> the text between <before> and the next <after> in the
                                     first document-created script holding both (an empty
                                     <after>: to the script's end) becomes ${NAME}
     wait-line <text>                until a record written so far, from the last mark on
                                     (from the first record before any mark; its fields
                                     joined by tabs, unescaped; `step` records are not
                                     searched), contains <text>
     mark                            later wait-lines search only the records written from
                                     here on
     wait-file <path>                until the file exists
     touch <path>                    creates the file (empty) if it is not there
     timeout <milliseconds>          the limit of later waits (10000 at first)
     process-failed <kind>           one of the runtime's processes failed (kind: a name
                                     above, or its number): ProcessFailed, with what the
                                     runtime does (browser_process_exited: see above)
     close                           posts WM_CLOSE to the controller's parent window, as a
                                     user closing it
   A failing step (a wait past its limit, a capture that finds nothing, a step that needs the
   web view after Close, ...) records `failure`, ends the scenario (`scenario-end failed`)
   and, if the view's parent window is still there, posts WM_CLOSE to it so the host ends. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "environment.h"

typedef HRESULT(STDMETHODCALLTYPE* QueryInterfaceSlot)(IUnknown* self, REFIID riid, void** out);
typedef HRESULT(STDMETHODCALLTYPE* StringGetter)(IUnknown* self, LPWSTR* value);
typedef HRESULT(STDMETHODCALLTYPE* BoolGetter)(IUnknown* self, BOOL* value);
typedef HRESULT(STDMETHODCALLTYPE* SchemeGetter)(IUnknown* self, UINT32* count, IUnknown*** schemes);
typedef HRESULT(STDMETHODCALLTYPE* EnvironmentInvoke)(IUnknown* handler, HRESULT error, Base* environment);

static IUnknown* query(IUnknown* object, REFIID iid) {
  void* out = NULL;
  if (FAILED(HOST_SLOT(object, 0, QueryInterfaceSlot)(object, iid, &out))) return NULL;
  return out;
}

static void record_option(const char* name, HRESULT hr, const char* value) {
  char code[11];
  hresult_text(hr, code);
  RECORD("options", name, code, value);
}

static void record_string_option(IUnknown* options, int slot, const char* name) {
  LPWSTR value = NULL;
  HRESULT hr = HOST_SLOT(options, slot, StringGetter)(options, &value);
  char* text = utf8_of(SUCCEEDED(hr) ? value : NULL);
  record_option(name, hr, text);
  free(text);
  CoTaskMemFree(value);
}

static void record_schemes(IUnknown* options4) {
  UINT32 count = 0;
  IUnknown** schemes = NULL;
  HRESULT hr = HOST_SLOT(options4, 3, SchemeGetter)(options4, &count, &schemes);
  char number[12];
  snprintf(number, sizeof number, "%u", SUCCEEDED(hr) ? count : 0);
  record_option("CustomSchemeRegistrations", hr, number);
  for (UINT32 i = 0; SUCCEEDED(hr) && schemes && i < count; ++i) {
    if (!schemes[i]) continue;
    record_string_option(schemes[i], 3, "CustomSchemeRegistration");
    host_release(schemes[i]);
  }
  CoTaskMemFree(schemes);
}

/* What the runtime reads of the host's ICoreWebView2EnvironmentOptions. */
static void read_options(IUnknown* given) {
  IUnknown* options = query(given, &IID_EnvironmentOptions);
  if (!options) {
    record_option("QueryInterface", E_NOINTERFACE, NULL);
    return;
  }
  record_string_option(options, 3, "AdditionalBrowserArguments");
  record_string_option(options, 5, "Language");
  record_string_option(options, 7, "TargetCompatibleBrowserVersion");
  BOOL allow = FALSE;
  HRESULT hr = HOST_SLOT(options, 9, BoolGetter)(options, &allow);
  record_option("AllowSingleSignOnUsingOSPrimaryAccount", hr, SUCCEEDED(hr) ? (allow ? "1" : "0") : NULL);
  host_release(options);
  IUnknown* options4 = query(given, &IID_EnvironmentOptions4);
  if (options4) {
    record_schemes(options4);
    host_release(options4);
  }
}

/* The folder named, or "<exe folder>\<exe name>.WebView2"; made with its parents. */
static HRESULT make_user_data_folder(PCWSTR given) {
  WCHAR path[MAX_PATH + 16];
  if (given) {
    if (wcslen(given) >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    wcscpy(path, given);
  } else {
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    WCHAR* dot = wcsrchr(path, L'.');
    WCHAR* slash = wcsrchr(path, L'\\');
    if (dot && (!slash || dot > slash)) *dot = 0;
    wcscat(path, L".WebView2");
  }
  for (WCHAR* c = path; *c; ++c) {
    if ((*c != L'\\' && *c != L'/') || c == path || c[-1] == L':') continue;
    WCHAR kept = *c;
    *c = 0;
    CreateDirectoryW(path, NULL);
    *c = kept;
  }
  if (!CreateDirectoryW(path, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
  }
  record_text("user-data-folder", path);
  return S_OK;
}

typedef struct EnvironmentCreation {
  IUnknown* handler;
  HRESULT result;
} EnvironmentCreation;

static void complete_environment(void* data) {
  EnvironmentCreation* creation = data;
  Base* environment = SUCCEEDED(creation->result) ? environment_create() : NULL;
  if (SUCCEEDED(creation->result) && !environment) creation->result = E_OUTOFMEMORY;
  char code[11];
  hresult_text(creation->result, code);
  RECORD("environment-completed", code);
  HOST_SLOT(creation->handler, 3, EnvironmentInvoke)(creation->handler, creation->result, environment);
  if (environment) base_release(environment);
  host_release(creation->handler);
  free(creation);
}

static HRESULT apartment_ready(void) {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  HRESULT hr = CoGetApartmentType(&type, &qualifier);
  if (hr == CO_E_NOTINITIALIZED) return CO_E_NOTINITIALIZED;
  if (FAILED(hr)) return hr;
  return type == APTTYPE_STA || type == APTTYPE_MAINSTA ? S_OK : RPC_E_CHANGED_MODE;
}

HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(bool check_running_instance,
                                                                      int runtime_type,
                                                                      PCWSTR user_data_folder,
                                                                      IUnknown* options,
                                                                      IUnknown* handler) {
  const char* method = "CreateWebViewEnvironmentWithOptionsInternal";
  char type[12];
  snprintf(type, sizeof type, "%d", runtime_type);
  char* folder = utf8_of(user_data_folder);
  RECORD(method, check_running_instance ? "1" : "0", type, folder);
  free(folder);
  if (!tables_complete()) return E_UNEXPECTED;
  if (!handler) return record_refusal(method, E_POINTER, "null-handler");
  HRESULT hr = apartment_ready();
  if (hr == CO_E_NOTINITIALIZED) return record_refusal(method, hr, "not-initialized");
  if (FAILED(hr)) return record_refusal(method, hr, "changed-mode");
  hr = loop_attach();
  if (FAILED(hr)) return record_refusal(method, hr, hr == RPC_E_WRONG_THREAD ? "wrong-thread" : "no-loop");
  scenario_load();
  if (options) read_options(options);

  EnvironmentCreation* creation = calloc(1, sizeof *creation);
  if (!creation) return E_OUTOFMEMORY;
  creation->result = make_user_data_folder(user_data_folder);
  host_add_ref(handler);
  creation->handler = handler;
  loop_post(complete_environment, creation);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DllCanUnloadNow(void) { return objects_alive() == 0 ? S_OK : S_FALSE; }
