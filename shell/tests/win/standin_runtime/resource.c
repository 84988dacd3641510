/* WebResourceRequested: its arguments, the request (GET, no body, no headers), the
   request's header collection and the response made by the host's environment. */
#include <stdlib.h>
#include <string.h>

#include "resource.h"
#include "view.h"

/* ---- resource contexts ------------------------------------------------------------ */

static const char* const context_names[RESOURCE_LAST + 1] = {
    "all", "document", "stylesheet", "image", "media", "font", "script", "xml_http_request",
    "fetch", "text_track", "event_source", "websocket", "manifest", "signed_exchange", "ping",
    "csp_violation_report", "other",
};

/* Indexes context_names directly by the context value; anything outside
   RESOURCE_ALL..RESOURCE_LAST gives "unknown" instead of reading past the table. */
const char* context_name(int context) {
  return context >= RESOURCE_ALL && context <= RESOURCE_LAST ? context_names[context] : "unknown";
}

/* Accepts a name, compared without regard to case (so "Script" matches "script"), or else a
   decimal number within range; *context is written only when true is returned. */
bool context_parse(const char* text, int* context) {
  for (int i = RESOURCE_ALL; i <= RESOURCE_LAST; ++i) {
    if (_stricmp(text, context_names[i]) == 0) {
      *context = i;
      return true;
    }
  }
  char* end = NULL;
  long number = strtol(text, &end, 10);
  /* An empty text fails the first test; "7x" fails because strtol stops at 'x' and leaves end
     pointing at it; an in-range-looking number outside the enum bounds is refused as well. */
  if (!*text || *end || number < RESOURCE_ALL || number > RESOURCE_LAST) return false;
  *context = (int)number;
  return true;
}

/* ---- ICoreWebView2HttpRequestHeaders: none ---------------------------------------- */

typedef struct Headers {
  /* shared_init gives this member the destroy callback; base is the interface pointer handed out,
     and CONTAINER_OF steps back from either to the whole allocation. */
  Shared shared;
  Base base;
} Headers;

/* The empty collection owns nothing besides itself, so one free is all its teardown needs. */
static void headers_destroy(Shared* shared) { free(CONTAINER_OF(shared, Headers, shared)); }

/* The collection never holds a header, so every lookup reports ERROR_NOT_FOUND as an HRESULT and
   leaves *value NULL, which a caller may free without checking. */
static HRESULT STDMETHODCALLTYPE GetHeader(Base* self, LPCWSTR name, LPWSTR* value) {
  (void)self, (void)name;
  RETURN_IF_WRONG_THREAD("GetHeader");
  if (!value) return E_POINTER;
  *value = NULL;
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

/* Absence is not an error here, unlike GetHeader: the answer is always FALSE with S_OK. */
static HRESULT STDMETHODCALLTYPE Contains(Base* self, LPCWSTR name, BOOL* value) {
  (void)self, (void)name;
  RETURN_IF_WRONG_THREAD("Contains");
  if (!value) return E_POINTER;
  *value = FALSE;
  return S_OK;
}

UNUSED_SLOT(headers, 4, "GetHeaders")

static const Slot headers_slots[6] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(GetHeader),
    [4] = SLOT(headers_slot_4),
    [5] = SLOT(Contains),
};
/* NULL-terminated list of the interface IDs this kind answers to. */
static const IID* const headers_iids[] = {&IID_HttpRequestHeaders, NULL};
const Kind headers_kind = {"ICoreWebView2HttpRequestHeaders", headers_slots,
                           COUNT_OF(headers_slots), headers_iids};

/* Gives NULL when allocation fails; calloc zeroes the struct before shared_init and base_init tie
   the Base to this kind and to the Shared holding headers_destroy. */
Base* headers_create(void) {
  Headers* headers = calloc(1, sizeof *headers);
  if (!headers) return NULL;
  shared_init(&headers->shared, headers_destroy);
  base_init(&headers->base, &headers_kind, &headers->shared);
  return &headers->base;
}

/* ---- ICoreWebView2WebResourceRequest ---------------------------------------------- */

typedef struct Request {
  Shared shared;
  Base base;
  /* Owned wide strings, replaced through put_text and freed in request_destroy. */
  WCHAR* uri;
  WCHAR* method;
  /* Owned reference to the request's one header collection, released in request_destroy. */
  Base* headers;
} Request;

/* Every method receives the Base as self; this recovers the Request around it. */
#define REQUEST(self) (CONTAINER_OF(self, Request, base))

/* Also tears down a partly built request from resource_args_create: free(NULL) covers a missing
   uri or method, and headers is released only when it was made. */
static void request_destroy(Shared* shared) {
  Request* request = CONTAINER_OF(shared, Request, shared);
  free(request->uri);
  free(request->method);
  if (request->headers) base_release(request->headers);
  free(request);
}

static HRESULT STDMETHODCALLTYPE get_Uri(Base* self, LPWSTR* uri) {
  RETURN_IF_WRONG_THREAD("get_Uri");
  return out_string(REQUEST(self)->uri, uri);
}

/* Common setter for uri and method: a null value is refused and recorded, the copy is made before
   the old text is freed, so on E_OUTOFMEMORY the field keeps its previous value; the new text is
   recorded only on success. */
static HRESULT put_text(WCHAR** field, const char* method, LPCWSTR value) {
  RETURN_IF_WRONG_THREAD(method);
  if (!value) return record_refusal(method, E_INVALIDARG, "null-value");
  WCHAR* copy = wide_dup(value);
  if (!copy) return E_OUTOFMEMORY;
  free(*field);
  *field = copy;
  record_text(method, value);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE put_Uri(Base* self, LPCWSTR uri) {
  return put_text(&REQUEST(self)->uri, "put_Uri", uri);
}

static HRESULT STDMETHODCALLTYPE get_Method(Base* self, LPWSTR* method) {
  RETURN_IF_WRONG_THREAD("get_Method");
  return out_string(REQUEST(self)->method, method);
}

static HRESULT STDMETHODCALLTYPE put_Method(Base* self, LPCWSTR method) {
  return put_text(&REQUEST(self)->method, "put_Method", method);
}

/* A GET has no body. */
static HRESULT STDMETHODCALLTYPE request_get_Content(Base* self, IStream** content) {
  (void)self;
  RETURN_IF_WRONG_THREAD("get_Content");
  if (!content) return E_POINTER;
  *content = NULL;
  return S_OK;
}

/* Hands out the request's single header collection, so every call gives the same object. */
static HRESULT STDMETHODCALLTYPE get_Headers(Base* self, Base** headers) {
  RETURN_IF_WRONG_THREAD("get_Headers");
  return out_interface(REQUEST(self)->headers, headers);
}

/* Makes request_slot_8 for put_Content, so a request body cannot be set. */
UNUSED_SLOT(request, 8, "put_Content")

static const Slot request_slots[10] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(get_Uri),
    [4] = SLOT(put_Uri),
    [5] = SLOT(get_Method),
    [6] = SLOT(put_Method),
    [7] = SLOT(request_get_Content),
    [8] = SLOT(request_slot_8),
    [9] = SLOT(get_Headers),
};
static const IID* const request_iids[] = {&IID_WebResourceRequest, NULL};
const Kind request_kind = {"ICoreWebView2WebResourceRequest", request_slots,
                           COUNT_OF(request_slots), request_iids};

/* ---- ICoreWebView2WebResourceResponse --------------------------------------------- */

#define RESPONSE(self) (CONTAINER_OF(self, Response, base))

/* Drops the stream reference taken in response_create or response_put_Content, then the two owned
   strings. */
static void response_destroy(Shared* shared) {
  Response* response = CONTAINER_OF(shared, Response, shared);
  if (response->content) IStream_Release(response->content);
  free(response->reason);
  free(response->headers);
  free(response);
}

/* The caller gets a reference of its own through the AddRef; a response without a body gives NULL
   with S_OK. */
static HRESULT STDMETHODCALLTYPE response_get_Content(Base* self, IStream** content) {
  RETURN_IF_WRONG_THREAD("get_Content");
  if (!content) return E_POINTER;
  *content = RESPONSE(self)->content;
  if (*content) IStream_AddRef(*content);
  return S_OK;
}

/* AddRef comes before Release so putting the stream already held does not drop its last reference
   during the swap; NULL clears the body. */
static HRESULT STDMETHODCALLTYPE response_put_Content(Base* self, IStream* content) {
  RETURN_IF_WRONG_THREAD("put_Content");
  Response* response = RESPONSE(self);
  if (content) IStream_AddRef(content);
  if (response->content) IStream_Release(response->content);
  response->content = content;
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE get_StatusCode(Base* self, int* status) {
  RETURN_IF_WRONG_THREAD("get_StatusCode");
  if (!status) return E_POINTER;
  *status = RESPONSE(self)->status;
  return S_OK;
}

/* Any int is stored; no range of status codes is enforced. */
static HRESULT STDMETHODCALLTYPE put_StatusCode(Base* self, int status) {
  RETURN_IF_WRONG_THREAD("put_StatusCode");
  RESPONSE(self)->status = status;
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE get_ReasonPhrase(Base* self, LPWSTR* reason) {
  RETURN_IF_WRONG_THREAD("get_ReasonPhrase");
  return out_string(RESPONSE(self)->reason, reason);
}

/* Unlike put_Uri, a null reason is taken as an empty phrase rather than refused; if the copy fails
   the old phrase stays. */
static HRESULT STDMETHODCALLTYPE put_ReasonPhrase(Base* self, LPCWSTR reason) {
  RETURN_IF_WRONG_THREAD("put_ReasonPhrase");
  WCHAR* copy = wide_dup(reason ? reason : L"");
  if (!copy) return E_OUTOFMEMORY;
  free(RESPONSE(self)->reason);
  RESPONSE(self)->reason = copy;
  return S_OK;
}

/* Makes response_slot_5 for get_Headers: the headers text given at creation is kept but no slot
   returns it. */
UNUSED_SLOT(response, 5, "get_Headers")

static const Slot response_slots[10] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(response_get_Content),
    [4] = SLOT(response_put_Content),
    [5] = SLOT(response_slot_5),
    [6] = SLOT(get_StatusCode),
    [7] = SLOT(put_StatusCode),
    [8] = SLOT(get_ReasonPhrase),
    [9] = SLOT(put_ReasonPhrase),
};
static const IID* const response_iids[] = {&IID_WebResourceResponse, NULL};
const Kind response_kind = {"ICoreWebView2WebResourceResponse", response_slots,
                            COUNT_OF(response_slots), response_iids};

/* Null reason and headers become empty strings. Both copies are checked together, and on failure
   everything is freed before shared_init, so no object exists and *out stays NULL; the content
   stream, when given, gets a reference of its own. */
HRESULT response_create(IStream* content, int status, LPCWSTR reason, LPCWSTR headers, Base** out) {
  if (!out) return E_POINTER;
  *out = NULL;
  Response* response = calloc(1, sizeof *response);
  if (!response) return E_OUTOFMEMORY;
  response->reason = wide_dup(reason ? reason : L"");
  response->headers = wide_dup(headers ? headers : L"");
  if (!response->reason || !response->headers) {
    free(response->reason);
    free(response->headers);
    free(response);
    return E_OUTOFMEMORY;
  }
  shared_init(&response->shared, response_destroy);
  base_init(&response->base, &response_kind, &response->shared);
  response->status = status;
  if (content) IStream_AddRef(content);
  response->content = content;
  *out = &response->base;
  return S_OK;
}

/* ---- ICoreWebView2WebResourceRequestedEventArgs ----------------------------------- */

typedef struct ResourceArgs {
  Shared shared;
  Base base;
  /* Owned reference to the request made in resource_args_create. */
  Base* request;
  /* NULL until the host puts a response or get_Response makes the default one; owned either way. */
  Response* response;
  int context;
} ResourceArgs;

#define ARGS(self) (CONTAINER_OF(self, ResourceArgs, base))

/* Releases whichever of request and response exist, so an args object released during a failed
   create is also torn down. */
static void args_destroy(Shared* shared) {
  ResourceArgs* args = CONTAINER_OF(shared, ResourceArgs, shared);
  if (args->request) base_release(args->request);
  if (args->response) base_release(&args->response->base);
  free(args);
}

static HRESULT STDMETHODCALLTYPE get_Request(Base* self, Base** request) {
  RETURN_IF_WRONG_THREAD("get_Request");
  return out_interface(ARGS(self)->request, request);
}

/* Before any put_Response the host is given a fresh response (200 "OK", no headers, no
   body), which from then on is the answer. */
static HRESULT STDMETHODCALLTYPE get_Response(Base* self, Base** response) {
  RETURN_IF_WRONG_THREAD("get_Response");
  if (!response) return E_POINTER;
  ResourceArgs* args = ARGS(self);
  /* The default is made only once; a later call hands back the same response, so a status the host
     set on it, say 404, is what resource_args_response later returns. */
  if (!args->response) {
    Base* made = NULL;
    HRESULT hr = response_create(NULL, 200, L"OK", L"", &made);
    /* On failure args->response stays NULL, so the next call tries again. */
    if (FAILED(hr)) return hr;
    args->response = RESPONSE(made);
  }
  return out_interface(&args->response->base, response);
}

/* Only a response made by our environment is taken, as the runtime requires. */
static HRESULT STDMETHODCALLTYPE put_Response(Base* self, Base* response) {
  RETURN_IF_WRONG_THREAD("put_Response");
  /* Responses of this runtime are recognised by their slot table; a null response passes and
     clears the answer, after which get_Response would make a fresh default. */
  if (response && response->vtbl != response_slots) {
    return record_refusal("put_Response", E_INVALIDARG, "foreign-response");
  }
  ResourceArgs* args = ARGS(self);
  /* AddRef before Release so putting back the response already held keeps it alive. */
  if (response) base_add_ref(response);
  if (args->response) base_release(&args->response->base);
  args->response = response ? RESPONSE(response) : NULL;
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE get_ResourceContext(Base* self, int* context) {
  RETURN_IF_WRONG_THREAD("get_ResourceContext");
  if (!context) return E_POINTER;
  *context = ARGS(self)->context;
  return S_OK;
}

UNUSED_SLOT(resource_args, 6, "GetDeferral")

static const Slot args_slots[8] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(get_Request),
    [4] = SLOT(get_Response),
    [5] = SLOT(put_Response),
    [6] = SLOT(resource_args_slot_6),
    [7] = SLOT(get_ResourceContext),
};
static const IID* const args_iids[] = {&IID_WebResourceRequestedEventArgs, NULL};
const Kind resource_args_kind = {"ICoreWebView2WebResourceRequestedEventArgs", args_slots,
                                 COUNT_OF(args_slots), args_iids};

/* Both objects are allocated first; once args holds the request's initial reference, a failed
   string copy or header collection is cleaned up by releasing args alone, which through
   args_destroy and request_destroy frees every part made so far. */
Base* resource_args_create(LPCWSTR uri, int context) {
  Request* request = calloc(1, sizeof *request);
  ResourceArgs* args = calloc(1, sizeof *args);
  if (!request || !args) {
    free(request);
    free(args);
    return NULL;
  }
  shared_init(&request->shared, request_destroy);
  base_init(&request->base, &request_kind, &request->shared);
  request->uri = wide_dup(uri);
  request->method = wide_dup(L"GET");
  request->headers = headers_create();
  shared_init(&args->shared, args_destroy);
  base_init(&args->base, &resource_args_kind, &args->shared);
  args->request = &request->base;
  args->context = context;
  if (!request->uri || !request->method || !request->headers) {
    base_release(&args->base);
    return NULL;
  }
  return &args->base;
}

/* The caller owns the returned reference and must release it. */
Response* resource_args_response(Base* args) {
  Response* response = ARGS(args)->response;
  if (response) base_add_ref(&response->base);
  return response;
}
