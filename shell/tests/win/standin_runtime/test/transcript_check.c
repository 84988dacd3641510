/* Reading the transcript: lines, fields and their escapes. */
#include "transcript_check.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

bool lines_read(LPCWSTR path, Lines* lines) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, NULL);
  char* data = malloc(size + 1);
  DWORD read = 0;
  bool ok = data && ReadFile(file, data, size, &read, NULL) && read == size;
  CloseHandle(file);
  if (!ok) {
    free(data);
    return false;
  }
  data[size] = 0;
  lines->items = NULL;
  lines->count = 0;
  for (char* line = data; *line;) {
    char* end = strchr(line, '\n');
    if (!end) break;  /* only whole lines count */
    *end = 0;
    char** grown = realloc(lines->items, (lines->count + 1) * sizeof *grown);
    if (!grown) return false;
    lines->items = grown;
    lines->items[lines->count++] = line;
    line = end + 1;
  }
  return true;
}

/* The cursor moves past each match, so each expected prefix must start a later line than the one
   before. With lines A, B, C and expected {C, A}, C is found at index 2, then the search for A
   runs off the end and fails. */
bool lines_in_order(const Lines* lines, const char* const* expected, size_t count) {
  size_t at = 0;
  for (size_t e = 0; e < count; ++e) {
    while (at < lines->count && strncmp(lines->items[at], expected[e], strlen(expected[e])) != 0) ++at;
    if (at == lines->count) {
      fprintf(stderr, "FAILED: no line (in order) starting with: %s\n", expected[e]);
      return false;
    }
    ++at;
  }
  return true;
}

size_t lines_starting(const Lines* lines, const char* prefix) {
  size_t found = 0;
  /* Adds 1 for each line whose start matches the prefix. An empty prefix compares zero characters,
     so it matches every line. */
  for (size_t i = 0; i < lines->count; ++i) found += strncmp(lines->items[i], prefix, strlen(prefix)) == 0;
  return found;
}

const char* line_starting(const Lines* lines, const char* prefix) {
  for (size_t i = 0; i < lines->count; ++i) {
    if (strncmp(lines->items[i], prefix, strlen(prefix)) == 0) return lines->items[i];
  }
  return NULL;
}

/* Skips `index` tabs to reach the field; for example, index 2 of "name\ta\tb" starts at "b". */
bool line_field(const char* line, int index, char* out, size_t size) {
  for (int i = 0; i < index; ++i) {
    line = strchr(line, '\t');
    if (!line) return false;
    ++line;
  }
  size_t length = 0;
  /* Copying stops at the next tab, at the line's end, or once out holds size - 1 bytes, and the
     result is true in each of these cases. */
  for (const char* c = line; *c && *c != '\t' && length + 1 < size; ++c) {
    /* Undoes the transcript's escapes. The \0 written for a NULL field puts a 0 byte into out, so
       the field reads as an empty string. A lone backslash at the very end is copied as it is. */
    if (*c == '\\' && c[1]) {
      ++c;
      out[length++] = *c == 't' ? '\t' : *c == 'n' ? '\n' : *c == 'r' ? '\r' : *c == '0' ? 0 : *c;
    } else {
      out[length++] = *c;
    }
  }
  out[length] = 0;
  return true;
}
