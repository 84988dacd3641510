/* What every object of the stand-in shares: IUnknown, unserved slots, the live count. */
#include "standin.h"

#include <stdio.h>

/* One per Shared owner, not per interface: shared_init adds to it, and the last base_release takes
   it away. */
static volatile LONG alive;

LONG objects_alive(void) { return alive; }
void objects_created(void) { InterlockedIncrement(&alive); }
void objects_destroyed(void) { InterlockedDecrement(&alive); }

void shared_init(Shared* shared, void (*destroy)(Shared*)) {
  shared->refs = 1;
  shared->destroy = destroy;
  objects_created();
}

/* Putting vtbl first makes a Base usable as a COM interface pointer; several Bases may share one
   owner, and references through any of them count on it. */
void base_init(Base* base, const Kind* kind, Shared* owner) {
  base->vtbl = kind->slots;
  base->kind = kind;
  base->owner = owner;
}

/* Answers only IUnknown and the kind's own IIDs, always with this same pointer; a miss is recorded
   with the kind's name and the IID as text. */
HRESULT STDMETHODCALLTYPE base_query_interface(Base* self, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = NULL;
  bool known = IsEqualIID(riid, &IID_Unknown_);
  for (const IID* const* iid = self->kind->iids; !known && *iid; ++iid) known = IsEqualIID(riid, *iid);
  if (!known) {
    char text[39];
    iid_text(riid, text);
    RECORD("no-interface", self->kind->name, text);
    return E_NOINTERFACE;
  }
  base_add_ref(self);
  *out = self;
  return S_OK;
}

/* Reference counts may change on any thread, as COM allows. */
ULONG STDMETHODCALLTYPE base_add_ref(Base* self) {
  return (ULONG)InterlockedIncrement(&self->owner->refs);
}

/* The destructor runs on whichever thread drops the last reference, and the live count falls only
   after it. */
ULONG STDMETHODCALLTYPE base_release(Base* self) {
  Shared* owner = self->owner;
  LONG left = InterlockedDecrement(&owner->refs);
  if (left == 0) {
    owner->destroy(owner);
    objects_destroyed();
  }
  return (ULONG)left;
}

/* value must not be NULL: base_add_ref reads its owner. */
HRESULT out_interface(Base* value, Base** out) {
  if (!out) return E_POINTER;
  base_add_ref(value);
  *out = value;
  return S_OK;
}

HRESULT object_unimplemented(Base* self, int slot, const char* method) {
  char number[12];
  snprintf(number, sizeof number, "%d", slot);
  RECORD("unimplemented", self->kind->name, number, method);
  return E_NOTIMPL;
}

/* Host objects are called through raw vtable slots, 1 being AddRef and 2 Release. */
ULONG host_add_ref(IUnknown* object) {
  return HOST_SLOT(object, 1, ULONG(STDMETHODCALLTYPE*)(IUnknown*))(object);
}

ULONG host_release(IUnknown* object) {
  return HOST_SLOT(object, 2, ULONG(STDMETHODCALLTYPE*)(IUnknown*))(object);
}

extern const Kind environment_kind, controller_kind, webview_kind, settings_kind,
    resource_args_kind, request_kind, response_kind, headers_kind, message_args_kind,
    navigation_args_kind, new_window_args_kind, process_failed_args_kind;

/* Reports every empty slot of every kind rather than stopping at the first; slot arrays are sized
   explicitly, so a gap left by the designated initializers shows up as NULL. */
bool tables_complete(void) {
  static const Kind* const kinds[] = {
      &environment_kind, &controller_kind, &webview_kind, &settings_kind,
      &resource_args_kind, &request_kind, &response_kind, &headers_kind,
      &message_args_kind, &navigation_args_kind, &new_window_args_kind, &process_failed_args_kind,
  };
  bool complete = true;
  for (size_t k = 0; k < COUNT_OF(kinds); ++k) {
    for (size_t slot = 0; slot < kinds[k]->slot_count; ++slot) {
      if (kinds[k]->slots[slot]) continue;
      char message[96];
      snprintf(message, sizeof message, "%s slot %zu is empty", kinds[k]->name, slot);
      RECORD("failure", "tables", message);
      complete = false;
    }
  }
  return complete;
}
