/* The stand-in's work runs where the runtime's does: on the host's thread, from its message
   loop, through a hidden message-only window of ours. Nothing is called back inside a call. */
#include "standin.h"

#include <stdlib.h>

/* Private message; one is posted for each queued task. */
#define WM_STANDIN_TASK (WM_APP + 0x5A1)

typedef struct Queued {
  struct Queued* next;
  Task task;
  void* data;
  UINT_PTR timer;  /* 0 for a posted task */
} Queued;

static HWND window;
static DWORD owner_thread;
/* FIFO: each WM_STANDIN_TASK runs exactly one item from the front, so one post per task keeps
   messages and items matched. */
static Queued* first;  /* posted tasks, oldest first */
static Queued* last;
/* Unordered, newest first; found by timer id when WM_TIMER comes. */
static Queued* timers; /* tasks waiting on a timer */
static UINT_PTR next_timer = 1;

/* Frees the item before running the task, so a task that posts more work or re-enters the loop
   finds no stale entry. */
static void run(Queued* item) {
  Task task = item->task;
  void* data = item->data;
  free(item);
  task(data);
}

static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_STANDIN_TASK) {
    Queued* item = first;
    if (item) {
      first = item->next;
      if (!first) last = NULL;
      run(item);
    }
    return 0;
  }
  if (message == WM_TIMER) {
    /* Killed first, making each timer fire once. */
    KillTimer(hwnd, wparam);
    for (Queued** at = &timers; *at; at = &(*at)->next) {
      if ((*at)->timer != wparam) continue;
      Queued* item = *at;
      *at = item->next;
      run(item);
      break;
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

/* The first successful caller's thread becomes the owner; later calls from any other thread get
   RPC_E_WRONG_THREAD and create nothing. */
HRESULT loop_attach(void) {
  if (window) {
    return GetCurrentThreadId() == owner_thread ? S_OK : RPC_E_WRONG_THREAD;
  }
  /* Our window procedure must outlive any FreeLibrary of the host: the module stays. */
  HMODULE module = NULL;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                          (LPCWSTR)&window, &module)) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  WNDCLASSEXW window_class = {0};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = module;
  window_class.lpszClassName = L"HubStandinRuntimeLoop";
  /* An already registered class counts as success. */
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                           module, NULL);
  if (!window) return HRESULT_FROM_WIN32(GetLastError());
  owner_thread = GetCurrentThreadId();
  return S_OK;
}

/* Before loop_attach has made the window, every thread counts as wrong. */
bool loop_is_current(const char* method) {
  if (window && GetCurrentThreadId() == owner_thread) return true;
  record_refusal(method, RPC_E_WRONG_THREAD, "wrong-thread");
  return false;
}

/* Appends at the back, so posted tasks run in the order they were posted. */
void loop_post(Task task, void* data) {
  Queued* item = calloc(1, sizeof *item);
  if (!item) return;
  item->task = task;
  item->data = data;
  if (last) {
    last->next = item;
  } else {
    first = item;
  }
  last = item;
  PostMessageW(window, WM_STANDIN_TASK, 0, 0);
}

/* Each call gets a new timer id from next_timer, so WM_TIMER's wparam picks out exactly its item. */
void loop_after(UINT milliseconds, Task task, void* data) {
  Queued* item = calloc(1, sizeof *item);
  if (!item) return;
  item->task = task;
  item->data = data;
  item->timer = next_timer++;
  item->next = timers;
  timers = item;
  SetTimer(window, item->timer, milliseconds, NULL);
}

/* An empty continuation does nothing, so callers pass one on without checking. */
void continue_with(Continuation next) {
  if (next.run) next.run(next.data);
}
