/* ICoreWebView2Environment: makes controllers (their web views come with them), as the
   scenario's settings have them complete, and the responses a host hands back for resource
   requests. */
#include <stdio.h>
#include <stdlib.h>

#include "environment.h"
#include "resource.h"
#include "view.h"

/* Makes controllers and resource responses, refusing both off the loop's thread or once the
   browser is marked exited. CreateCoreWebView2Controller checks its arguments and asks
   scenario_creation how this numbered creation should end. It then either posts create_controller
   to the loop, or hooks the parent window so that the window's WM_DESTROY completes the creation
   with E_ABORT. complete_creation makes the view on success, calls the host handler's slot 3 with
   the result and controller, starts the scenario and drops the references the creation held. */
typedef struct Environment {
  Shared shared;
  Base base;
  bool browser_exited;
} Environment;

static void destroy(Shared* shared) { free(CONTAINER_OF(shared, Environment, shared)); }

#define ENVIRONMENT(self) (CONTAINER_OF(self, Environment, base))

/* One-way: no code here clears it, so check_working refuses all later creations and responses of
   this environment. */
void environment_browser_exited(Base* environment) { ENVIRONMENT(environment)->browser_exited = true; }

/* Off the loop's thread this gives RPC_E_WRONG_THREAD, which loop_is_current has already recorded;
   after the browser exited it records and returns the invalid-state error. */
static HRESULT check_working(Base* self, const char* method) {
  if (!loop_is_current(method)) return RPC_E_WRONG_THREAD;
  if (ENVIRONMENT(self)->browser_exited) {
    return record_refusal(method, HRESULT_FROM_WIN32(ERROR_INVALID_STATE), "browser-exited");
  }
  return S_OK;
}

typedef HRESULT(STDMETHODCALLTYPE* ControllerInvoke)(IUnknown* handler, HRESULT error, Base* controller);

/* Holds a reference on the environment and on the handler until complete_creation frees it. */
typedef struct Creation {
  Base* environment;
  HWND parent;
  IUnknown* handler;
  HRESULT result;  /* what the scenario has it complete with */
} Creation;

/* Hands the outcome to the host's handler: a new controller, or `result` and none. */
static void complete_creation(Creation* creation, HRESULT result) {
  View* view = SUCCEEDED(result) ? view_create(creation->environment, creation->parent) : NULL;
  /* A failed view_create turns an intended success into E_OUTOFMEMORY, so the handler never sees
     success with a NULL controller. */
  if (SUCCEEDED(result) && !view) result = E_OUTOFMEMORY;
  char code[11];
  hresult_text(result, code);
  RECORD("controller-completed", code);
  /* The handler runs before scenario_begin, so the scenario's steps start only once the host has
     the controller. */
  HOST_SLOT(creation->handler, 3, ControllerInvoke)(creation->handler, result, view ? &view->controller : NULL);
  if (view) {
    scenario_begin(view);
    view_release(view);
  }
  host_release(creation->handler);
  base_release(creation->environment);
  free(creation);
}

static void create_controller(void* data) {
  Creation* creation = data;
  complete_creation(creation, creation->result);
}

/* A creation held until its parent window goes, as a slow browser start is: the runtime
   answers it with E_ABORT from inside the window's WM_DESTROY, before DestroyWindow returns.
   One at a time. */
static struct {
  Creation* creation;
  WNDPROC previous;
} held;

static LRESULT CALLBACK held_parent_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  /* Read first: once held.creation is cleared, the handler may hold another creation, which
     overwrites held.previous. */
  WNDPROC previous = held.previous;
  if (message == WM_DESTROY && held.creation && window == held.creation->parent) {
    /* Unhooked before completing, so later messages to this window skip this procedure; WM_DESTROY
       itself still reaches the original procedure, after the handler has seen E_ABORT. */
    SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)previous);
    Creation* creation = held.creation;
    held.creation = NULL;
    complete_creation(creation, E_ABORT);
  }
  return CallWindowProcW(previous, window, message, wparam, lparam);
}

static HRESULT hold(Creation* creation) {
  if (held.creation) return record_refusal("CreateCoreWebView2Controller", E_UNEXPECTED, "one-held-already");
  /* A zero result from SetWindowLongPtrW counts as failure, with GetLastError giving the code. */
  held.previous = (WNDPROC)SetWindowLongPtrW(creation->parent, GWLP_WNDPROC, (LONG_PTR)held_parent_procedure);
  if (!held.previous) return record_refusal("CreateCoreWebView2Controller", HRESULT_FROM_WIN32(GetLastError()), "no-hold");
  held.creation = creation;
  char window[24];
  hex_of((uintptr_t)creation->parent, window, sizeof window);
  RECORD("controller-held", window);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(Base* self, HWND parent, IUnknown* handler) {
  const char* method = "CreateCoreWebView2Controller";
  /* Counts only creations that passed every check and got memory, across all environments: the
     first such is 1, the next 2. */
  static unsigned creations;
  RETURN_IF_WRONG_THREAD(method);
  char window[24];
  hex_of((uintptr_t)parent, window, sizeof window);
  RECORD(method, window);
  HRESULT working = check_working(self, method);
  if (FAILED(working)) return working;
  if (!handler) return record_refusal(method, E_POINTER, "null-handler");
  if (!IsWindow(parent)) return record_refusal(method, E_INVALIDARG, "not-a-window");
  Creation* creation = calloc(1, sizeof *creation);
  if (!creation) return E_OUTOFMEMORY;
  bool held_until_destroyed = false;
  scenario_creation(++creations, &creation->result, &held_until_destroyed);
  base_add_ref(self);
  host_add_ref(handler);
  creation->environment = self;
  creation->parent = parent;
  creation->handler = handler;
  /* Completion comes later, from the loop: the call returns S_OK even when the scenario has the
     creation fail. */
  if (!held_until_destroyed) {
    loop_post(create_controller, creation);
    return S_OK;
  }
  HRESULT hr = hold(creation);
  /* On a failed hook everything taken is undone and the handler is never called. */
  if (FAILED(hr)) {
    host_release(handler);
    base_release(self);
    free(creation);
  }
  return hr;
}

static HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(Base* self, IStream* content, int status,
                                                           LPCWSTR reason, LPCWSTR headers, Base** out) {
  HRESULT working = check_working(self, "CreateWebResourceResponse");
  if (FAILED(working)) return working;
  return response_create(content, status, reason, headers, out);
}

static HRESULT STDMETHODCALLTYPE get_BrowserVersionString(Base* self, LPWSTR* version) {
  (void)self;
  RETURN_IF_WRONG_THREAD("get_BrowserVersionString");
  return out_string(STANDIN_BROWSER_VERSION, version);
}

/* Slots 0 to 2 are IUnknown's; 3 to 5 follow the interface's method order, since the host calls by
   position. */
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
