/* ICoreWebView2Controller: bounds, visibility, zoom, parent window, Close. */
#include <stdio.h>

#include "view.h"

/* Each field goes into its own buffer, and the record has five fields, or six when zoom is given.
   For example, bounds {0,0,800,600} with zoom 1.5 give "0" "0" "800" "600" "1.5"; each 16-byte
   buffer holds any 32-bit long with its sign. */
static void record_rect(const char* method, RECT r, const double* zoom) {
  char left[16], top[16], right[16], bottom[16], factor[32];
  snprintf(left, sizeof left, "%ld", (long)r.left);
  snprintf(top, sizeof top, "%ld", (long)r.top);
  snprintf(right, sizeof right, "%ld", (long)r.right);
  snprintf(bottom, sizeof bottom, "%ld", (long)r.bottom);
  if (zoom) {
    snprintf(factor, sizeof factor, "%g", *zoom);
    RECORD(method, left, top, right, bottom, factor);
  } else {
    RECORD(method, left, top, right, bottom);
  }
}

/* The refusal check comes before the null check, so a refused call answers its refusal even when
   `value` is null. */
static HRESULT STDMETHODCALLTYPE get_IsVisible(Base* self, BOOL* value) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "get_IsVisible");
  if (!value) return E_POINTER;
  *value = view->visible;
  return S_OK;
}

/* Any nonzero BOOL is stored as TRUE, so `visible` is always exactly TRUE or FALSE and the record
   is "1" or "0". */
static HRESULT STDMETHODCALLTYPE put_IsVisible(Base* self, BOOL value) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "put_IsVisible");
  view->visible = value ? TRUE : FALSE;
  RECORD("put_IsVisible", value ? "1" : "0");
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE get_Bounds(Base* self, RECT* bounds) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "get_Bounds");
  if (!bounds) return E_POINTER;
  *bounds = view->bounds;
  return S_OK;
}

/* The bounds are stored and recorded as given, with no check that right is at least left or bottom
   at least top. */
static HRESULT STDMETHODCALLTYPE put_Bounds(Base* self, RECT bounds) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "put_Bounds");
  view->bounds = bounds;
  record_rect("put_Bounds", bounds, NULL);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE get_ZoomFactor(Base* self, double* zoom) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "get_ZoomFactor");
  if (!zoom) return E_POINTER;
  *zoom = view->zoom;
  return S_OK;
}

/* The factor is stored without any range check; "%g" records 1.25 as "1.25" and 2 as "2". */
static HRESULT STDMETHODCALLTYPE put_ZoomFactor(Base* self, double zoom) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "put_ZoomFactor");
  view->zoom = zoom;
  char factor[32];
  snprintf(factor, sizeof factor, "%g", zoom);
  RECORD("put_ZoomFactor", factor);
  return S_OK;
}

/* Both values change together in one call, and one record carries all five numbers, unlike
   put_Bounds followed by put_ZoomFactor. */
static HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(Base* self, RECT bounds, double zoom) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "SetBoundsAndZoomFactor");
  view->bounds = bounds;
  view->zoom = zoom;
  record_rect("SetBoundsAndZoomFactor", bounds, &zoom);
  return S_OK;
}

/* The focus does not move: the reason is only recorded as a decimal, and 12 bytes hold any int,
   "-2147483648" included. */
static HRESULT STDMETHODCALLTYPE MoveFocus(Base* self, int reason) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "MoveFocus");
  char text[12];
  snprintf(text, sizeof text, "%d", reason);
  RECORD("MoveFocus", text);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE get_ParentWindow(Base* self, HWND* parent) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "get_ParentWindow");
  if (!parent) return E_POINTER;
  *parent = view->parent;
  return S_OK;
}

/* The handle is stored as given and recorded in hexadecimal; nothing here checks that it names a
   window. */
static HRESULT STDMETHODCALLTYPE put_ParentWindow(Base* self, HWND parent) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "put_ParentWindow");
  view->parent = parent;
  char text[24];
  hex_of((uintptr_t)parent, text, sizeof text);
  RECORD("put_ParentWindow", text);
  return S_OK;
}

static HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged(Base* self) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "NotifyParentWindowPositionChanged");
  RECORD("NotifyParentWindowPositionChanged");
  return S_OK;
}

/* Only the thread is checked, not RETURN_IF_REFUSED, so Close still reaches view_close after the
   view has been closed. The record is written before view_close runs, so it comes ahead of
   anything that closing records. */
static HRESULT STDMETHODCALLTYPE Close(Base* self) {
  View* view = view_of_controller(self);
  if (!loop_is_current("Close")) return RPC_E_WRONG_THREAD;
  RECORD("Close");
  view_close(view);
  return S_OK;
}

/* The view's web view object is handed out through out_interface, which gets the caller's pointer
   without a null check here. */
static HRESULT STDMETHODCALLTYPE get_CoreWebView2(Base* self, Base** webview) {
  View* view = view_of_controller(self);
  RETURN_IF_REFUSED(view, "get_CoreWebView2");
  return out_interface(&view->webview, webview);
}

/* Each line makes the controller_add_<Event> and controller_remove_<Event> functions that the slot
   table names below. */
EVENT_SLOTS(controller, view_of_controller, controller_events, ZoomFactorChanged)
EVENT_SLOTS(controller, view_of_controller, controller_events, MoveFocusRequested)
EVENT_SLOTS(controller, view_of_controller, controller_events, GotFocus)
EVENT_SLOTS(controller, view_of_controller, controller_events, LostFocus)
EVENT_SLOTS(controller, view_of_controller, controller_events, AcceleratorKeyPressed)

static const Slot slots[26] = {
    IUNKNOWN_SLOTS,
    [3] = SLOT(get_IsVisible),
    [4] = SLOT(put_IsVisible),
    [5] = SLOT(get_Bounds),
    [6] = SLOT(put_Bounds),
    [7] = SLOT(get_ZoomFactor),
    [8] = SLOT(put_ZoomFactor),
    [9] = SLOT(controller_add_ZoomFactorChanged),
    [10] = SLOT(controller_remove_ZoomFactorChanged),
    [11] = SLOT(SetBoundsAndZoomFactor),
    [12] = SLOT(MoveFocus),
    [13] = SLOT(controller_add_MoveFocusRequested),
    [14] = SLOT(controller_remove_MoveFocusRequested),
    [15] = SLOT(controller_add_GotFocus),
    [16] = SLOT(controller_remove_GotFocus),
    [17] = SLOT(controller_add_LostFocus),
    [18] = SLOT(controller_remove_LostFocus),
    [19] = SLOT(controller_add_AcceleratorKeyPressed),
    [20] = SLOT(controller_remove_AcceleratorKeyPressed),
    [21] = SLOT(get_ParentWindow),
    [22] = SLOT(put_ParentWindow),
    [23] = SLOT(NotifyParentWindowPositionChanged),
    [24] = SLOT(Close),
    [25] = SLOT(get_CoreWebView2),
};

/* The NULL entry ends the list of IIDs this object is registered under. */
static const IID* const iids[] = {&IID_Controller, NULL};
/* The kind ties together the interface name, the 26-slot table (IUnknown's three, then 3 to 25 in
   interface order), its count and its IIDs. */
const Kind controller_kind = {"ICoreWebView2Controller", slots, COUNT_OF(slots), iids};
