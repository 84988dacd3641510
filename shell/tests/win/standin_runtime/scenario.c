/* The scenario: what the page does, one step a line, run in order from the host's message
   loop once the first web view exists, and settings for how controller creations complete.
   The syntax is described in entry.c. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "environment.h"
#include "view.h"

/* The thirteen step verbs come first, then the two settings, which are read at load and skipped
   when steps run. */
typedef enum Verb {
  VERB_REQUEST, VERB_NAVIGATE, VERB_NEW_WINDOW, VERB_POST_STRING, VERB_POST_JSON, VERB_CAPTURE,
  VERB_WAIT_LINE, VERB_WAIT_FILE, VERB_MARK, VERB_TOUCH, VERB_TIMEOUT, VERB_PROCESS_FAILED,
  VERB_CLOSE, SETTING_CONTROLLER_FAILS, SETTING_CONTROLLER_HELD
} Verb;

/* The largest field count in verbs (capture's three). */
#define MAX_FIELDS 3

/* parse_line matches a line's first word against name; fields is how many fields follow, the last
   of which takes the rest of the line. */
static const struct {
  const char* name;
  Verb verb;
  int fields;
  bool needs_view;  /* refused once the host has closed the web view */
  bool setting;     /* not a step: read when the scenario is loaded */
} verbs[] = {
    {"request", VERB_REQUEST, 2, true, false},
    {"navigate", VERB_NAVIGATE, 1, true, false},
    {"new-window", VERB_NEW_WINDOW, 1, true, false},
    {"post-string", VERB_POST_STRING, 2, true, false},
    {"post-json", VERB_POST_JSON, 2, true, false},
    {"capture", VERB_CAPTURE, 3, false, false},
    {"wait-line", VERB_WAIT_LINE, 1, false, false},
    {"wait-file", VERB_WAIT_FILE, 1, false, false},
    {"mark", VERB_MARK, 0, false, false},
    {"touch", VERB_TOUCH, 1, false, false},
    {"timeout", VERB_TIMEOUT, 1, false, false},
    {"process-failed", VERB_PROCESS_FAILED, 1, true, false},
    {"close", VERB_CLOSE, 0, true, false},
    {"controller-fails", SETTING_CONTROLLER_FAILS, 2, false, true},
    {"controller-held", SETTING_CONTROLLER_HELD, 1, false, true},
};

/* fields hold the raw text; escapes and ${NAME} are expanded only when the step runs, so a field
   can use what earlier steps captured. */
typedef struct Step {
  int line;
  size_t kind;  /* index into verbs */
  char* fields[MAX_FIELDS];
  unsigned creation;  /* a setting's: the controller creation it is about */
  HRESULT result;     /* controller-fails: what that creation completes with */
} Step;

typedef struct Capture {
  char* name;
  char* value;
} Capture;

/* The one scenario of the process; timeout starts at 10000 ms until a timeout step changes it. */
static struct {
  bool loaded;
  WCHAR* path;            /* NULL: no scenario */
  int load_failure_line;  /* the file did not load: where and why, told when the steps would begin */
  char* load_failure;
  bool begun;
  View* view;             /* the newest web view, while steps run */
  Step* steps;
  size_t count;
  /* Index of the step run_next takes next; finish sets it to count. */
  size_t next;
  Capture* captures;
  size_t capture_count;
  UINT timeout;           /* milliseconds a wait may take */
  size_t mark;            /* waits search the transcript from this record on */
  const Step* waiting;    /* the wait step under way */
  char* wait_text;        /* what it waits for: a text of the transcript, or */
  WCHAR* wait_path;       /* a file */
  ULONGLONG wait_began;
} scenario = {.timeout = 10000};

static void run_next(void* unused);

/* ---- ending ------------------------------------------------------------------------ */

static void finish(bool completed) {
  /* Clearing view makes any later run_next return at once, and next == count leaves no step to
     take. */
  RECORD("scenario-end", completed ? "completed" : "failed");
  View* view = scenario.view;
  scenario.view = NULL;
  scenario.next = scenario.count;
  /* A failed scenario closes the window, so the host ends instead of waiting for ever. */
  if (view && !completed && view->parent && IsWindow(view->parent)) {
    char window[24];
    hex_of((uintptr_t)view->parent, window, sizeof window);
    RECORD("close-window", window, "after-failure");
    PostMessageW(view->parent, WM_CLOSE, 0, 0);
  }
  /* The reference taken in scenario_begin or on a switch of view is dropped only after the window
     has been used. */
  if (view) view_release(view);
}

/* `format` with `detail` put in for its %s; malloc'ed. */
static char* message_of(const char* format, const char* detail) {
  /* Enough room because the two characters of the single %s give way to detail; this holds only
     for formats with at most one %s and no other conversion. */
  size_t size = strlen(format) + (detail ? strlen(detail) : 0) + 1;
  char* message = malloc(size);
  if (message) snprintf(message, size, format, detail ? detail : "");
  return message;
}

/* Records the line (0 for a file that could not be read) with the message, then ends the scenario
   as failed. */
static void fail(int line, const char* format, const char* detail) {
  char where[16];
  snprintf(where, sizeof where, "%d", line);
  char* message = message_of(format, detail);
  RECORD("failure", where, message ? message : format);
  free(message);
  finish(false);
}

static void step_done(void* unused) {
  (void)unused;
  /* Posting rather than calling run_next starts the next step from the loop, not nested inside the
     call stack of the step that just ended. */
  loop_post(run_next, NULL);
}

/* ---- fields: escapes and ${NAME} --------------------------------------------------- */

typedef struct Buffer {
  char* data;
  size_t size;
  size_t capacity;
} Buffer;

/* Grows to twice the needed size and keeps the data NUL-terminated: from size 0, appending 5 bytes
   makes capacity 12; on failure the buffer is left as it was and false is returned. */
static bool append(Buffer* buffer, const char* text, size_t length) {
  if (buffer->size + length + 1 > buffer->capacity) {
    size_t capacity = (buffer->size + length + 1) * 2;
    char* grown = realloc(buffer->data, capacity);
    if (!grown) return false;
    buffer->data = grown;
    buffer->capacity = capacity;
  }
  memcpy(buffer->data + buffer->size, text, length);
  buffer->size += length;
  buffer->data[buffer->size] = 0;
  return true;
}

static const char* captured(const char* name, size_t length) {
  for (size_t i = 0; i < scenario.capture_count; ++i) {
    /* Names match on exact length as well as text; the first capture added under a name is the one
       found. */
    if (strlen(scenario.captures[i].name) == length && strncmp(scenario.captures[i].name, name, length) == 0) {
      return scenario.captures[i].value;
    }
  }
  return NULL;
}

/* Decodes \\ \t \n \r \s (space) \$ and puts in captured values. With `check_only` it only
   checks the escapes, at load time. Gives NULL with `error` set on a bad field. */
static char* expand(const char* raw, bool check_only, const char** error, char* detail, size_t detail_size) {
  Buffer out = {0};
  /* Makes the result an empty string rather than NULL when raw is empty. */
  append(&out, "", 0);
  for (const char* c = raw; *c; ++c) {
    if (*c == '\\') {
      static const char from[] = "\\tnrs$";
      static const char to[] = "\\\t\n\r $";
      /* Testing c[1] first keeps strchr from matching the terminating NUL of from, so a trailing
         backslash is a bad escape. */
      const char* escape = c[1] ? strchr(from, c[1]) : NULL;
      if (!escape) {
        *error = "bad escape in \"%s\" (use \\\\ \\t \\n \\r \\s \\$)";
        snprintf(detail, detail_size, "%s", raw);
        free(out.data);
        return NULL;
      }
      /* from and to line up by index: "\s" is found at index 4 of from and gives to[4], a space. */
      append(&out, &to[escape - from], 1);
      ++c;
    } else if (c[0] == '$' && c[1] == '{') {
      const char* end = strchr(c + 2, '}');
      if (!end) {
        *error = "unclosed ${ in \"%s\"";
        snprintf(detail, detail_size, "%s", raw);
        free(out.data);
        return NULL;
      }
      /* At load no capture exists yet, so only the closing brace is checked and the name is
         skipped. */
      if (!check_only) {
        const char* value = captured(c + 2, (size_t)(end - c - 2));
        if (!value) {
          *error = "nothing captured as %s";
          snprintf(detail, detail_size, "%.*s", (int)(end - c - 2), c + 2);
          free(out.data);
          return NULL;
        }
        append(&out, value, strlen(value));
      }
      /* The loop's ++c then moves past the '}'. */
      c = end;
    } else {
      append(&out, c, 1);
    }
  }
  return out.data;
}

/* ---- loading ----------------------------------------------------------------------- */

static char* read_file(LPCWSTR path, size_t* size) {
  /* The sharing flags let the file be read while another process has it open for writing or
     deleting. */
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return NULL;
  LARGE_INTEGER length;
  char* data = NULL;
  DWORD read = 0;
  /* Files of 1 << 26 bytes (64 MiB) or more are refused; one extra byte holds the NUL, and a short
     read counts as failure. */
  if (GetFileSizeEx(file, &length) && length.QuadPart < (1 << 26) &&
      (data = malloc((size_t)length.QuadPart + 1)) &&
      ReadFile(file, data, (DWORD)length.QuadPart, &read, NULL) && read == (DWORD)length.QuadPart) {
    data[read] = 0;
    *size = read;
  } else {
    free(data);
    data = NULL;
  }
  CloseHandle(file);
  return data;
}

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

/* One line into a step; false with `error`/`detail` set when it is not one. */
static bool parse_line(char* text, int line, Step* step, const char** error, char* detail, size_t detail_size) {
  char* verb = text;
  char* at = verb;
  while (*at && !is_blank(*at)) ++at;
  size_t verb_length = (size_t)(at - verb);
  step->line = line;
  /* COUNT_OF(verbs) stands for "no verb matched". */
  step->kind = COUNT_OF(verbs);
  for (size_t i = 0; i < COUNT_OF(verbs); ++i) {
    if (strlen(verbs[i].name) == verb_length && strncmp(verbs[i].name, verb, verb_length) == 0) step->kind = i;
  }
  if (step->kind == COUNT_OF(verbs)) {
    *error = "unknown step \"%s\"";
    snprintf(detail, detail_size, "%.*s", (int)verb_length, verb);
    return false;
  }
  int wanted = verbs[step->kind].fields;
  for (int f = 0; f < wanted; ++f) {
    while (is_blank(*at)) ++at;
    char* start = at;
    /* Every field but the last is one word; the last is the rest of the line, blanks included, and
       may be empty: "post-json a b c" gives "a" and "b c". */
    if (f + 1 < wanted) {
      while (*at && !is_blank(*at)) ++at;
      if (at == start) {
        *error = "\"%s\" needs more fields";
        snprintf(detail, detail_size, "%s", verbs[step->kind].name);
        return false;
      }
    } else {
      at += strlen(at);  /* the last field is the rest of the line */
    }
    step->fields[f] = malloc((size_t)(at - start) + 1);
    /* Returns with the caller's preset message, "out of memory" when called from load. */
    if (!step->fields[f]) return false;
    memcpy(step->fields[f], start, (size_t)(at - start));
    step->fields[f][at - start] = 0;
    char* checked = expand(step->fields[f], true, error, detail, detail_size);
    if (!checked) return false;
    free(checked);
  }
  while (is_blank(*at)) ++at;
  /* Only a verb with no fields can get here with text left, since a last field takes the rest of
     the line; "mark now" is refused. */
  if (*at) {
    *error = "\"%s\" takes no fields";
    snprintf(detail, detail_size, "%s", verbs[step->kind].name);
    return false;
  }
  if (!verbs[step->kind].setting) return true;
  /* Settings are read now: their fields are plain. */
  char* end = NULL;
  /* A creation number must be 1 to 1000000; 0, an empty field or trailing text are refused. */
  unsigned long number = strtoul(step->fields[0], &end, 10);
  if (!*step->fields[0] || *end || number == 0 || number > 1000000) {
    *error = "not the number of a controller creation (1, 2, ...): %s";
    snprintf(detail, detail_size, "%s", step->fields[0]);
    return false;
  }
  step->creation = (unsigned)number;
  if (verbs[step->kind].verb == SETTING_CONTROLLER_FAILS) {
    /* Base 0 accepts hex with 0x as well as decimal; the value must fit 32 bits and have the
       failure bit set, so 0 or 1 is refused. */
    unsigned long long code = strtoull(step->fields[1], &end, 0);
    if (!*step->fields[1] || *end || code > 0xFFFFFFFFull || !FAILED((HRESULT)(ULONG)code)) {
      *error = "not a failure's HRESULT (0x8...): %s";
      snprintf(detail, detail_size, "%s", step->fields[1]);
      return false;
    }
    step->result = (HRESULT)(ULONG)code;
  }
  return true;
}

/* Reads the steps and settings; a file that does not load keeps its failure for later. */
static bool load(LPCWSTR path) {
  size_t size = 0;
  char* data = read_file(path, &size);
  if (!data) {
    char code[16];
    /* The failure is kept rather than told now; scenario_begin reports it when the steps would
       begin. */
    snprintf(code, sizeof code, "%lu", GetLastError());
    scenario.load_failure_line = 0;
    scenario.load_failure = message_of("cannot read the scenario file (os error %s)", code);
    return false;
  }
  char* text = data;
  /* Skips a UTF-8 byte-order mark. */
  if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
  int line = 0;
  while (text) {
    char* end = strchr(text, '\n');
    if (end) *end = 0;
    ++line;
    size_t length = strlen(text);
    /* Lines ending in CRLF lose the CR, so the last field carries no stray '\r'. */
    if (length && text[length - 1] == '\r') text[--length] = 0;
    char* first = text;
    while (is_blank(*first)) ++first;
    /* Blank lines and '#' comments are skipped but still counted, so reported line numbers match
       the file. */
    if (*first && *first != '#') {
      Step* grown = realloc(scenario.steps, (scenario.count + 1) * sizeof *grown);
      if (!grown) break;
      scenario.steps = grown;
      Step* step = &scenario.steps[scenario.count++];
      /* Zeroed so fields a verb does not use stay NULL. */
      memset(step, 0, sizeof *step);
      const char* error = "out of memory";
      char detail[256] = "";
      /* The first bad line stops the load; load_failure being set makes scenario_creation ignore
         the settings read so far. */
      if (!parse_line(first, line, step, &error, detail, sizeof detail)) {
        free(data);
        scenario.load_failure_line = line;
        scenario.load_failure = message_of(error, detail);
        return false;
      }
    }
    text = end ? end + 1 : NULL;
  }
  free(data);
  return true;
}

/* ---- the steps --------------------------------------------------------------------- */

static void wait_poll(void* unused);

/* `text` (UTF-8, taken over) is what the failure line shows; `path` (taken over) is the
   file waited for, or NULL to wait for the text in the transcript. */
static void wait_begin(const Step* step, char* text, WCHAR* path) {
  scenario.waiting = step;
  scenario.wait_text = text;
  scenario.wait_path = path;
  scenario.wait_began = GetTickCount64();
  /* Polls at once, so a condition already met finishes the step without delay. */
  wait_poll(NULL);
}

static void wait_poll(void* unused) {
  (void)unused;
  /* A file wait only checks that the path exists; a line wait searches the transcript from the
     mark on. */
  bool met = scenario.wait_path ? GetFileAttributesW(scenario.wait_path) != INVALID_FILE_ATTRIBUTES
                                : transcript_contains(scenario.wait_text, scenario.mark);
  /* Retries every 20 ms until the condition holds or timeout milliseconds have passed since the
     wait began. */
  if (!met && GetTickCount64() - scenario.wait_began < scenario.timeout) {
    loop_after(20, wait_poll, NULL);
    return;
  }
  const Step* step = scenario.waiting;
  char* text = scenario.wait_text;
  /* The wait state is cleared before step_done or fail runs. */
  scenario.waiting = NULL;
  scenario.wait_text = NULL;
  free(scenario.wait_path);
  scenario.wait_path = NULL;
  if (met) {
    step_done(NULL);
  } else {
    char message[64];
    /* "%%s" leaves a %s in the message for fail to fill with the text waited for. */
    snprintf(message, sizeof message, "%s timed out after %u ms: %%s", verbs[step->kind].name, scenario.timeout);
    fail(step->line, message, text);
  }
  free(text);
}

/* Takes the first document-created script holding before, and after it after; the value is the
   text between, or to the end of the script when after is empty: before "id=" and after ";" in "x
   id=42; y" give "42". */
static bool capture(const char* name, const char* before, const char* after) {
  const View* view = scenario.view;
  for (size_t i = 0; i < view->script_count; ++i) {
    char* script = utf8_of(view->scripts[i].text);
    const char* start = script ? strstr(script, before) : NULL;
    const char* end = start ? (*after ? strstr(start + strlen(before), after) : start + strlen(start)) : NULL;
    if (end) {
      start += strlen(before);
      Capture* grown = realloc(scenario.captures, (scenario.capture_count + 1) * sizeof *grown);
      if (grown) {
        scenario.captures = grown;
        Capture* added = &grown[scenario.capture_count++];
        added->name = _strdup(name);
        added->value = malloc((size_t)(end - start) + 1);
        if (added->value) {
          memcpy(added->value, start, (size_t)(end - start));
          added->value[end - start] = 0;
        }
        RECORD("capture", name, added->value);
      }
      free(script);
      return true;
    }
    free(script);
  }
  return false;
}

static void run_step(const Step* step, char** value) {
  View* view = scenario.view;
  Continuation then = {step_done, NULL};
  WCHAR* wide[MAX_FIELDS] = {0};
  /* Every field is converted to UTF-16 up front; the loop at the end frees whatever the step did
     not take over. */
  for (int f = 0; f < verbs[step->kind].fields; ++f) wide[f] = wide_of(value[f]);
  switch (verbs[step->kind].verb) {
    case VERB_REQUEST: {
      int context = RESOURCE_ALL;
      /* context_parse accepts "all", but a request step refuses it. */
      if (!context_parse(value[0], &context) || context == RESOURCE_ALL) {
        fail(step->line, "not a resource context of a request: %s", value[0]);
      } else {
        /* Steps that end later hand then (step_done) to the page call; the others call step_done
           themselves, and a refused step calls fail, which ends the scenario. */
        page_request(view, wide[1], context, then);
      }
      break;
    }
    case VERB_NAVIGATE:
      page_navigate(view, wide[0], true, then);
      break;
    case VERB_NEW_WINDOW:
      page_new_window(view, wide[0]);
      step_done(NULL);
      break;
    case VERB_POST_STRING:
    case VERB_POST_JSON:
      page_post_message(view, wide[0], wide[1], verbs[step->kind].verb == VERB_POST_JSON);
      step_done(NULL);
      break;
    case VERB_CAPTURE:
      if (capture(value[0], value[1], value[2])) {
        step_done(NULL);
      } else {
        fail(step->line, "no document-created script holds what %s is captured from", value[0]);
      }
      break;
    case VERB_WAIT_LINE:
    case VERB_WAIT_FILE: {
      char* text = value[0];
      WCHAR* path = verbs[step->kind].verb == VERB_WAIT_FILE ? wide[0] : NULL;
      /* Nulling value[0] and wide[0] keeps the cleanup loops here and in run_next from freeing
         what the wait now owns. */
      value[0] = NULL;  /* the wait takes them over */
      if (path) wide[0] = NULL;
      wait_begin(step, text, path);
      break;
    }
    case VERB_MARK:
      /* Later waits ignore transcript records made before this count. */
      scenario.mark = transcript_count();
      step_done(NULL);
      break;
    case VERB_PROCESS_FAILED: {
      int kind = 0;
      if (!process_failed_kind_parse(value[0], &kind)) {
        fail(step->line, "not a kind of process failure: %s", value[0]);
      } else {
        page_process_failed(view, kind);
        step_done(NULL);
      }
      break;
    }
    case SETTING_CONTROLLER_FAILS:
    case SETTING_CONTROLLER_HELD:
      /* run_next skips settings, so no setting reaches here. */
      step_done(NULL);  /* never run: settings are skipped */
      break;
    case VERB_TOUCH: {
      HANDLE file = CreateFileW(wide[0], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
      if (file == INVALID_HANDLE_VALUE) {
        fail(step->line, "cannot create %s", value[0]);
      } else {
        CloseHandle(file);
        step_done(NULL);
      }
      break;
    }
    case VERB_TIMEOUT: {
      char* end = NULL;
      unsigned long milliseconds = strtoul(value[0], &end, 10);
      if (!*value[0] || *end || milliseconds > 3600000) {
        fail(step->line, "not a number of milliseconds: %s", value[0]);
      } else {
        /* wait_poll reads scenario.timeout on each poll, so the new limit applies to the waits
           that follow. */
        scenario.timeout = (UINT)milliseconds;
        step_done(NULL);
      }
      break;
    }
    case VERB_CLOSE: {
      if (!IsWindow(view->parent)) {
        /* The "%s" with "" is there because fail always formats with a detail. */
        fail(step->line, "no window to close%s", "");
        break;
      }
      char window[24];
      hex_of((uintptr_t)view->parent, window, sizeof window);
      RECORD("close-window", window);
      /* The step goes on without waiting for the window to close. */
      PostMessageW(view->parent, WM_CLOSE, 0, 0);
      step_done(NULL);
      break;
    }
  }
  for (int f = 0; f < MAX_FIELDS; ++f) free(wide[f]);
}

static void run_next(void* unused) {
  (void)unused;
  /* Returns when no scenario is running: before scenario_begin, after finish, or without a
     scenario file. */
  if (!scenario.view) return;
  /* The page acts once what it is loading has loaded. */
  if (scenario.view->loading > 0) {
    loop_after(10, run_next, NULL);
    return;
  }
  if (scenario.next == scenario.count) {
    finish(true);
    return;
  }
  const Step* step = &scenario.steps[scenario.next++];
  if (verbs[step->kind].setting) {
    /* Each setting met here is skipped by one further call, so a run of settings recurses once per
       setting. */
    run_next(NULL);
    return;
  }
  char line[16];
  snprintf(line, sizeof line, "%d", step->line);
  RECORD("step", line, verbs[step->kind].name);
  /* Verbs marked needs_view fail once the view is closed; the others still run. */
  if (verbs[step->kind].needs_view && scenario.view->closed) {
    fail(step->line, "the web view is closed: %s cannot run", verbs[step->kind].name);
    return;
  }
  char* value[MAX_FIELDS] = {0};
  for (int f = 0; f < verbs[step->kind].fields; ++f) {
    const char* error = NULL;
    char detail[256] = "";
    /* Expansion at run time lets ${NAME} use captures made by earlier steps; on failure the values
       already expanded are freed. */
    value[f] = expand(step->fields[f], false, &error, detail, sizeof detail);
    if (!value[f]) {
      fail(step->line, error ? error : "out of memory", detail);
      for (int g = 0; g < f; ++g) free(value[g]);
      return;
    }
  }
  run_step(step, value);
  for (int f = 0; f < MAX_FIELDS; ++f) free(value[f]);
}

void scenario_load(void) {
  /* Runs once; with HUB_STANDIN_SCENARIO unset, path stays NULL and there is no scenario. */
  if (scenario.loaded) return;
  scenario.loaded = true;
  DWORD size = GetEnvironmentVariableW(L"HUB_STANDIN_SCENARIO", NULL, 0);
  if (size == 0) return;
  WCHAR* path = malloc(size * sizeof(WCHAR));
  /* The first call's size counts the NUL, so a second call that fits returns size - 1; anything
     else is treated as no scenario. */
  if (!path || GetEnvironmentVariableW(L"HUB_STANDIN_SCENARIO", path, size) != size - 1) {
    free(path);
    return;
  }
  scenario.path = path;
  /* The result is not needed here: a failure is kept in load_failure and told by scenario_begin. */
  load(path);
}

/* Unless the file failed to load, every setting naming creation number applies: the last
   controller-fails line for it sets the result, and any controller-held line makes it held. */
void scenario_creation(unsigned number, HRESULT* result, bool* held) {
  *result = S_OK;
  *held = false;
  if (scenario.load_failure) return;
  for (size_t i = 0; i < scenario.count; ++i) {
    const Step* step = &scenario.steps[i];
    if (!verbs[step->kind].setting || step->creation != number) continue;
    if (verbs[step->kind].verb == SETTING_CONTROLLER_FAILS) *result = step->result;
    if (verbs[step->kind].verb == SETTING_CONTROLLER_HELD) *held = true;
  }
}

void scenario_begin(View* view) {
  /* After the first call, a new view only replaces the current one while steps are running; once
     finish has cleared view, nothing changes. */
  if (scenario.begun) {
    /* Steps under way go on in the newest web view (one made after the browser exited). */
    if (scenario.view && scenario.view != view) {
      view_add_ref(view);
      view_release(scenario.view);
      scenario.view = view;
    }
    return;
  }
  scenario.begun = true;
  /* begun stays set, so with no scenario nothing is recorded now or on later calls. */
  if (!scenario.path) return;
  record_text("scenario-start", scenario.path);
  view_add_ref(view);
  scenario.view = view;
  if (scenario.load_failure) {
    /* A load failure becomes the scenario's failure, with "%s" so the kept message is shown as it
       stands. */
    fail(scenario.load_failure_line, "%s", scenario.load_failure);
  } else {
    loop_post(run_next, NULL);
  }
}
