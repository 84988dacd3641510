/*
 * Declares, by hand, the part of the web view runtime's COM surface this host touches, in the
 * order its objects appear at run time. The host hands the entry point an options object and an
 * environment-completed handler. The environment then makes a controller for each window, the
 * controller yields the ICoreWebView2, and that view gives its settings, scripts, navigation and
 * events. Each add_ call takes a handler the host implements and fills an EventToken. Trailing
 * numbers mark vtable slots counted from 3, since IUnknown's QueryInterface, AddRef and Release
 * hold slots 0 to 2.
 */
#pragma once
// The Edge web view's COM interfaces, as far as this host uses them: our own declarations,
// each interface an abstract class whose virtual functions sit in the runtime's vtable
// order (no virtual destructors, single inheritance from IUnknown, so the layout is the
// COM one). Slots the host never calls are kept as placeholders so the ones after them
// stay at their index. The IIDs are our own constants: __uuidof does not link with MinGW.

#include <windows.h>
#include <objidl.h>
#include <unknwn.h>

#include <cstdint>

namespace hub::shell::webview {

// Filled by every add_ call; the remove_ slots are placeholders, so the host never hands a token
// back, and only its layout, one 64-bit integer, matters.
struct EventToken {
    std::int64_t value;
};

// Passed as AddWebResourceRequestedFilter's second argument; this value asks for requests of every
// resource kind that match the URI filter.
enum ResourceContext : int { kAllResources = 0 };
// The only focus reason the host sends: from WM_SETFOCUS, and when a controller becomes ready
// while the window has focus.
enum MoveFocusReason : int { kFocusProgrammatic = 0 };
// The kinds of ProcessFailed the host acts on; the runtime restarts the others itself.
enum ProcessFailedKind : int { kBrowserProcessExited = 0, kRenderProcessExited = 1 };

// Declared ahead because the handler signatures below name interfaces that are defined further
// down.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;

// --- handlers the host implements: IUnknown, then Invoke ---------------------------------

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    // Only the interfaces the host implements carry an IID constant; the runtime-side interfaces
    // below are reached through pointers the runtime returns.
    static constexpr IID kIid{0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
    // Called once the entry point has finished its work; create_environment treats a failing error
    // and a null environment alike as fatal.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* environment) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    static constexpr IID kIid{0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
    // attach's handler forwards both values to controller_completed, which also receives the
    // failure directly when CreateCoreWebView2Controller itself fails.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* controller) = 0;
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    static constexpr IID kIid{0xB99369F3, 0x9B11, 0x47B5, {0xBC, 0x6F, 0x8E, 0x78, 0x95, 0xFC, 0xEA, 0x17}};
    // The id is ignored; E_ABORT arrives while a web view is being closed, and it is not treated
    // as a failure.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR id) = 0;
};

struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
    static constexpr IID kIid{0x49511172, 0xCC67, 0x4BCA, {0x99, 0x23, 0x13, 0x71, 0x12, 0xF4, 0xC4, 0xCC}};
    // run_script reads only error; the script's result text is dropped.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result_json) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    static constexpr IID kIid{0xAB00B74C, 0x15F1, 0x4646, {0x80, 0xE8, 0xE7, 0x63, 0x41, 0xD2, 0x5D, 0x71}};
    // Fires only for URIs that match a filter added with AddWebResourceRequestedFilter; the
    // handler answers with a response made by the environment.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    static constexpr IID kIid{0x57213F19, 0x00E6, 0x49FA, {0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2}};
    // The arguments carry both the message and its source, so the window can tell the local
    // origin's messages from other origins' messages.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    static constexpr IID kIid{0x9ADBE429, 0xF36D, 0x432B, {0x9D, 0xDC, 0xF8, 0x88, 0x1F, 0xBD, 0x76, 0xE3}};
    // Fires before each navigation; the handler cancels any URI outside the local origin.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    static constexpr IID kIid{0xD4C185FE, 0xC81C, 0x4989, {0x97, 0xAF, 0x2D, 0x3F, 0xA7, 0xAB, 0x56, 0x51}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    static constexpr IID kIid{0x79E0AEA4, 0x990B, 0x42D9, {0xAA, 0x1D, 0x0F, 0xCC, 0x2E, 0x5B, 0xC7, 0xF1}};
    // sender identifies which web view failed, which lets the window ignore events from a web view
    // it has already dropped.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// Handed to the entry point: the host fills every slot.
struct ICoreWebView2EnvironmentOptions : IUnknown {
    // The runtime reads these slots through the object passed as the entry point's options
    // argument, which is typed there only as IUnknown.
    static constexpr IID kIid{0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    // BOOL is the Win32 four-byte integer, not C++ bool, so this slot's signature matches the
    // runtime's.
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// --- what the runtime implements -----------------------------------------------------------

struct ICoreWebView2Environment : IUnknown {
    // Slot 3. Asynchronous: the controller arrives through the handler, and parent becomes the
    // window the web view is drawn in.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // Slot 4. on_resource_requested passes the file's body as a memory stream, together with the
    // status, reason and headers from local_response.
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                                LPCWSTR headers,
                                                                ICoreWebView2WebResourceResponse** response) = 0;
};

// Placeholders take no parameters: nothing calls them, so only their place in the vtable counts.
struct ICoreWebView2Controller : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE unused_get_IsVisible() = 0;  // 3
    // fit_web_view turns this off while the window is minimised.
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_Bounds() = 0;
    // Set to the window's whole client area each time the window is resized or restored.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;  // 6: RECT by value
    virtual HRESULT STDMETHODCALLTYPE unused_get_ZoomFactor() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_put_ZoomFactor() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_ZoomFactorChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_ZoomFactorChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_SetBoundsAndZoomFactor() = 0;
    // Slot 12: nine entries, slots 3 to 11, come before it, and seven of them are placeholders.
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE unused_add_MoveFocusRequested() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_MoveFocusRequested() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_GotFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_GotFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_LostFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_LostFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_AcceleratorKeyPressed() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_AcceleratorKeyPressed() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_ParentWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_put_ParentWindow() = 0;
    // Slot 23 follows ten placeholders for the focus, accelerator-key and parent-window members.
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;  // 23
    // Slot 24. drop_web_view calls it before releasing the pointers, and controller_completed
    // calls it on a controller made for a web view the window no longer wants.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // Slot 25. Gives the ICoreWebView2 that controller_ready stores as the window's view.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) = 0;  // 25
};

// Adding or dropping one placeholder, say between Navigate (5) and add_NavigationStarting (7),
// shifts every later slot, so add_ProcessFailed would then call slot 24 or 26, a different method
// with different arguments.
struct ICoreWebView2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE unused_get_Source() = 0;
    // Called only after every page script has been taken, so the first document already has those
    // scripts.
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE unused_NavigateToString() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                             EventToken* token) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE unused_remove_NavigationStarting() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_ContentLoading() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_ContentLoading() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_SourceChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_SourceChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_HistoryChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_HistoryChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_NavigationCompleted() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_NavigationCompleted() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_FrameNavigationStarting() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_FrameNavigationStarting() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_FrameNavigationCompleted() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_FrameNavigationCompleted() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_ScriptDialogOpening() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_ScriptDialogOpening() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_PermissionRequested() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_PermissionRequested() = 0;
    // Slot 25 here has nothing to do with the controller's slot 25: each interface numbers its own
    // vtable.
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                        EventToken* token) = 0;  // 25
    virtual HRESULT STDMETHODCALLTYPE unused_remove_ProcessFailed() = 0;
    // Slot 27. Completion comes later through the handler; add_page_scripts counts these
    // completions down and navigates when the count reaches zero.
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;  // 27
    virtual HRESULT STDMETHODCALLTYPE unused_RemoveScriptToExecuteOnDocumentCreated() = 0;
    // Slot 29. The handler runs when the script has finished, not when it is queued.
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                                    ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;  // 29
    virtual HRESULT STDMETHODCALLTYPE unused_CapturePreview() = 0;
    // Slot 31. Used after a render process exits, to replace the runtime's error page with the
    // page again.
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;  // 31
    virtual HRESULT STDMETHODCALLTYPE unused_PostWebMessageAsJson() = 0;
    // Slot 33. The page receives a plain string; the JSON variant at slot 32 is a placeholder.
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) = 0;  // 33
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                             EventToken* token) = 0;  // 34
    virtual HRESULT STDMETHODCALLTYPE unused_remove_WebMessageReceived() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_CallDevToolsProtocolMethod() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_BrowserProcessId() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_CanGoBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_CanGoForward() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_GoBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_GoForward() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_GetDevToolsProtocolEventReceiver() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_Stop() = 0;
    // Slot 44, after nine placeholders that follow slot 34's add_WebMessageReceived.
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                             EventToken* token) = 0;  // 44
    virtual HRESULT STDMETHODCALLTYPE unused_remove_NewWindowRequested() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_DocumentTitleChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_DocumentTitleChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_DocumentTitle() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_AddHostObjectToScript() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_RemoveHostObjectFromScript() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_OpenDevToolsWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_add_ContainsFullScreenElementChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_remove_ContainsFullScreenElementChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_ContainsFullScreenElement() = 0;
    // Slot 55. Requests reach its handler only if they match a filter added through slot 57.
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                               EventToken* token) = 0;  // 55
    virtual HRESULT STDMETHODCALLTYPE unused_remove_WebResourceRequested() = 0;
    // Called once for each web view, with local_request_filter's pattern.
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, ResourceContext context) = 0;  // 57
};

// Only setters are called; apply_settings calls each one once when a controller becomes ready,
// before any page loads.
struct ICoreWebView2Settings : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE unused_get_IsScriptEnabled() = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_IsWebMessageEnabled() = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_AreDefaultScriptDialogsEnabled() = 0;
    // Slot 8: the get/put pairs keep each getter at an odd slot and its setter at the even slot
    // after it.
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE unused_get_IsStatusBarEnabled() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_put_IsStatusBarEnabled() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_AreDevToolsEnabled() = 0;
    // Follows developer_tools from the window's settings.
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE unused_get_AreDefaultContextMenusEnabled() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_put_AreDefaultContextMenusEnabled() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_AreHostObjectsAllowed() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_put_AreHostObjectsAllowed() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_IsZoomControlEnabled() = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;  // 18
};

// Read by on_resource_requested: the request's URI comes in, and the response it makes goes out
// through slot 5.
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE unused_get_Response() = 0;
    // Slot 5; the getter placeholder at slot 4 keeps it in place.
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;  // 5
};

struct ICoreWebView2WebResourceRequest : IUnknown {
    // As with every LPWSTR* out-parameter here, the caller owns the returned text and frees it
    // with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;  // 3
};

// Only handed from the environment back to the event's arguments.
struct ICoreWebView2WebResourceResponse : IUnknown {};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE unused_get_WebMessageAsJson() = 0;
    // Fails for a message posted as anything but a string; on_web_message then ignores that
    // message.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) = 0;  // 5
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE unused_get_IsUserInitiated() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_IsRedirected() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_RequestHeaders() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_Cancel() = 0;
    // Slot 8, behind four placeholders; TRUE stops a navigation away from the local origin.
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;  // 8
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE unused_get_Uri() = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE unused_put_NewWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_get_NewWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;  // 6
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    // If reading the kind fails, on_process_failed returns without acting.
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;  // 3
};

// The runtime's entry point, exported by name from its EmbeddedBrowserWebView.dll.
inline constexpr char kEntryPointName[] = "CreateWebViewEnvironmentWithOptionsInternal";
using CreateEnvironmentEntry = HRESULT(STDMETHODCALLTYPE*)(bool check_running_instance, int runtime_type,
                                                           PCWSTR user_data_folder, IUnknown* options,
                                                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// runtime_type: an installed (evergreen) runtime, or a fixed-version folder.
inline constexpr int kInstalledRuntime = 0;
// RuntimeLocation::runtime_type holds one of these two values, and create_environment passes it
// unchanged as the entry point's second argument.
inline constexpr int kFixedVersionRuntime = 1;

}  // namespace hub::shell::webview
