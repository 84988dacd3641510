/* The argument objects of the page's events other than resource requests, and of ProcessFailed. */
#include <stdlib.h>

#include "event_args.h"
#include "resource.h"

/* ---- ICoreWebView2NavigationStartingEventArgs ------------------------------------- */

typedef struct NavigationArgs {
  /* Every args object below has this shape: Shared holds the count and destructor, Base is the
     pointer the host gets, and CONTAINER_OF leads back from either to the whole struct. */
  Shared shared;
  Base base;
  WCHAR* uri;
  /* Owned reference from headers_create; get_RequestHeaders hands out another, so the host's copy
     outlives these args. */
  Base* headers;
  BOOL user_initiated;
  /* Written by handlers through put_Cancel and read by navigation_args_cancelled once they have
     all run, so the last write wins. */
  BOOL cancel;
} NavigationArgs;

#define NAVIGATION(self) (CONTAINER_OF(self, NavigationArgs, base))

/* Also frees the half-built object that navigation_args_create releases on failure, hence the
   check on headers. */
static void navigation_destroy(Shared* shared) {
  NavigationArgs* args = CONTAINER_OF(shared, NavigationArgs, shared);
  free(args->uri);
  if (args->headers) base_release(args->headers);
  free(args);
}

static HRESULT STDMETHODCALLTYPE navigation_get_Uri(Base* self, LPWSTR* uri) {
  RETURN_IF_WRONG_THREAD("get_Uri");
  return out_string(NAVIGATION(self)->uri, uri);
}

/* Shared by the BOOL getters: thread check first, then E_POINTER for a NULL out, then the value. */
static HRESULT get_bool(const char* method, BOOL value, BOOL* out) {
  RETURN_IF_WRONG_THREAD(method);
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE get_IsUserInitiated(Base* self, BOOL* value) {
  return get_bool("get_IsUserInitiated", NAVIGATION(self)->user_initiated, value);
}

static HRESULT STDMETHODCALLTYPE get_IsRedirected(Base* self, BOOL* value) {
  (void)self;
  /* Always FALSE, whatever the navigation. */
  return get_bool("get_IsRedirected", FALSE, value);
}

static HRESULT STDMETHODCALLTYPE get_RequestHeaders(Base* self, Base** headers) {
  RETURN_IF_WRONG_THREAD("get_RequestHeaders");
  return out_interface(NAVIGATION(self)->headers, headers);
}

static HRESULT STDMETHODCALLTYPE get_Cancel(Base* self, BOOL* cancel) {
  return get_bool("get_Cancel", NAVIGATION(self)->cancel, cancel);
}

static HRESULT STDMETHODCALLTYPE put_Cancel(Base* self, BOOL cancel) {
  RETURN_IF_WRONG_THREAD("put_Cancel");
  /* Normalised, so any nonzero the host passes reads back as TRUE. */
  NAVIGATION(self)->cancel = cancel ? TRUE : FALSE;
  return S_OK;
}

/* Sized explicitly so that tables_complete finds any slot the designated initializers leave empty. */
static const Slot navigation_slots[9] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(navigation_get_Uri),
    [4] = SLOT(get_IsUserInitiated),
    [5] = SLOT(get_IsRedirected),
    [6] = SLOT(get_RequestHeaders),
    [7] = SLOT(get_Cancel),
    [8] = SLOT(put_Cancel),
};
static const IID* const navigation_iids[] = {&IID_NavigationStartingEventArgs, NULL};
/* The name given here is what the no-interface and unimplemented records show. */
const Kind navigation_args_kind = {"ICoreWebView2NavigationStartingEventArgs", navigation_slots,
                                   COUNT_OF(navigation_slots), navigation_iids};

/* The caller owns the one reference; NULL when copying the URI or making the headers fails, the
   partial object going through navigation_destroy. */
Base* navigation_args_create(LPCWSTR uri, bool user_initiated) {
  NavigationArgs* args = calloc(1, sizeof *args);
  if (!args) return NULL;
  shared_init(&args->shared, navigation_destroy);
  base_init(&args->base, &navigation_args_kind, &args->shared);
  args->uri = wide_dup(uri);
  args->headers = headers_create();
  args->user_initiated = user_initiated ? TRUE : FALSE;
  if (!args->uri || !args->headers) {
    base_release(&args->base);
    return NULL;
  }
  return &args->base;
}

bool navigation_args_cancelled(Base* args) { return NAVIGATION(args)->cancel != FALSE; }

/* ---- ICoreWebView2WebMessageReceivedEventArgs ------------------------------------- */

typedef struct MessageArgs {
  Shared shared;
  Base base;
  WCHAR* source;
  WCHAR* json;
  WCHAR* text;  /* NULL when the message is not a string */
} MessageArgs;

#define MESSAGE(self) (CONTAINER_OF(self, MessageArgs, base))

static void message_destroy(Shared* shared) {
  MessageArgs* args = CONTAINER_OF(shared, MessageArgs, shared);
  free(args->source);
  free(args->json);
  free(args->text);
  free(args);
}

static HRESULT STDMETHODCALLTYPE get_Source(Base* self, LPWSTR* source) {
  RETURN_IF_WRONG_THREAD("get_Source");
  return out_string(MESSAGE(self)->source, source);
}

static HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(Base* self, LPWSTR* json) {
  RETURN_IF_WRONG_THREAD("get_WebMessageAsJson");
  return out_string(MESSAGE(self)->json, json);
}

/* *text is set to NULL before failing, so a caller that frees whatever it got back frees nothing. */
static HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(Base* self, LPWSTR* text) {
  RETURN_IF_WRONG_THREAD("TryGetWebMessageAsString");
  if (!text) return E_POINTER;
  if (!MESSAGE(self)->text) {
    *text = NULL;
    return E_INVALIDARG;
  }
  return out_string(MESSAGE(self)->text, text);
}

static const Slot message_slots[6] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(get_Source),
    [4] = SLOT(get_WebMessageAsJson),
    [5] = SLOT(TryGetWebMessageAsString),
};
static const IID* const message_iids[] = {&IID_WebMessageReceivedEventArgs, NULL};
const Kind message_args_kind = {"ICoreWebView2WebMessageReceivedEventArgs", message_slots,
                                COUNT_OF(message_slots), message_iids};

/* All three strings are copied, so the args own them whatever the caller does with its buffers. */
Base* message_args_create(LPCWSTR source, LPCWSTR json, LPCWSTR text) {
  MessageArgs* args = calloc(1, sizeof *args);
  if (!args) return NULL;
  shared_init(&args->shared, message_destroy);
  base_init(&args->base, &message_args_kind, &args->shared);
  args->source = wide_dup(source);
  args->json = wide_dup(json);
  args->text = wide_dup(text);
  /* text may be NULL on purpose, so only a failed copy of a non-NULL text counts as out of memory. */
  if (!args->source || !args->json || (text && !args->text)) {
    base_release(&args->base);
    return NULL;
  }
  return &args->base;
}

/* ---- ICoreWebView2NewWindowRequestedEventArgs ------------------------------------- */

typedef struct NewWindowArgs {
  Shared shared;
  Base base;
  WCHAR* uri;
  IUnknown* new_window;  /* the host's, AddRef'ed */
  /* Set by handlers through put_Handled; this interface has no getter for it, so only
     new_window_args_outcome reads it. */
  BOOL handled;
} NewWindowArgs;

#define NEW_WINDOW(self) (CONTAINER_OF(self, NewWindowArgs, base))

static void new_window_destroy(Shared* shared) {
  NewWindowArgs* args = CONTAINER_OF(shared, NewWindowArgs, shared);
  free(args->uri);
  if (args->new_window) host_release(args->new_window);
  free(args);
}

static HRESULT STDMETHODCALLTYPE new_window_get_Uri(Base* self, LPWSTR* uri) {
  RETURN_IF_WRONG_THREAD("get_Uri");
  return out_string(NEW_WINDOW(self)->uri, uri);
}

/* AddRefs the new window before releasing the old, so putting the same object twice never drops
   its last reference in between; NULL clears it. */
static HRESULT STDMETHODCALLTYPE put_NewWindow(Base* self, IUnknown* webview) {
  RETURN_IF_WRONG_THREAD("put_NewWindow");
  NewWindowArgs* args = NEW_WINDOW(self);
  if (webview) host_add_ref(webview);
  if (args->new_window) host_release(args->new_window);
  args->new_window = webview;
  return S_OK;
}

/* Gives an added reference, or NULL with S_OK when none was put; the caller releases it. */
static HRESULT STDMETHODCALLTYPE get_NewWindow(Base* self, IUnknown** webview) {
  RETURN_IF_WRONG_THREAD("get_NewWindow");
  if (!webview) return E_POINTER;
  *webview = NEW_WINDOW(self)->new_window;
  if (*webview) host_add_ref(*webview);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE put_Handled(Base* self, BOOL handled) {
  RETURN_IF_WRONG_THREAD("put_Handled");
  NEW_WINDOW(self)->handled = handled ? TRUE : FALSE;
  return S_OK;
}

static const Slot new_window_slots[7] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(new_window_get_Uri),
    [4] = SLOT(put_NewWindow),
    [5] = SLOT(get_NewWindow),
    [6] = SLOT(put_Handled),
};
static const IID* const new_window_iids[] = {&IID_NewWindowRequestedEventArgs, NULL};
const Kind new_window_args_kind = {"ICoreWebView2NewWindowRequestedEventArgs", new_window_slots,
                                   COUNT_OF(new_window_slots), new_window_iids};

Base* new_window_args_create(LPCWSTR uri) {
  NewWindowArgs* args = calloc(1, sizeof *args);
  if (!args) return NULL;
  shared_init(&args->shared, new_window_destroy);
  base_init(&args->base, &new_window_args_kind, &args->shared);
  if (!(args->uri = wide_dup(uri))) {
    base_release(&args->base);
    return NULL;
  }
  return &args->base;
}

/* Read after the handlers have run; it tells whether a window was given, not which. */
void new_window_args_outcome(Base* args, bool* handled, bool* new_window_given) {
  *handled = NEW_WINDOW(args)->handled != FALSE;
  *new_window_given = NEW_WINDOW(args)->new_window != NULL;
}

/* ---- ICoreWebView2ProcessFailedEventArgs ------------------------------------------ */

typedef struct ProcessFailedArgs {
  Shared shared;
  Base base;
  /* A process-failed kind, stored unchecked; process_failed_kind_name in page.c names out-of-range
     values unknown. */
  int kind;
} ProcessFailedArgs;

static void process_failed_destroy(Shared* shared) { free(CONTAINER_OF(shared, ProcessFailedArgs, shared)); }

static HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(Base* self, int* kind) {
  RETURN_IF_WRONG_THREAD("get_ProcessFailedKind");
  if (!kind) return E_POINTER;
  *kind = CONTAINER_OF(self, ProcessFailedArgs, base)->kind;
  return S_OK;
}

static const Slot process_failed_slots[4] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(get_ProcessFailedKind),
};
static const IID* const process_failed_iids[] = {&IID_ProcessFailedEventArgs, NULL};
const Kind process_failed_args_kind = {"ICoreWebView2ProcessFailedEventArgs", process_failed_slots,
                                       COUNT_OF(process_failed_slots), process_failed_iids};

/* Nothing can fail after the allocation, so NULL means only out of memory. */
Base* process_failed_args_create(int kind) {
  ProcessFailedArgs* args = calloc(1, sizeof *args);
  if (!args) return NULL;
  shared_init(&args->shared, process_failed_destroy);
  base_init(&args->base, &process_failed_args_kind, &args->shared);
  args->kind = kind;
  return &args->base;
}
