/* Conversions between the host's UTF-16 and the transcript's UTF-8, and strings out. */
#include "standin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* Passing -1 as the length makes the count include the terminator, so size is the whole buffer. If
   conversion fails, the caller still gets an empty malloc'ed string to free; NULL comes back only
   for NULL text or no memory. */
char* utf8_of(LPCWSTR text) {
  if (!text) return NULL;
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  char* out = malloc(size > 0 ? (size_t)size : 1);
  if (!out) return NULL;
  if (size <= 0 || !WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL)) out[0] = 0;
  return out;
}

/* Same pattern toward UTF-16. Here size counts WCHARs, so it is scaled by sizeof(WCHAR). */
WCHAR* wide_of(const char* text) {
  if (!text) return NULL;
  int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
  WCHAR* out = malloc((size > 0 ? (size_t)size : 1) * sizeof(WCHAR));
  if (!out) return NULL;
  if (size <= 0 || !MultiByteToWideChar(CP_UTF8, 0, text, -1, out, size)) out[0] = 0;
  return out;
}

WCHAR* wide_dup(LPCWSTR text) {
  if (!text) return NULL;
  /* The + 1 copies the terminator too. */
  size_t size = (wcslen(text) + 1) * sizeof(WCHAR);
  WCHAR* out = malloc(size);
  if (out) memcpy(out, text, size);
  return out;
}

/* CoTaskMemAlloc is the allocator that COM callers free with CoTaskMemFree, so strings returned
   from interface methods go through here. A NULL value gives an empty string rather than a NULL
   result. */
HRESULT out_string(LPCWSTR value, LPWSTR* out) {
  if (!out) return E_POINTER;
  if (!value) value = L"";
  size_t size = (wcslen(value) + 1) * sizeof(WCHAR);
  *out = CoTaskMemAlloc(size);
  if (!*out) return E_OUTOFMEMORY;
  memcpy(*out, value, size);
  return S_OK;
}

/* As JSON.stringify writes a string: quotes, backslashes and control characters escaped. */
WCHAR* json_string_literal(LPCWSTR text) {
  /* text must not be NULL, since wcslen reads it. */
  size_t length = wcslen(text);
  WCHAR* out = malloc((length * 6 + 3) * sizeof(WCHAR));
  if (!out) return NULL;
  WCHAR* at = out;
  *at++ = L'"';
  for (const WCHAR* c = text; *c; ++c) {
    switch (*c) {
      case L'"': *at++ = L'\\'; *at++ = L'"'; break;
      case L'\\': *at++ = L'\\'; *at++ = L'\\'; break;
      case L'\b': *at++ = L'\\'; *at++ = L'b'; break;
      case L'\f': *at++ = L'\\'; *at++ = L'f'; break;
      case L'\n': *at++ = L'\\'; *at++ = L'n'; break;
      case L'\r': *at++ = L'\\'; *at++ = L'r'; break;
      case L'\t': *at++ = L'\\'; *at++ = L't'; break;
      default:
        if (*c < 0x20) {
          static const char digits[] = "0123456789abcdef";
          *at++ = L'\\'; *at++ = L'u'; *at++ = L'0'; *at++ = L'0';
          *at++ = (WCHAR)digits[*c >> 4]; *at++ = (WCHAR)digits[*c & 15];
        } else {
          *at++ = *c;
        }
    }
  }
  *at++ = L'"';
  *at = 0;
  return out;
}

/* snprintf cuts the text to fit size. */
void hex_of(uint64_t value, char* out, size_t size) {
  snprintf(out, size, "0x%llX", (unsigned long long)value);
}

/* "0x" plus 8 hex digits plus the terminator is 11 characters, e.g. 0x80004003. */
void hresult_text(HRESULT hr, char out[11]) {
  snprintf(out, 11, "0x%08lX", (unsigned long)hr);
}

/* The braced form is 38 characters, plus the terminator. */
void iid_text(REFIID iid, char out[39]) {
  snprintf(out, 39, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
           (unsigned long)iid->Data1, iid->Data2, iid->Data3, iid->Data4[0], iid->Data4[1],
           iid->Data4[2], iid->Data4[3], iid->Data4[4], iid->Data4[5], iid->Data4[6],
           iid->Data4[7]);
}
