/* ICoreWebView2Environment: makes controllers (their web views come with them) and the
   responses a host hands back for resource requests. */
#include <stdio.h>
#include <stdlib.h>

#include "environment.h"
#include "resource.h"
#include "view.h"

typedef struct Environment {
  Shared shared;
  Base base;
} Environment;

static void destroy(Shared* shared) { free(CONTAINER_OF(shared, Environment, shared)); }

typedef HRESULT(STDMETHODCALLTYPE* ControllerInvoke)(IUnknown* handler, HRESULT error, Base* controller);

typedef struct Creation {
  Base* environment;
  HWND parent;
  IUnknown* handler;
} Creation;

static void create_controller(void* data) {
  Creation* creation = data;
  View* view = view_create(creation->environment, creation->parent);
  HRESULT hr = view ? S_OK : E_OUTOFMEMORY;
  char code[11];
  hresult_text(hr, code);
  RECORD("controller-completed", code);
  HOST_SLOT(creation->handler, 3, ControllerInvoke)(creation->handler, hr, view ? &view->controller : NULL);
  if (view) {
    scenario_begin(view);
    view_release(view);
  }
  host_release(creation->handler);
  base_release(creation->environment);
  free(creation);
}

static HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(Base* self, HWND parent, IUnknown* handler) {
  const char* method = "CreateCoreWebView2Controller";
  RETURN_IF_WRONG_THREAD(method);
  char window[24];
  hex_of((uintptr_t)parent, window, sizeof window);
  RECORD(method, window);
  if (!handler) return record_refusal(method, E_POINTER, "null-handler");
  if (!IsWindow(parent)) return record_refusal(method, E_INVALIDARG, "not-a-window");
  Creation* creation = calloc(1, sizeof *creation);
  if (!creation) return E_OUTOFMEMORY;
  base_add_ref(self);
  host_add_ref(handler);
  creation->environment = self;
  creation->parent = parent;
  creation->handler = handler;
  loop_post(create_controller, creation);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(Base* self, IStream* content, int status,
                                                           LPCWSTR reason, LPCWSTR headers, Base** out) {
  (void)self;
  RETURN_IF_WRONG_THREAD("CreateWebResourceResponse");
  return response_create(content, status, reason, headers, out);
}

static HRESULT STDMETHODCALLTYPE get_BrowserVersionString(Base* self, LPWSTR* version) {
  (void)self;
  RETURN_IF_WRONG_THREAD("get_BrowserVersionString");
  return out_string(STANDIN_BROWSER_VERSION, version);
}

static const Slot slots[6] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(CreateCoreWebView2Controller),
    [4] = SLOT(CreateWebResourceResponse),
    [5] = SLOT(get_BrowserVersionString),
};
static const IID* const iids[] = {&IID_Environment, NULL};
const Kind environment_kind = {"ICoreWebView2Environment", slots, COUNT_OF(slots), iids};

Base* environment_create(void) {
  Environment* environment = calloc(1, sizeof *environment);
  if (!environment) return NULL;
  shared_init(&environment->shared, destroy);
  base_init(&environment->base, &environment_kind, &environment->shared);
  return &environment->base;
}
