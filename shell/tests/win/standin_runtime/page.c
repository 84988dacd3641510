/* The page, played out as the runtime plays it: navigations, resource requests that reach
   the host only through its filters, page messages, requests for new windows, and the
   runtime's processes failing under it. */
#include <stdio.h>
#include <stdlib.h>

#include "environment.h"
#include "event_args.h"
#include "resource.h"
#include "view.h"

static void count_text(size_t count, char out[24]) { snprintf(out, 24, "%zu", count); }

/* A filter's URI may hold '*', which stands for any run of characters, '/' included;
   everything else is compared exactly. */
static bool wildcard_match(LPCWSTR pattern, LPCWSTR text) {
  /* Backtracks only to the latest '*': on a mismatch that star takes one more character and
     matching resumes after it. With pattern a*c and text abcc, the star first takes b, then bc,
     and the match succeeds. */
  LPCWSTR star = NULL;
  LPCWSTR resume = NULL;
  while (*text) {
    if (*pattern == L'*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  /* Trailing stars match nothing, so a* matches a. */
  return *pattern == 0;
}

/* A filter with RESOURCE_ALL matches any context; the first match is enough. */
static bool filtered(const View* view, LPCWSTR uri, int context) {
  for (size_t i = 0; i < view->filter_count; ++i) {
    const Filter* filter = &view->filters[i];
    if ((filter->context == RESOURCE_ALL || filter->context == context) && wildcard_match(filter->uri, uri)) {
      return true;
    }
  }
  return false;
}

/* ---- resource requests ------------------------------------------------------------ */

typedef struct Delivery {
  /* Holds the reference page_request took; deliver releases it. */
  View* view;
  char* uri;
  /* NULL is recorded as unanswered. */
  Response* response;
  Continuation then;
} Delivery;

/* Reads the stream as the runtime does: from where it stands, to its end. */
static HRESULT read_to_end(IStream* stream, char** data, size_t* size) {
  /* Grows in 64 KiB steps whenever less than that is free, and stops at a zero-byte read. If each
     read returns all it can, 100000 bytes end at capacity 196608, since the second read leaves
     31072 free. On failure *data may hold part of the body, for the caller to free. */
  size_t capacity = 0;
  *data = NULL;
  *size = 0;
  for (;;) {
    if (capacity - *size < 65536) {
      char* grown = realloc(*data, capacity + 65536);
      if (!grown) return E_OUTOFMEMORY;
      *data = grown;
      capacity += 65536;
    }
    ULONG read = 0;
    HRESULT hr = IStream_Read(stream, *data + *size, (ULONG)(capacity - *size), &read);
    if (FAILED(hr)) return hr;
    *size += read;
    if (read == 0) return S_OK;
  }
}

/* Runs as a posted task; the continuation is taken out first and run only after the view, URI and
   record are let go. */
static void deliver(void* data) {
  Delivery* delivery = data;
  Response* response = delivery->response;
  if (!response) {
    RECORD("resource-unanswered", delivery->uri);
  } else {
    char status[16], bytes[24], body[MAX_PATH] = "-";
    char* body_data = NULL;
    size_t body_size = 0;
    if (response->content) {
      HRESULT hr = read_to_end(response->content, &body_data, &body_size);
      /* A read error is recorded, and the part read so far still goes into the response record. */
      if (FAILED(hr)) {
        char code[11];
        hresult_text(hr, code);
        RECORD("resource-body-error", delivery->uri, code);
      }
      transcript_body(body_data, body_size, body, sizeof body);
    }
    snprintf(status, sizeof status, "%d", response->status);
    snprintf(bytes, sizeof bytes, "%zu", body_size);
    char* reason = utf8_of(response->reason);
    char* headers = utf8_of(response->headers);
    RECORD("resource-response", delivery->uri, status, reason, headers,
           response->content ? body : NULL, bytes);
    free(reason);
    free(headers);
    free(body_data);
    base_release(&response->base);
  }
  Continuation then = delivery->then;
  view_release(delivery->view);
  free(delivery->uri);
  free(delivery);
  continue_with(then);
}

/* A closed view skips everything silently; an unfiltered request is recorded and never reaches the
   host. Both continue at once, inside this call. */
void page_request(View* view, LPCWSTR uri, int context, Continuation then) {
  char* uri_text = utf8_of(uri);
  if (view->closed || !filtered(view, uri, context)) {
    if (!view->closed) RECORD("resource-unfiltered", uri_text, context_name(context));
    free(uri_text);
    continue_with(then);
    return;
  }
  Base* args = resource_args_create(uri, context);
  Delivery* delivery = calloc(1, sizeof *delivery);
  if (!args || !delivery) {
    RECORD("failure", "resource", "out of memory");
    if (args) base_release(args);
    free(delivery);
    free(uri_text);
    continue_with(then);
    return;
  }
  const HandlerList* handlers = &view->webview_events[EVENT_WebResourceRequested];
  char count[24];
  count_text(handlers->count, count);
  RECORD("resource-requested", uri_text, context_name(context), count);
  /* Kept until deliver, so the view outlives handlers that close or release it. */
  view_add_ref(view);
  handlers_invoke(handlers, &view->webview, args);
  /* The runtime reads the response after the handler has returned, later. */
  delivery->view = view;
  delivery->uri = uri_text;
  delivery->response = resource_args_response(args);
  delivery->then = then;
  base_release(args);
  loop_post(deliver, delivery);
}

/* ---- navigations ------------------------------------------------------------------ */

void page_navigate(View* view, LPCWSTR uri, bool user_initiated, Continuation then) {
  /* A closed view, or args that cannot be made, end the navigation at once, without a record. */
  Base* args = view->closed ? NULL : navigation_args_create(uri, user_initiated);
  if (!args) {
    continue_with(then);
    return;
  }
  const HandlerList* handlers = &view->webview_events[EVENT_NavigationStarting];
  char count[24];
  count_text(handlers->count, count);
  view_add_ref(view);
  handlers_invoke(handlers, &view->webview, args);
  bool cancelled = navigation_args_cancelled(args);
  base_release(args);
  char* uri_text = utf8_of(uri);
  RECORD("navigation-starting", uri_text, user_initiated ? "user" : "host",
         cancelled ? "cancelled" : "allowed", count);
  free(uri_text);
  /* view->closed is checked again, since a handler may have closed the view. */
  if (!cancelled && !view->closed) {
    WCHAR* source = wide_dup(uri);
    if (source) {
      free(view->source);
      view->source = source;
    }
    /* The continuation goes on to page_request, so it runs after the document's response is
       delivered, or at once when the request is not filtered. */
    page_request(view, uri, RESOURCE_DOCUMENT, then);
  } else {
    continue_with(then);
  }
  /* Balances the add_ref above; page_request keeps its own reference while delivery is pending. */
  view_release(view);
}

/* ---- new windows and page messages ------------------------------------------------ */

void page_new_window(View* view, LPCWSTR uri) {
  Base* args = new_window_args_create(uri);
  if (!args) return;
  const HandlerList* handlers = &view->webview_events[EVENT_NewWindowRequested];
  char count[24];
  count_text(handlers->count, count);
  view_add_ref(view);
  handlers_invoke(handlers, &view->webview, args);
  bool handled = false;
  bool given = false;
  new_window_args_outcome(args, &handled, &given);
  base_release(args);
  char* uri_text = utf8_of(uri);
  /* Records handled and given as 1 or 0, and how many handlers were registered. */
  RECORD("new-window", uri_text, handled ? "1" : "0", given ? "1" : "0", count);
  free(uri_text);
  view_release(view);
}

void page_post_message(View* view, LPCWSTR source, LPCWSTR text, bool as_json) {
  char* source_text = utf8_of(source);
  char* message_text = utf8_of(text);
  /* With web messages off, the message is recorded as dropped and no handler sees it. */
  if (!view->flags[SETTING_IsWebMessageEnabled]) {
    RECORD("web-message-dropped", source_text, message_text);
  } else {
    /* A message posted as JSON is kept as it is; a string becomes a JSON string literal, and only
       then is a text given, so TryGetWebMessageAsString works for strings alone. */
    WCHAR* json = as_json ? wide_dup(text) : json_string_literal(text);
    Base* args = json ? message_args_create(source, json, as_json ? NULL : text) : NULL;
    if (args) {
      const HandlerList* handlers = &view->webview_events[EVENT_WebMessageReceived];
      char count[24];
      count_text(handlers->count, count);
      RECORD("web-message", source_text, as_json ? "json" : "string", message_text, count);
      view_add_ref(view);
      handlers_invoke(handlers, &view->webview, args);
      view_release(view);
      base_release(args);
    }
    free(json);
  }
  free(source_text);
  free(message_text);
}

/* ---- the runtime's processes ------------------------------------------------------ */

static const char* const process_failed_kinds[PROCESS_LAST + 1] = {
    "browser_process_exited", "render_process_exited", "render_process_unresponsive",
    "frame_render_process_exited", "utility_process_exited", "sandbox_helper_process_exited",
    "gpu_process_exited", "ppapi_plugin_process_exited", "ppapi_broker_process_exited",
    "unknown_process_exited",
};

/* Out-of-range kinds read unknown rather than indexing past the table. */
const char* process_failed_kind_name(int kind) {
  return kind >= 0 && kind <= PROCESS_LAST ? process_failed_kinds[kind] : "unknown";
}

/* Takes a kind's name in any case, or its decimal number within range: "3" gives 3, while "", "3x"
   and "-1" are refused and *kind is left as it was. */
bool process_failed_kind_parse(const char* text, int* kind) {
  for (int i = 0; i <= PROCESS_LAST; ++i) {
    if (_stricmp(text, process_failed_kinds[i]) == 0) {
      *kind = i;
      return true;
    }
  }
  char* end = NULL;
  long number = strtol(text, &end, 10);
  if (!*text || *end || number < 0 || number > PROCESS_LAST) return false;
  *kind = (int)number;
  return true;
}

void page_process_failed(View* view, int kind) {
  Base* args = process_failed_args_create(kind);
  if (!args) return;
  const HandlerList* handlers = &view->webview_events[EVENT_ProcessFailed];
  char count[24];
  count_text(handlers->count, count);
  RECORD("process-failed", process_failed_kind_name(kind), count);
  view_add_ref(view);
  /* Only the browser's exit closes the view and the environment; other kinds just reach the
     handlers. */
  bool browser = kind == PROCESS_BROWSER_EXITED;
  if (browser) {
    /* Closed before the host hears of it: nothing of the view, its controller or its
       environment works in the handlers. */
    view->closed = true;
    view->browser_exited = true;
    environment_browser_exited(view->environment);
  }
  handlers_invoke(handlers, &view->webview, args);
  /* view_close comes after the handlers, which have already seen the view marked closed. */
  if (browser) view_close(view);
  base_release(args);
  view_release(view);
}
