/* ICoreWebView2Settings, Settings2 and Settings3 in one table of 25 slots: each newer
   interface extends the one before, so one object answers all three. */
#include <stdlib.h>

#include "view.h"

/* Returns the view's stored flag for `setting`. The refusal check comes before the null-pointer
   check, so a refused call returns early whether or not `value` is NULL. A NULL `value` on an
   accepted call gives E_POINTER and leaves the flag untouched. */
static HRESULT get_flag(Base* self, enum Setting setting, const char* method, BOOL* value) {
  View* view = view_of_settings(self);
  RETURN_IF_REFUSED(view, method);
  if (!value) return E_POINTER;
  *value = view->flags[setting];
  return S_OK;
}

static HRESULT put_flag(Base* self, enum Setting setting, const char* method, BOOL value) {
  View* view = view_of_settings(self);
  RETURN_IF_REFUSED(view, method);
  /* Any nonzero BOOL is stored as exactly TRUE, so the getter only ever hands back TRUE or FALSE.
     For example, put 5 stores TRUE and records "1"; put 0 stores FALSE and records "0". */
  view->flags[setting] = value ? TRUE : FALSE;
  RECORD(method, value ? "1" : "0");
  return S_OK;
}

/* Expands to the getter/setter pair for one flag. Token pasting ties `SETTING_##name` to the flags
   index and `"get_" #name` to the transcript's method name, so each macro argument must match a
   `Setting` enumerator exactly. */
#define FLAG_SLOTS(name)                                                           \
  static HRESULT STDMETHODCALLTYPE get_##name(Base* self, BOOL* value) {           \
    return get_flag(self, SETTING_##name, "get_" #name, value);                    \
  }                                                                                \
  static HRESULT STDMETHODCALLTYPE put_##name(Base* self, BOOL value) {            \
    return put_flag(self, SETTING_##name, "put_" #name, value);                    \
  }

FLAG_SLOTS(IsScriptEnabled)
FLAG_SLOTS(IsWebMessageEnabled)
FLAG_SLOTS(AreDefaultScriptDialogsEnabled)
FLAG_SLOTS(IsStatusBarEnabled)
FLAG_SLOTS(AreDevToolsEnabled)
FLAG_SLOTS(AreDefaultContextMenusEnabled)
FLAG_SLOTS(AreHostObjectsAllowed)
FLAG_SLOTS(IsZoomControlEnabled)
FLAG_SLOTS(IsBuiltInErrorPageEnabled)
FLAG_SLOTS(AreBrowserAcceleratorKeysEnabled)

static HRESULT STDMETHODCALLTYPE get_UserAgent(Base* self, LPWSTR* value) {
  View* view = view_of_settings(self);
  RETURN_IF_REFUSED(view, "get_UserAgent");
  return out_string(view->user_agent, value);
}

static HRESULT STDMETHODCALLTYPE put_UserAgent(Base* self, LPCWSTR value) {
  View* view = view_of_settings(self);
  RETURN_IF_REFUSED(view, "put_UserAgent");
  /* A NULL user agent is kept as an empty string. The copy is made before the old string is freed,
     so on E_OUTOFMEMORY the previous value stays in place. */
  WCHAR* copy = wide_dup(value ? value : L"");
  if (!copy) return E_OUTOFMEMORY;
  free(view->user_agent);
  view->user_agent = copy;
  /* Records the value exactly as the host passed it, not the stored copy. */
  record_text("put_UserAgent", value);
  return S_OK;
}

/* Indices follow the interface layout: 0–2 are IUnknown, then each get/put pair in declaration
   order. An index left out would stay NULL, and `tables_complete` reports that as an incomplete
   table. */
static const Slot slots[25] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(get_IsScriptEnabled),
    [4] = SLOT(put_IsScriptEnabled),
    [5] = SLOT(get_IsWebMessageEnabled),
    [6] = SLOT(put_IsWebMessageEnabled),
    [7] = SLOT(get_AreDefaultScriptDialogsEnabled),
    [8] = SLOT(put_AreDefaultScriptDialogsEnabled),
    [9] = SLOT(get_IsStatusBarEnabled),
    [10] = SLOT(put_IsStatusBarEnabled),
    [11] = SLOT(get_AreDevToolsEnabled),
    [12] = SLOT(put_AreDevToolsEnabled),
    [13] = SLOT(get_AreDefaultContextMenusEnabled),
    [14] = SLOT(put_AreDefaultContextMenusEnabled),
    [15] = SLOT(get_AreHostObjectsAllowed),
    [16] = SLOT(put_AreHostObjectsAllowed),
    [17] = SLOT(get_IsZoomControlEnabled),
    [18] = SLOT(put_IsZoomControlEnabled),
    [19] = SLOT(get_IsBuiltInErrorPageEnabled),
    [20] = SLOT(put_IsBuiltInErrorPageEnabled),
    [21] = SLOT(get_UserAgent),
    [22] = SLOT(put_UserAgent),
    [23] = SLOT(get_AreBrowserAcceleratorKeysEnabled),
    [24] = SLOT(put_AreBrowserAcceleratorKeysEnabled),
};

/* This list is NULL-ended. QueryInterface for any of these three IIDs is answered from this one
   table. */
static const IID* const iids[] = {&IID_Settings, &IID_Settings2, &IID_Settings3, NULL};
const Kind settings_kind = {"ICoreWebView2Settings", slots, COUNT_OF(slots), iids};
