/* Reading the stand-in's transcript back, as a host's test reads it. */
#ifndef SELFTEST_TRANSCRIPT_CHECK_H
#define SELFTEST_TRANSCRIPT_CHECK_H

#include <stdbool.h>
#include <stddef.h>
#include <windows.h>

typedef struct Lines {
  char** items;  /* as written: escaped, without the line feed */
  size_t count;
} Lines;

bool lines_read(LPCWSTR path, Lines* lines);
/* Each of `expected` starts a line, in this order (other lines may come between); prints
   the first that is missing. */
bool lines_in_order(const Lines* lines, const char* const* expected, size_t count);
size_t lines_starting(const Lines* lines, const char* prefix);
/* The first line starting with `prefix`, or NULL. */
const char* line_starting(const Lines* lines, const char* prefix);
/* Field `index` (0 = the record's name) of a line, unescaped into `out`; false if absent. */
bool line_field(const char* line, int index, char* out, size_t size);

#endif
