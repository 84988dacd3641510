/* The transcript: one escaped, tab-separated UTF-8 record per line, appended and written
   through at once, so a test reads every line the moment it is recorded. */
#include "standin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* open_transcript runs exactly once across threads and also initializes lock. So every public
   entry calls open_once before taking the lock. */
static INIT_ONCE opened = INIT_ONCE_STATIC_INIT;
static CRITICAL_SECTION lock;
static HANDLE file = INVALID_HANDLE_VALUE;
static WCHAR* path;          /* the transcript's path, for the body files beside it */
static char** kept;          /* every record, unescaped, for waits */
static size_t kept_count;
static size_t kept_capacity;
/* Counter for body file numbers, shared by every transcript_body call in this process. */
static unsigned next_body = 1;

static BOOL CALLBACK open_transcript(PINIT_ONCE once, PVOID parameter, PVOID* context) {
  (void)once, (void)parameter, (void)context;
  InitializeCriticalSection(&lock);
  /* With the variable unset, records live only in memory: file stays invalid and path stays NULL. */
  DWORD size = GetEnvironmentVariableW(L"HUB_STANDIN_TRANSCRIPT", NULL, 0);
  if (size == 0) return TRUE;
  path = malloc(size * sizeof(WCHAR));
  /* Called with a buffer, the function returns the length without the terminator, so size - 1 is
     the expected result. Anything else, such as the value changing between the two calls, leaves
     no file and no path. */
  if (!path || GetEnvironmentVariableW(L"HUB_STANDIN_TRANSCRIPT", path, size) != size - 1) {
    free(path);
    path = NULL;
    return TRUE;
  }
  /* Append access puts each write at the current end, so several processes can share the file.
     OPEN_ALWAYS creates the file if it is absent. */
  file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  return TRUE;
}

static void open_once(void) { InitOnceExecuteOnce(&opened, open_transcript, NULL, NULL); }

/* Backslash, tab, line feed and carriage return become \\ \t \n \r; a NULL field is \0. */
static size_t escaped(const char* field, char* out) {
  if (!field) {
    if (out) memcpy(out, "\\0", 2);
    return 2;
  }
  size_t length = 0;
  for (const char* c = field; *c; ++c) {
    char escape = *c == '\\' ? '\\' : *c == '\t' ? 't' : *c == '\n' ? 'n' : *c == '\r' ? 'r' : 0;
    if (escape) {
      if (out) out[length] = '\\', out[length + 1] = escape;
      length += 2;
    } else {
      if (out) out[length] = *c;
      length += 1;
    }
  }
  return length;
}

static void keep(const char* const* fields, size_t count) {
  /* Step records still go to the file but are not kept, so waits and counts pass over them. */
  if (count && fields[0] && strcmp(fields[0], "step") == 0) return;
  size_t size = 1;
  /* Each field adds one byte for the tab after it or for the terminator. A NULL field adds no
     text, so it is kept as an empty field. */
  for (size_t i = 0; i < count; ++i) size += (fields[i] ? strlen(fields[i]) : 0) + 1;
  char* joined = malloc(size);
  if (!joined) return;
  char* at = joined;
  for (size_t i = 0; i < count; ++i) {
    if (i) *at++ = '\t';
    if (!fields[i]) continue;
    size_t length = strlen(fields[i]);
    memcpy(at, fields[i], length);
    at += length;
  }
  *at = 0;
  if (kept_count == kept_capacity) {
    /* Capacity doubles from 64. If growing fails, the record is left out of kept but is still
       written to the file. */
    size_t capacity = kept_capacity ? kept_capacity * 2 : 64;
    char** grown = realloc(kept, capacity * sizeof *grown);
    if (!grown) {
      free(joined);
      return;
    }
    kept = grown;
    kept_capacity = capacity;
  }
  kept[kept_count++] = joined;
}

void record_fields(const char* const* fields, size_t count) {
  open_once();
  size_t size = 1;
  /* For each field, the +1 covers either the tab before the next field or the final line feed. */
  for (size_t i = 0; i < count; ++i) size += escaped(fields[i], NULL) + 1;
  char* line = malloc(size);
  if (!line) return;
  size_t length = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i) line[length++] = '\t';
    length += escaped(fields[i], line + length);
  }
  line[length++] = '\n';
  /* Keeping and writing under one lock keeps the in-memory order and the file order the same
     within this process. */
  EnterCriticalSection(&lock);
  keep(fields, count);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, line, (DWORD)length, &written, NULL);
  }
  LeaveCriticalSection(&lock);
  free(line);
}

void record_text(const char* kind, LPCWSTR text) {
  char* utf8 = utf8_of(text);
  RECORD(kind, utf8);
  free(utf8);
}

/* Returns hr, so a method can record the refusal and return its code in one statement. */
HRESULT record_refusal(const char* method, HRESULT hr, const char* reason) {
  char code[11];
  hresult_text(hr, code);
  RECORD("refused", method, code, reason);
  return hr;
}

bool transcript_body(const void* data, size_t size, char* name, size_t name_size) {
  open_once();
  /* Without a transcript path there is no folder to write beside, so the name is "-". */
  if (!path) {
    snprintf(name, name_size, "-");
    return false;
  }
  EnterCriticalSection(&lock);
  bool written = false;
  /* Numbered on from what is there already: several processes may share one transcript. */
  for (int attempt = 0; attempt < 10000 && !written; ++attempt) {
    unsigned number = next_body++;
    /* The 32 extra characters leave room for ".body-", up to ten digits of the number and the
       terminator. */
    size_t length = wcslen(path) + 32;
    WCHAR* body_path = malloc(length * sizeof(WCHAR));
    if (!body_path) break;
    _snwprintf(body_path, length, L"%ls.body-%u", path, number);
    body_path[length - 1] = 0;
    /* CREATE_NEW fails when the name is already taken. So an existing body file, possibly another
       process's, is never overwritten, and the loop tries the next number. */
    HANDLE body = CreateFileW(body_path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    /* Read straight after CreateFileW, before later calls can change it. */
    DWORD error = GetLastError();
    if (body != INVALID_HANDLE_VALUE) {
      DWORD done = 0;
      written = size == 0 || (WriteFile(body, data, (DWORD)size, &done, NULL) && done == size);
      CloseHandle(body);
      /* The name returned is the body file's name without its folder. For transcript C:\t\run.log
         and number 3, it is "run.log.body-3". */
      const WCHAR* base = body_path;
      for (const WCHAR* c = body_path; *c; ++c) {
        if (*c == L'\\' || *c == L'/') base = c + 1;
      }
      char* utf8 = utf8_of(base);
      snprintf(name, name_size, "%s", utf8 ? utf8 : "-");
      free(utf8);
      free(body_path);
      if (!written) break;
    } else {
      free(body_path);
      /* Any error other than the name being taken stops the search. */
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
  }
  LeaveCriticalSection(&lock);
  /* Any failure leaves "-" as the name. */
  if (!written) snprintf(name, name_size, "-");
  return written;
}

bool transcript_contains(const char* text, size_t from) {
  open_once();
  EnterCriticalSection(&lock);
  bool found = false;
  /* Substring search over the unescaped, tab-joined records, starting at index from. Taking
     transcript_count() first and passing it limits the search to records kept after that point. */
  for (size_t i = from; i < kept_count && !found; ++i) found = strstr(kept[i], text) != NULL;
  LeaveCriticalSection(&lock);
  return found;
}

size_t transcript_count(void) {
  open_once();
  EnterCriticalSection(&lock);
  /* Read under the lock because other threads may be appending. */
  size_t count = kept_count;
  LeaveCriticalSection(&lock);
  return count;
}
