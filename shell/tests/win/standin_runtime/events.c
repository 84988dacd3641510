/* Event-handler registrations: kept in order, invoked through the handler's slot 3. */
#include "events.h"

#include <stdio.h>
#include <stdlib.h>

/* Shared by all lists, so tokens are never reused and never collide between events; the first is
   1. */
static INT64 next_token = 1;

static void record_token(const char* method, INT64 token, const char* note) {
  char number[24];
  snprintf(number, sizeof number, "%lld", (long long)token);
  if (note) {
    RECORD(method, number, note);
  } else {
    RECORD(method, number);
  }
}

/* Checks come first and the list grows before the AddRef, so a refusal or failed realloc leaves
   list and handler untouched; capacity doubles from 4: 4, 8, 16. */
HRESULT handlers_add(HandlerList* list, const char* method, IUnknown* handler, Token* token) {
  if (!handler) return record_refusal(method, E_INVALIDARG, "null-handler");
  if (!token) return record_refusal(method, E_POINTER, "null-token");
  if (list->count == list->capacity) {
    size_t capacity = list->capacity ? list->capacity * 2 : 4;
    Registration* grown = realloc(list->items, capacity * sizeof *grown);
    if (!grown) return E_OUTOFMEMORY;
    list->items = grown;
    list->capacity = capacity;
  }
  host_add_ref(handler);
  Registration* added = &list->items[list->count++];
  added->token = next_token++;
  added->handler = handler;
  token->value = added->token;
  record_token(method, added->token, NULL);
  return S_OK;
}

/* Shifts later entries down to keep registration order, and releases the handler only after the
   list is consistent; an unknown token is recorded but still gives S_OK. */
HRESULT handlers_remove(HandlerList* list, const char* method, Token token) {
  for (size_t i = 0; i < list->count; ++i) {
    if (list->items[i].token != token.value) continue;
    IUnknown* handler = list->items[i].handler;
    for (size_t j = i + 1; j < list->count; ++j) list->items[j - 1] = list->items[j];
    --list->count;
    record_token(method, token.value, NULL);
    host_release(handler);
    return S_OK;
  }
  record_token(method, token.value, "unknown");
  return S_OK;
}

typedef HRESULT(STDMETHODCALLTYPE* EventInvoke)(IUnknown* handler, void* sender, void* args);

/* The snapshot lets handlers add or remove registrations while this runs: ones added wait for the
   next event, and removed ones already in the snapshot are still called; on malloc failure nobody
   is called and 0 comes back. */
size_t handlers_invoke(const HandlerList* list, void* sender, void* args) {
  size_t count = list->count;
  if (count == 0) return 0;
  IUnknown** snapshot = malloc(count * sizeof *snapshot);
  if (!snapshot) return 0;
  for (size_t i = 0; i < count; ++i) {
    snapshot[i] = list->items[i].handler;
    host_add_ref(snapshot[i]);
  }
  for (size_t i = 0; i < count; ++i) {
    HOST_SLOT(snapshot[i], 3, EventInvoke)(snapshot[i], sender, args);
    host_release(snapshot[i]);
  }
  free(snapshot);
  return count;
}

/* Leaves the list empty and ready for reuse. */
void handlers_clear(HandlerList* list) {
  for (size_t i = 0; i < list->count; ++i) host_release(list->items[i].handler);
  free(list->items);
  list->items = NULL;
  list->count = list->capacity = 0;
}
