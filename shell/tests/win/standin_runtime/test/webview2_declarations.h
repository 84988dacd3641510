/* The self-test's own declarations of the web view interfaces it calls, written as a host
   would write them: named vtable members at their slot numbers (checked below), the slots it
   does not call kept as padding. Nothing here is shared with the stand-in. */
#ifndef SELFTEST_WEBVIEW2_DECLARATIONS_H
#define SELFTEST_WEBVIEW2_DECLARATIONS_H

#define COBJMACROS
#include <windows.h>
#include <objbase.h>
#include <stdbool.h>
#include <stddef.h>

/* Declares one function-pointer member with the COM calling convention, so each member takes
   exactly one pointer-sized slot. */
#define M(ret, name, ...) ret(STDMETHODCALLTYPE* name)(__VA_ARGS__)
/* The three IUnknown members fill slots 0 to 2 of every vtable below, so named slot numbers start
   at 3. */
#define UNKNOWN_METHODS(T)                              \
  M(HRESULT, QueryInterface, T* self, REFIID riid, void** out); \
  M(ULONG, AddRef, T* self);                            \
  M(ULONG, Release, T* self)
/* Byte offset divided by pointer size: with 8-byte pointers, get_BrowserVersionString sits at
   offset 40, which is slot 5. */
#define SLOT_OF(vtbl_type, member) (offsetof(vtbl_type, member) / sizeof(void*))

/* The registration cookie wraps an INT64 in a struct, so remove_WebResourceRequested takes it by
   value. */
typedef struct Token { INT64 value; } Token;

/* Seen from C, each object is only a pointer to its vtable, and every call goes through that
   lpVtbl. */
typedef struct Environment { const struct EnvironmentVtbl* lpVtbl; } Environment;
typedef struct Controller { const struct ControllerVtbl* lpVtbl; } Controller;
typedef struct WebView { const struct WebViewVtbl* lpVtbl; } WebView;
typedef struct Settings3 { const struct Settings3Vtbl* lpVtbl; } Settings3;
typedef struct ResourceArgs { const struct ResourceArgsVtbl* lpVtbl; } ResourceArgs;
typedef struct Request { const struct RequestVtbl* lpVtbl; } Request;
typedef struct Response { const struct ResponseVtbl* lpVtbl; } Response;
typedef struct MessageArgs { const struct MessageArgsVtbl* lpVtbl; } MessageArgs;
typedef struct NavigationArgs { const struct NavigationArgsVtbl* lpVtbl; } NavigationArgs;
typedef struct NewWindowArgs { const struct NewWindowArgsVtbl* lpVtbl; } NewWindowArgs;

struct EnvironmentVtbl {
  UNKNOWN_METHODS(Environment);
  /* Slot 3. The handler is passed as a bare IUnknown, so this header fixes no handler interface. */
  M(HRESULT, CreateCoreWebView2Controller, Environment* self, HWND parent, IUnknown* handler);
  M(HRESULT, CreateWebResourceResponse, Environment* self, IStream* content, int status,
    LPCWSTR reason, LPCWSTR headers, Response** response);
  M(HRESULT, get_BrowserVersionString, Environment* self, LPWSTR* version);
};
/* If a member is added or a padding count is off, this assert fails at compile time instead of
   calls landing in the wrong slot. */
_Static_assert(SLOT_OF(struct EnvironmentVtbl, get_BrowserVersionString) == 5, "slot");

struct ControllerVtbl {
  UNKNOWN_METHODS(Controller);
  /* Each padding size matches the slots it stands for: slots7_20 holds 14 pointers, for slots 7
     through 20. */
  void* slot3;
  M(HRESULT, put_IsVisible, Controller* self, BOOL visible);
  void* slot5;
  M(HRESULT, put_Bounds, Controller* self, RECT bounds);
  void* slots7_20[14];
  M(HRESULT, get_ParentWindow, Controller* self, HWND* parent);
  void* slots22_23[2];
  M(HRESULT, Close, Controller* self);
  /* Slot 25, right after Close in slot 24. */
  M(HRESULT, get_CoreWebView2, Controller* self, WebView** webview);
};
_Static_assert(SLOT_OF(struct ControllerVtbl, put_Bounds) == 6, "slot");
_Static_assert(SLOT_OF(struct ControllerVtbl, get_ParentWindow) == 21, "slot");
_Static_assert(SLOT_OF(struct ControllerVtbl, get_CoreWebView2) == 25, "slot");

struct WebViewVtbl {
  UNKNOWN_METHODS(WebView);
  M(HRESULT, get_Settings, WebView* self, IUnknown** settings);
  M(HRESULT, get_Source, WebView* self, LPWSTR* uri);
  M(HRESULT, Navigate, WebView* self, LPCWSTR uri);
  void* slot6;
  M(HRESULT, add_NavigationStarting, WebView* self, IUnknown* handler, Token* token);
  /* Nineteen unused slots, 8 through 26, keep AddScriptToExecuteOnDocumentCreated at 27. */
  void* slots8_26[19];
  M(HRESULT, AddScriptToExecuteOnDocumentCreated, WebView* self, LPCWSTR script, IUnknown* handler);
  void* slot28;
  M(HRESULT, ExecuteScript, WebView* self, LPCWSTR script, IUnknown* handler);
  M(HRESULT, CapturePreview, WebView* self, int format, IStream* stream, IUnknown* handler);
  void* slot31;
  M(HRESULT, PostWebMessageAsJson, WebView* self, LPCWSTR json);
  M(HRESULT, PostWebMessageAsString, WebView* self, LPCWSTR text);
  M(HRESULT, add_WebMessageReceived, WebView* self, IUnknown* handler, Token* token);
  /* Nine slots, 35 through 43, so add_NewWindowRequested lands on 44. */
  void* slots35_43[9];
  M(HRESULT, add_NewWindowRequested, WebView* self, IUnknown* handler, Token* token);
  /* Ten slots, 45 through 54, put the three resource-request members at 55, 56 and 57. */
  void* slots45_54[10];
  M(HRESULT, add_WebResourceRequested, WebView* self, IUnknown* handler, Token* token);
  M(HRESULT, remove_WebResourceRequested, WebView* self, Token token);
  M(HRESULT, AddWebResourceRequestedFilter, WebView* self, LPCWSTR uri, int context);
  void* slots58_60[3];
};
_Static_assert(SLOT_OF(struct WebViewVtbl, add_NavigationStarting) == 7, "slot");
_Static_assert(SLOT_OF(struct WebViewVtbl, AddScriptToExecuteOnDocumentCreated) == 27, "slot");
_Static_assert(SLOT_OF(struct WebViewVtbl, PostWebMessageAsString) == 33, "slot");
_Static_assert(SLOT_OF(struct WebViewVtbl, add_NewWindowRequested) == 44, "slot");
_Static_assert(SLOT_OF(struct WebViewVtbl, AddWebResourceRequestedFilter) == 57, "slot");
/* The size check also fixes the table's end at 61 slots, which covers the trailing slots58_60. */
_Static_assert(sizeof(struct WebViewVtbl) == 61 * sizeof(void*), "61 slots");

/* Only three setters are named. Padding for slots 3 to 11, 13 to 17 and 19 to 23 places them at
   12, 18 and 24. */
struct Settings3Vtbl {
  UNKNOWN_METHODS(Settings3);
  void* slots3_11[9];
  M(HRESULT, put_AreDevToolsEnabled, Settings3* self, BOOL value);
  void* slots13_17[5];
  M(HRESULT, put_IsZoomControlEnabled, Settings3* self, BOOL value);
  void* slots19_23[5];
  M(HRESULT, put_AreBrowserAcceleratorKeysEnabled, Settings3* self, BOOL value);
};
_Static_assert(SLOT_OF(struct Settings3Vtbl, put_AreDevToolsEnabled) == 12, "slot");
_Static_assert(SLOT_OF(struct Settings3Vtbl, put_IsZoomControlEnabled) == 18, "slot");
_Static_assert(SLOT_OF(struct Settings3Vtbl, put_AreBrowserAcceleratorKeysEnabled) == 24, "slot");

/* The named members alternate with padding: get_Request at 3, put_Response at 5,
   get_ResourceContext at 7. */
struct ResourceArgsVtbl {
  UNKNOWN_METHODS(ResourceArgs);
  M(HRESULT, get_Request, ResourceArgs* self, Request** request);
  void* slot4;
  M(HRESULT, put_Response, ResourceArgs* self, Response* response);
  void* slot6;
  M(HRESULT, get_ResourceContext, ResourceArgs* self, int* context);
};
_Static_assert(SLOT_OF(struct ResourceArgsVtbl, get_ResourceContext) == 7, "slot");

struct RequestVtbl {
  UNKNOWN_METHODS(Request);
  M(HRESULT, get_Uri, Request* self, LPWSTR* uri);
  void* slot4;
  M(HRESULT, get_Method, Request* self, LPWSTR* method);
};
_Static_assert(SLOT_OF(struct RequestVtbl, get_Method) == 5, "slot");

/* Nothing beyond IUnknown is declared, so a Response can only be passed along, as from
   CreateWebResourceResponse to put_Response, and released. */
struct ResponseVtbl {
  UNKNOWN_METHODS(Response);
};

/* The three getters take slots 3 to 5 with no padding between them. */
struct MessageArgsVtbl {
  UNKNOWN_METHODS(MessageArgs);
  M(HRESULT, get_Source, MessageArgs* self, LPWSTR* source);
  M(HRESULT, get_WebMessageAsJson, MessageArgs* self, LPWSTR* json);
  M(HRESULT, TryGetWebMessageAsString, MessageArgs* self, LPWSTR* text);
};
_Static_assert(SLOT_OF(struct MessageArgsVtbl, TryGetWebMessageAsString) == 5, "slot");

/* put_Cancel sits at 8, after padding for slots 5 to 7. */
struct NavigationArgsVtbl {
  UNKNOWN_METHODS(NavigationArgs);
  M(HRESULT, get_Uri, NavigationArgs* self, LPWSTR* uri);
  M(HRESULT, get_IsUserInitiated, NavigationArgs* self, BOOL* user);
  void* slots5_7[3];
  M(HRESULT, put_Cancel, NavigationArgs* self, BOOL cancel);
};
_Static_assert(SLOT_OF(struct NavigationArgsVtbl, put_Cancel) == 8, "slot");

/* put_Handled sits at 6, after two padding slots. */
struct NewWindowArgsVtbl {
  UNKNOWN_METHODS(NewWindowArgs);
  M(HRESULT, get_Uri, NewWindowArgs* self, LPWSTR* uri);
  void* slots4_5[2];
  M(HRESULT, put_Handled, NewWindowArgs* self, BOOL handled);
};
_Static_assert(SLOT_OF(struct NewWindowArgsVtbl, put_Handled) == 6, "slot");

/* Values for the int context given to AddWebResourceRequestedFilter and read back by
   get_ResourceContext. */
enum { RESOURCE_ALL = 0, RESOURCE_DOCUMENT = 1, RESOURCE_SCRIPT = 6 };

/* Declared extern, so every file including this header refers to one definition of each value. */
extern const IID IID_Settings3;
extern const IID IID_EnvironmentOptions;

/* Signature for calling the entry through a function pointer; STDMETHODCALLTYPE must match the
   callee's convention. */
typedef HRESULT(STDMETHODCALLTYPE* CreateEnvironmentEntry)(bool check_running_instance, int runtime_type,
                                                           PCWSTR user_data_folder, IUnknown* options,
                                                           IUnknown* handler);

#endif
