/* ICoreWebView2, all 61 slots: the calls a host makes on its page. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "view.h"

/* ---- completions and navigations, run later from the loop -------------------------- */

typedef HRESULT(STDMETHODCALLTYPE* TextInvoke)(IUnknown* handler, HRESULT error, LPCWSTR result);

/* Serves the ICoreWebView2 slots of a view: each slot finds its View through view_of_webview,
   passes RETURN_IF_REFUSED, records the call and changes the view's page state. Work the runtime
   does later is posted to the loop: a completion handler gets Invoke(S_OK, result) from complete,
   and a host navigation runs through navigate_later into page_navigate, which ends in
   navigation_done. Each posted item holds a reference on the view, and completions one on the
   handler too; both are dropped once the item has run. view->loading counts host navigations from
   their posting until navigation_done. */
typedef struct Completion {
  View* view;
  IUnknown* handler;
  WCHAR* result;
  const char* record;
} Completion;

/* Runs on the loop. If the browser process exited after posting, the handler is never invoked and
   a completion-dropped record names the kind instead. Either way it frees the copied result and
   drops the two references post_completion took, so view and handler live at least until here. */
static void complete(void* data) {
  Completion* completion = data;
  /* The browser process that would have answered is gone. */
  if (completion->view->browser_exited) {
    RECORD("completion-dropped", completion->record);
  } else {
    record_text(completion->record, completion->result);
    /* Slot 3 is the first after IUnknown's three; TextInvoke types it to take the error and the
       result text. */
    HOST_SLOT(completion->handler, 3, TextInvoke)(completion->handler, S_OK, completion->result);
  }
  host_release(completion->handler);
  view_release(completion->view);
  free(completion->result);
  free(completion);
}

/* Calls the handler's Invoke(S_OK, result) from the loop, if there is a handler. */
static HRESULT post_completion(View* view, IUnknown* handler, LPCWSTR result, const char* record) {
  /* No handler means the host wants no result: nothing is posted and the call still succeeds. */
  if (!handler) return S_OK;
  Completion* completion = calloc(1, sizeof *completion);
  /* The result is copied because the caller's string, such as the id buffer on
     AddScriptToExecuteOnDocumentCreated's stack, is gone when the loop runs complete. */
  if (!completion || !(completion->result = wide_dup(result))) {
    free(completion);
    return E_OUTOFMEMORY;
  }
  /* References are taken only after both allocations succeeded, so the failure path above has
     nothing to release. */
  view_add_ref(view);
  host_add_ref(handler);
  completion->view = view;
  completion->handler = handler;
  /* Kept as a pointer, not copied, so callers pass string literals. */
  completion->record = record;
  loop_post(complete, completion);
  return S_OK;
}

typedef struct Navigation {
  View* view;
  WCHAR* uri;
} Navigation;

static void navigation_done(void* data) {
  Navigation* navigation = data;
  /* Balances the increment in navigate_from_host; at zero no host navigation is under way. */
  --navigation->view->loading;
  view_release(navigation->view);
  free(navigation->uri);
  free(navigation);
}

static void navigate_later(void* data) {
  Navigation* navigation = data;
  /* false marks it as the host's navigation, not the user's; the Navigation itself rides along as
     the continuation's data and is freed in navigation_done. */
  page_navigate(navigation->view, navigation->uri, false, (Continuation){navigation_done, navigation});
}

/* ---- the slots -------------------------------------------------------------------- */

static HRESULT STDMETHODCALLTYPE get_Settings(Base* self, Base** settings) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "get_Settings");
  return out_interface(&view->settings, settings);
}

static HRESULT STDMETHODCALLTYPE get_Source(Base* self, LPWSTR* uri) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "get_Source");
  return out_string(view->source, uri);
}

/* Navigates the view later, from the loop, as the host's Navigate does. */
static HRESULT navigate_from_host(View* view, LPCWSTR uri) {
  /* The uri is copied because Reload passes view->source, which a navigation may replace before
     the loop runs this one. */
  Navigation* navigation = calloc(1, sizeof *navigation);
  if (!navigation || !(navigation->uri = wide_dup(uri))) {
    free(navigation);
    return E_OUTOFMEMORY;
  }
  view_add_ref(view);
  navigation->view = view;
  /* Raised when posted, not when the navigation starts, so anything waiting on loading already
     sees this navigation. */
  ++view->loading;
  loop_post(navigate_later, navigation);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE Navigate(Base* self, LPCWSTR uri) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "Navigate");
  /* A null uri is refused with E_INVALIDARG and no navigation is posted. */
  if (!uri) return record_refusal("Navigate", E_INVALIDARG, "null-uri");
  record_text("Navigate", uri);
  return navigate_from_host(view, uri);
}

/* The current source again, as a navigation of the host's. */
static HRESULT STDMETHODCALLTYPE Reload(Base* self) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "Reload");
  RECORD("Reload");
  /* Navigates to the current source; on a new view that is about:blank. */
  return navigate_from_host(view, view->source);
}

static HRESULT STDMETHODCALLTYPE NavigateToString(Base* self, LPCWSTR html) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "NavigateToString");
  if (!html) return record_refusal("NavigateToString", E_INVALIDARG, "null-html");
  record_text("NavigateToString", html);
  /* Only recorded: no navigation is played out, and source and loading stay as they were. */
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(Base* self, LPCWSTR script,
                                                                     IUnknown* handler) {
  const char* method = "AddScriptToExecuteOnDocumentCreated";
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, method);
  if (!script) return record_refusal(method, E_INVALIDARG, "null-script");
  /* The array grows first; if a copy below fails, it stays one larger while script_count is
     unchanged, and the id number is used up. */
  DocumentScript* grown = realloc(view->scripts, (view->script_count + 1) * sizeof *grown);
  if (!grown) return E_OUTOFMEMORY;
  view->scripts = grown;
  WCHAR id[16];
  /* The id is next_script_id in decimal, so the second call gives "2"; 16 wide characters hold any
     unsigned value. */
  _snwprintf(id, COUNT_OF(id), L"%u", view->next_script_id++);
  /* _snwprintf leaves no terminator when the text fills the buffer, so the last element is set by
     hand. */
  id[COUNT_OF(id) - 1] = 0;
  DocumentScript* added = &view->scripts[view->script_count];
  added->id = wide_dup(id);
  added->text = wide_dup(script);
  if (!added->id || !added->text) {
    free(added->id);
    free(added->text);
    return E_OUTOFMEMORY;
  }
  ++view->script_count;
  record_text(method, script);
  /* The handler gets the new id as its result, the string the host later passes to
     RemoveScriptToExecuteOnDocumentCreated. */
  return post_completion(view, handler, id, "script-added");
}

static HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(Base* self, LPCWSTR id) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "RemoveScriptToExecuteOnDocumentCreated");
  record_text("RemoveScriptToExecuteOnDocumentCreated", id);
  /* A null or unknown id removes nothing and still returns S_OK; ids come from a counter, so at
     most one script matches. */
  for (size_t i = 0; id && i < view->script_count; ++i) {
    if (wcscmp(view->scripts[i].id, id) != 0) continue;
    free(view->scripts[i].id);
    free(view->scripts[i].text);
    /* Shifting down keeps the remaining scripts in the order they were added. */
    for (size_t j = i + 1; j < view->script_count; ++j) view->scripts[j - 1] = view->scripts[j];
    --view->script_count;
    break;
  }
  return S_OK;
}

/* No script runs here: every script's result is the JSON text "null", as for a script
   whose value is undefined. */
static HRESULT STDMETHODCALLTYPE ExecuteScript(Base* self, LPCWSTR script, IUnknown* handler) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "ExecuteScript");
  if (!script) return record_refusal("ExecuteScript", E_INVALIDARG, "null-script");
  record_text("ExecuteScript", script);
  /* Recorded as script-executed with the result null, the record a scenario can wait for with
     wait-line script-executed\tnull. */
  return post_completion(view, handler, L"null", "script-executed");
}

static HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(Base* self, LPCWSTR json) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "PostWebMessageAsJson");
  if (!json) return record_refusal("PostWebMessageAsJson", E_INVALIDARG, "null-message");
  record_text("PostWebMessageAsJson", json);
  /* The message is only recorded; nothing reaches the page or its WebMessageReceived handlers. */
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE PostWebMessageAsString(Base* self, LPCWSTR text) {
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, "PostWebMessageAsString");
  if (!text) return record_refusal("PostWebMessageAsString", E_INVALIDARG, "null-message");
  record_text("PostWebMessageAsString", text);
  /* Like PostWebMessageAsJson: recorded and not delivered. */
  return S_OK;
}

/* Records the uri as UTF-8 and the context by its name, with note as one more field when given. */
static void record_filter(const char* method, LPCWSTR uri, int context, const char* note) {
  char* utf8 = utf8_of(uri);
  if (note) {
    RECORD(method, utf8, context_name(context), note);
  } else {
    RECORD(method, utf8, context_name(context));
  }
  free(utf8);
}

static HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(Base* self, LPCWSTR uri, int context) {
  const char* method = "AddWebResourceRequestedFilter";
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, method);
  if (!uri) return record_refusal(method, E_INVALIDARG, "null-uri");
  /* Only contexts from RESOURCE_ALL to RESOURCE_LAST, 0 to 16, are accepted; 17 or -1 is refused
     as bad-context. */
  if (context < RESOURCE_ALL || context > RESOURCE_LAST) return record_refusal(method, E_INVALIDARG, "bad-context");
  Filter* grown = realloc(view->filters, (view->filter_count + 1) * sizeof *grown);
  if (!grown) return E_OUTOFMEMORY;
  view->filters = grown;
  /* If the copy fails, filter_count stays put and the grown array simply holds an unused element. */
  if (!(grown[view->filter_count].uri = wide_dup(uri))) return E_OUTOFMEMORY;
  /* The count goes up only once both uri and context are in place. */
  grown[view->filter_count++].context = context;
  record_filter(method, uri, context, NULL);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(Base* self, LPCWSTR uri, int context) {
  const char* method = "RemoveWebResourceRequestedFilter";
  View* view = view_of_webview(self);
  RETURN_IF_REFUSED(view, method);
  if (!uri) return record_refusal(method, E_INVALIDARG, "null-uri");
  for (size_t i = 0; i < view->filter_count; ++i) {
    /* A filter matches only on both the same context and the same uri; duplicates may be added,
       and one removal takes the first. */
    if (view->filters[i].context != context || wcscmp(view->filters[i].uri, uri) != 0) continue;
    free(view->filters[i].uri);
    for (size_t j = i + 1; j < view->filter_count; ++j) view->filters[j - 1] = view->filters[j];
    --view->filter_count;
    record_filter(method, uri, context, NULL);
    return S_OK;
  }
  /* Removing a filter that was never added still succeeds; the record marks it unknown. */
  record_filter(method, uri, context, "unknown");
  return S_OK;
}

/* Each line expands to an add_/remove_ pair that indexes webview_events with EVENT_ plus the name,
   so every name must be a member of WebViewEvent. */
EVENT_SLOTS(webview, view_of_webview, webview_events, NavigationStarting)
EVENT_SLOTS(webview, view_of_webview, webview_events, ContentLoading)
EVENT_SLOTS(webview, view_of_webview, webview_events, SourceChanged)
EVENT_SLOTS(webview, view_of_webview, webview_events, HistoryChanged)
EVENT_SLOTS(webview, view_of_webview, webview_events, NavigationCompleted)
EVENT_SLOTS(webview, view_of_webview, webview_events, FrameNavigationStarting)
EVENT_SLOTS(webview, view_of_webview, webview_events, FrameNavigationCompleted)
EVENT_SLOTS(webview, view_of_webview, webview_events, ScriptDialogOpening)
EVENT_SLOTS(webview, view_of_webview, webview_events, PermissionRequested)
EVENT_SLOTS(webview, view_of_webview, webview_events, ProcessFailed)
EVENT_SLOTS(webview, view_of_webview, webview_events, WebMessageReceived)
EVENT_SLOTS(webview, view_of_webview, webview_events, NewWindowRequested)
EVENT_SLOTS(webview, view_of_webview, webview_events, DocumentTitleChanged)
EVENT_SLOTS(webview, view_of_webview, webview_events, ContainsFullScreenElementChanged)
EVENT_SLOTS(webview, view_of_webview, webview_events, WebResourceRequested)
EVENT_SLOTS(webview, view_of_webview, webview_events, WindowCloseRequested)

UNUSED_SLOT(webview, 30, "CapturePreview")
UNUSED_SLOT(webview, 36, "CallDevToolsProtocolMethod")
UNUSED_SLOT(webview, 37, "get_BrowserProcessId")
UNUSED_SLOT(webview, 38, "get_CanGoBack")
UNUSED_SLOT(webview, 39, "get_CanGoForward")
UNUSED_SLOT(webview, 40, "GoBack")
UNUSED_SLOT(webview, 41, "GoForward")
UNUSED_SLOT(webview, 42, "GetDevToolsProtocolEventReceiver")
UNUSED_SLOT(webview, 43, "Stop")
UNUSED_SLOT(webview, 48, "get_DocumentTitle")
UNUSED_SLOT(webview, 49, "AddHostObjectToScript")
UNUSED_SLOT(webview, 50, "RemoveHostObjectFromScript")
UNUSED_SLOT(webview, 51, "OpenDevToolsWindow")
UNUSED_SLOT(webview, 54, "get_ContainsFullScreenElement")

static const Slot slots[61] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(get_Settings),
    [4] = SLOT(get_Source),
    [5] = SLOT(Navigate),
    [6] = SLOT(NavigateToString),
    [7] = SLOT(webview_add_NavigationStarting),
    [8] = SLOT(webview_remove_NavigationStarting),
    [9] = SLOT(webview_add_ContentLoading),
    [10] = SLOT(webview_remove_ContentLoading),
    [11] = SLOT(webview_add_SourceChanged),
    [12] = SLOT(webview_remove_SourceChanged),
    [13] = SLOT(webview_add_HistoryChanged),
    [14] = SLOT(webview_remove_HistoryChanged),
    [15] = SLOT(webview_add_NavigationCompleted),
    [16] = SLOT(webview_remove_NavigationCompleted),
    [17] = SLOT(webview_add_FrameNavigationStarting),
    [18] = SLOT(webview_remove_FrameNavigationStarting),
    [19] = SLOT(webview_add_FrameNavigationCompleted),
    [20] = SLOT(webview_remove_FrameNavigationCompleted),
    [21] = SLOT(webview_add_ScriptDialogOpening),
    [22] = SLOT(webview_remove_ScriptDialogOpening),
    [23] = SLOT(webview_add_PermissionRequested),
    [24] = SLOT(webview_remove_PermissionRequested),
    [25] = SLOT(webview_add_ProcessFailed),
    [26] = SLOT(webview_remove_ProcessFailed),
    [27] = SLOT(AddScriptToExecuteOnDocumentCreated),
    [28] = SLOT(RemoveScriptToExecuteOnDocumentCreated),
    [29] = SLOT(ExecuteScript),
    [30] = SLOT(webview_slot_30),
    [31] = SLOT(Reload),
    [32] = SLOT(PostWebMessageAsJson),
    [33] = SLOT(PostWebMessageAsString),
    [34] = SLOT(webview_add_WebMessageReceived),
    [35] = SLOT(webview_remove_WebMessageReceived),
    [36] = SLOT(webview_slot_36),
    [37] = SLOT(webview_slot_37),
    [38] = SLOT(webview_slot_38),
    [39] = SLOT(webview_slot_39),
    [40] = SLOT(webview_slot_40),
    [41] = SLOT(webview_slot_41),
    [42] = SLOT(webview_slot_42),
    [43] = SLOT(webview_slot_43),
    [44] = SLOT(webview_add_NewWindowRequested),
    [45] = SLOT(webview_remove_NewWindowRequested),
    [46] = SLOT(webview_add_DocumentTitleChanged),
    [47] = SLOT(webview_remove_DocumentTitleChanged),
    [48] = SLOT(webview_slot_48),
    [49] = SLOT(webview_slot_49),
    [50] = SLOT(webview_slot_50),
    [51] = SLOT(webview_slot_51),
    [52] = SLOT(webview_add_ContainsFullScreenElementChanged),
    [53] = SLOT(webview_remove_ContainsFullScreenElementChanged),
    [54] = SLOT(webview_slot_54),
    [55] = SLOT(webview_add_WebResourceRequested),
    [56] = SLOT(webview_remove_WebResourceRequested),
    [57] = SLOT(AddWebResourceRequestedFilter),
    [58] = SLOT(RemoveWebResourceRequestedFilter),
    [59] = SLOT(webview_add_WindowCloseRequested),
    [60] = SLOT(webview_remove_WindowCloseRequested),
};

/* NULL ends the list of interface ids this kind answers to. */
static const IID* const iids[] = {&IID_WebView, NULL};
/* COUNT_OF(slots) is 61, and each slot sits at its index in ICoreWebView2's order, as the
   designated initialisers above place them. */
const Kind webview_kind = {"ICoreWebView2", slots, COUNT_OF(slots), iids};
