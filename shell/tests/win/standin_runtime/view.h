/* One web view: its controller, its ICoreWebView2 and its settings, sharing one reference
   count, and the page state the stand-in plays out. */
#ifndef STANDIN_VIEW_H
#define STANDIN_VIEW_H

#include "events.h"
#include "standin.h"

/* Events of ICoreWebView2, in the order of their add_ slots. */
enum WebViewEvent {
  EVENT_NavigationStarting, EVENT_ContentLoading, EVENT_SourceChanged, EVENT_HistoryChanged,
  EVENT_NavigationCompleted, EVENT_FrameNavigationStarting, EVENT_FrameNavigationCompleted,
  EVENT_ScriptDialogOpening, EVENT_PermissionRequested, EVENT_ProcessFailed,
  EVENT_WebMessageReceived, EVENT_NewWindowRequested, EVENT_DocumentTitleChanged,
  EVENT_ContainsFullScreenElementChanged, EVENT_WebResourceRequested,
  EVENT_WindowCloseRequested, WEBVIEW_EVENT_COUNT
};

/* Events of ICoreWebView2Controller. */
enum ControllerEvent {
  EVENT_ZoomFactorChanged, EVENT_MoveFocusRequested, EVENT_GotFocus, EVENT_LostFocus,
  EVENT_AcceleratorKeyPressed, CONTROLLER_EVENT_COUNT
};

/* The BOOL settings of ICoreWebView2Settings/2/3. */
enum Setting {
  SETTING_IsScriptEnabled, SETTING_IsWebMessageEnabled, SETTING_AreDefaultScriptDialogsEnabled,
  SETTING_IsStatusBarEnabled, SETTING_AreDevToolsEnabled, SETTING_AreDefaultContextMenusEnabled,
  SETTING_AreHostObjectsAllowed, SETTING_IsZoomControlEnabled, SETTING_IsBuiltInErrorPageEnabled,
  SETTING_AreBrowserAcceleratorKeysEnabled, SETTING_COUNT
};

/* COREWEBVIEW2_WEB_RESOURCE_CONTEXT */
enum { RESOURCE_ALL = 0, RESOURCE_DOCUMENT = 1, RESOURCE_LAST = 16 };

/* COREWEBVIEW2_PROCESS_FAILED_KIND */
enum { PROCESS_BROWSER_EXITED = 0, PROCESS_RENDER_EXITED = 1, PROCESS_LAST = 9 };

typedef struct Filter {
  WCHAR* uri;
  int context;
} Filter;

typedef struct DocumentScript {
  WCHAR* id;
  WCHAR* text;
} DocumentScript;

typedef struct View {
  Shared shared;
  Base controller;
  Base webview;
  Base settings;
  Base* environment;  /* AddRef'ed */
  HWND parent;
  RECT bounds;
  BOOL visible;
  double zoom;
  bool closed;
  bool browser_exited;  /* its browser process is gone: completions under way never come */
  int loading;  /* navigations under way: scenario steps wait for them */
  HandlerList webview_events[WEBVIEW_EVENT_COUNT];
  HandlerList controller_events[CONTROLLER_EVENT_COUNT];
  BOOL flags[SETTING_COUNT];
  WCHAR* user_agent;
  Filter* filters;
  size_t filter_count;
  DocumentScript* scripts;
  size_t script_count;
  unsigned next_script_id;
  WCHAR* source;
} View;

View* view_create(Base* environment, HWND parent);
View* view_of_controller(Base* base);
View* view_of_webview(Base* base);
View* view_of_settings(Base* base);
void view_add_ref(View* view);
void view_release(View* view);
/* A call on the view may go on: the right thread and not closed; otherwise records the
   refusal and gives its HRESULT. */
HRESULT view_check(View* view, const char* method);
#define RETURN_IF_REFUSED(view, method)                 \
  do {                                                  \
    HRESULT refused_ = view_check((view), (method));    \
    if (FAILED(refused_)) return refused_;              \
  } while (0)

/* The add_/remove_ pair of one event. Removal is allowed after Close (the handlers are
   gone already), as a host's clean-up does it. */
#define EVENT_SLOTS(prefix, view_of, list, name)                                             \
  static HRESULT STDMETHODCALLTYPE prefix##_add_##name(Base* self, IUnknown* handler,       \
                                                       Token* token) {                      \
    View* view = view_of(self);                                                             \
    RETURN_IF_REFUSED(view, "add_" #name);                                                  \
    return handlers_add(&view->list[EVENT_##name], "add_" #name, handler, token);           \
  }                                                                                         \
  static HRESULT STDMETHODCALLTYPE prefix##_remove_##name(Base* self, Token token) {        \
    View* view = view_of(self);                                                             \
    if (!loop_is_current("remove_" #name)) return RPC_E_WRONG_THREAD;                       \
    return handlers_remove(&view->list[EVENT_##name], "remove_" #name, token);              \
  }

/* Controller.Close: the view stops, and lets go of every handler the host gave it. */
void view_close(View* view);

/* What the page does, played out as the runtime would; each ends by calling `then`. */
void page_navigate(View* view, LPCWSTR uri, bool user_initiated, Continuation then);
void page_request(View* view, LPCWSTR uri, int context, Continuation then);
void page_new_window(View* view, LPCWSTR uri);
void page_post_message(View* view, LPCWSTR source, LPCWSTR text, bool as_json);
/* One of the runtime's processes failed: ProcessFailed. When the browser process exited, the
   view, its controller and its environment stop working first, and the view lets go of its
   handlers after. */
void page_process_failed(View* view, int kind);

/* Resource contexts by name: "document", "script", ... or a number. */
const char* context_name(int context);
bool context_parse(const char* text, int* context);
/* Process-failed kinds by name: "browser_process_exited", ... or a number. */
const char* process_failed_kind_name(int kind);
bool process_failed_kind_parse(const char* text, int* kind);

extern const Kind controller_kind, webview_kind, settings_kind;

#endif
