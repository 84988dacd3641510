/* The objects of one resource request: its event arguments, the request, its headers and
   the host's response. */
#ifndef STANDIN_RESOURCE_H
#define STANDIN_RESOURCE_H

#include "standin.h"

typedef struct Response {
  Shared shared;
  Base base;
  int status;
  WCHAR* reason;
  WCHAR* headers;
  IStream* content;  /* AddRef'ed, or NULL */
} Response;

/* ICoreWebView2Environment.CreateWebResourceResponse */
HRESULT response_create(IStream* content, int status, LPCWSTR reason, LPCWSTR headers, Base** out);
/* The arguments of WebResourceRequested for a GET of `uri`. */
Base* resource_args_create(LPCWSTR uri, int context);
/* The response the host put (or took and so made), AddRef'ed; NULL when none. */
Response* resource_args_response(Base* args);
/* A request-header collection with no headers. */
Base* headers_create(void);

#endif
