/* Declarations shared by the stand-in runtime's own files (never by a host). */
#ifndef STANDIN_H
#define STANDIN_H

#define COBJMACROS
#include <windows.h>
#include <objbase.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* A vtable is an array of these, indexed by slot number; each entry is cast back to its
   real type by whoever calls it. */
typedef void (*Slot)(void);
#define SLOT(fn) ((Slot)(fn))
#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))
/* The object that holds `member` at `pointer`. */
#define CONTAINER_OF(pointer, type, member) ((type*)((char*)(pointer) - offsetof(type, member)))

/* ---- objects ------------------------------------------------------------------------ */

/* The reference count of one allocation, which may hold several interfaces (the controller,
   web view and settings of one view share theirs). */
typedef struct Shared {
  volatile LONG refs;
  void (*destroy)(struct Shared* self);
} Shared;

/* One interface of ours, as the host sees it: a pointer to its vtable first. */
typedef struct Kind {
  const char* name;                /* the interface's name, for the transcript */
  const Slot* slots;
  size_t slot_count;
  const IID* const* iids;          /* answered by QueryInterface besides IUnknown; NULL-ended */
} Kind;

typedef struct Base {
  const Slot* vtbl;
  const Kind* kind;
  Shared* owner;
} Base;

void base_init(Base* base, const Kind* kind, Shared* owner);
void shared_init(Shared* shared, void (*destroy)(Shared*));
HRESULT STDMETHODCALLTYPE base_query_interface(Base* self, REFIID riid, void** out);
ULONG STDMETHODCALLTYPE base_add_ref(Base* self);
ULONG STDMETHODCALLTYPE base_release(Base* self);
#define IUNKNOWN_SLOTS \
  [0] = SLOT(base_query_interface), [1] = SLOT(base_add_ref), [2] = SLOT(base_release)

/* An interface out: AddRef'ed into `out`. */
HRESULT out_interface(Base* value, Base** out);

/* A slot the stand-in does not serve: it answers E_NOTIMPL and says so in the transcript. */
HRESULT object_unimplemented(Base* self, int slot, const char* method);
#define UNUSED_SLOT(prefix, slot, method)                                   \
  static HRESULT STDMETHODCALLTYPE prefix##_slot_##slot(Base* self) {       \
    return object_unimplemented(self, slot, method);                        \
  }

/* Objects alive now, for DllCanUnloadNow. */
LONG objects_alive(void);
void objects_created(void);
void objects_destroyed(void);

/* Every table is complete (no empty slot): checked once before the first environment. */
bool tables_complete(void);

/* Calls on a host object by slot. */
ULONG host_add_ref(IUnknown* object);
ULONG host_release(IUnknown* object);
#define HOST_SLOT(object, slot, type) ((type)(((Slot* const*)(object))[0][slot]))

/* ---- identifiers -------------------------------------------------------------------- */

extern const IID IID_Unknown_;
extern const IID IID_Environment;
extern const IID IID_EnvironmentOptions;
extern const IID IID_EnvironmentOptions4;
extern const IID IID_Controller;
extern const IID IID_WebView;
extern const IID IID_Settings;
extern const IID IID_Settings2;
extern const IID IID_Settings3;
extern const IID IID_WebResourceRequestedEventArgs;
extern const IID IID_WebResourceRequest;
extern const IID IID_WebResourceResponse;
extern const IID IID_HttpRequestHeaders;
extern const IID IID_WebMessageReceivedEventArgs;
extern const IID IID_NavigationStartingEventArgs;
extern const IID IID_NewWindowRequestedEventArgs;
extern const IID IID_ProcessFailedEventArgs;

/* ---- the message loop of the host's thread ----------------------------------------- */

typedef void (*Task)(void* data);
typedef struct Continuation {
  Task run;
  void* data;
} Continuation;
void continue_with(Continuation next);

/* Binds the stand-in to the calling thread (the first caller's, for good). */
HRESULT loop_attach(void);
/* True on the bound thread; otherwise records the refusal of `method`. */
bool loop_is_current(const char* method);
#define RETURN_IF_WRONG_THREAD(method) \
  do {                                 \
    if (!loop_is_current(method)) return RPC_E_WRONG_THREAD; \
  } while (0)
/* Runs the task later, from the bound thread's message loop, in order of posting. */
void loop_post(Task task, void* data);
/* Runs the task once, after about `milliseconds`, from the same loop. */
void loop_after(UINT milliseconds, Task task, void* data);

/* ---- the transcript ---------------------------------------------------------------- */

/* One record: fields in UTF-8 (a NULL field is written as \0), joined by tabs, escaped. */
void record_fields(const char* const* fields, size_t count);
#define RECORD(...) \
  record_fields((const char* const[]){__VA_ARGS__}, COUNT_OF(((const char* const[]){__VA_ARGS__})))
/* A record whose second field is a host's string. */
void record_text(const char* kind, LPCWSTR text);
/* `refused <method> <hresult> <reason>`; gives back the HRESULT. */
HRESULT record_refusal(const char* method, HRESULT hr, const char* reason);
/* Writes a response body to a new numbered file beside the transcript,
   "<transcript>.body-<n>"; `name` gets that file's name without its folder ("-" when
   nothing could be written). */
bool transcript_body(const void* data, size_t size, char* name, size_t name_size);
/* True when a record written so far, from the `from`-th on (counting from 0), contains
   `text` (fields joined by tabs, unescaped); scenario bookkeeping (`step` records) is neither
   searched nor counted. */
bool transcript_contains(const char* text, size_t from);
/* The number of records written so far, as transcript_contains counts them. */
size_t transcript_count(void);

/* ---- text -------------------------------------------------------------------------- */

char* utf8_of(LPCWSTR text);           /* malloc'ed; NULL for NULL */
WCHAR* wide_of(const char* text);      /* malloc'ed; NULL for NULL */
WCHAR* wide_dup(LPCWSTR text);         /* malloc'ed; NULL for NULL */
HRESULT out_string(LPCWSTR value, LPWSTR* out);  /* CoTaskMemAlloc'ed copy */
WCHAR* json_string_literal(LPCWSTR text);        /* malloc'ed */
void hex_of(uint64_t value, char* out, size_t size);  /* "0x..." */
void hresult_text(HRESULT hr, char out[11]);          /* "0x8007000E" */
void iid_text(REFIID iid, char out[39]);

#endif
