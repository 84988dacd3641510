/* A view's life: creation, the checks every call passes, Close and destruction. */
#include "view.h"

#include <stdlib.h>

/* Builds a View whose controller, webview and settings bases are all initialised on one shared
   count, with destroy given as its final step, and destroy frees everything the view owns: handler
   lists, filter and script copies, its strings and the environment reference taken in view_create.
   view_check is the gate each call passes: the loop's thread and a view not yet closed. view_close
   sets closed and clears the handlers at once, and destroy clears them again later. */
static void destroy(Shared* shared) {
  View* view = CONTAINER_OF(shared, View, shared);
  for (size_t i = 0; i < WEBVIEW_EVENT_COUNT; ++i) handlers_clear(&view->webview_events[i]);
  for (size_t i = 0; i < CONTROLLER_EVENT_COUNT; ++i) handlers_clear(&view->controller_events[i]);
  for (size_t i = 0; i < view->filter_count; ++i) free(view->filters[i].uri);
  for (size_t i = 0; i < view->script_count; ++i) {
    free(view->scripts[i].id);
    free(view->scripts[i].text);
  }
  free(view->filters);
  free(view->scripts);
  free(view->user_agent);
  free(view->source);
  /* Balances the base_add_ref on the environment in view_create. */
  base_release(view->environment);
  free(view);
}

View* view_create(Base* environment, HWND parent) {
  View* view = calloc(1, sizeof *view);
  if (!view) return NULL;
  /* Registering destroy here means whichever of the three bases is released last is the one that
     frees the view. */
  shared_init(&view->shared, destroy);
  base_init(&view->controller, &controller_kind, &view->shared);
  base_init(&view->webview, &webview_kind, &view->shared);
  base_init(&view->settings, &settings_kind, &view->shared);
  base_add_ref(environment);
  view->environment = environment;
  view->parent = parent;
  view->visible = TRUE;
  view->zoom = 1.0;
  /* Every BOOL setting starts TRUE until the host's put_ calls change it. */
  for (size_t i = 0; i < SETTING_COUNT; ++i) view->flags[i] = TRUE;
  view->user_agent = wide_dup(
      L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      L"Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0");
  view->source = wide_dup(L"about:blank");
  /* Ids count from 1, so the first added document script gets the id "1". */
  view->next_script_id = 1;
  return view;
}

View* view_of_controller(Base* base) { return CONTAINER_OF(base, View, controller); }
View* view_of_webview(Base* base) { return CONTAINER_OF(base, View, webview); }
View* view_of_settings(Base* base) { return CONTAINER_OF(base, View, settings); }

/* Any of the three bases would do, since they were all initialised on the same shared count. */
void view_add_ref(View* view) { base_add_ref(&view->controller); }
void view_release(View* view) { base_release(&view->controller); }

HRESULT view_check(View* view, const char* method) {
  if (!loop_is_current(method)) return RPC_E_WRONG_THREAD;
  /* Only this refusal goes through record_refusal; the wrong-thread case is left to
     loop_is_current, which is given the method name. */
  if (view->closed) return record_refusal(method, HRESULT_FROM_WIN32(ERROR_INVALID_STATE), "closed");
  return S_OK;
}

void view_close(View* view) {
  /* Set before the handlers go, so later add_ calls are refused while remove_ calls still work, as
     EVENT_SLOTS allows. */
  view->closed = true;
  for (size_t i = 0; i < WEBVIEW_EVENT_COUNT; ++i) handlers_clear(&view->webview_events[i]);
  for (size_t i = 0; i < CONTROLLER_EVENT_COUNT; ++i) handlers_clear(&view->controller_events[i]);
}
