/* Arguments of NavigationStarting, WebMessageReceived, NewWindowRequested and ProcessFailed. */
#ifndef STANDIN_EVENT_ARGS_H
#define STANDIN_EVENT_ARGS_H

#include "standin.h"

Base* navigation_args_create(LPCWSTR uri, bool user_initiated);
bool navigation_args_cancelled(Base* args);

/* `json` is what the page posted, as JSON; `text` is the string it posted, or NULL when it
   posted something else (then TryGetWebMessageAsString fails with E_INVALIDARG). */
Base* message_args_create(LPCWSTR source, LPCWSTR json, LPCWSTR text);

Base* new_window_args_create(LPCWSTR uri);
void new_window_args_outcome(Base* args, bool* handled, bool* new_window_given);

/* `kind`: a COREWEBVIEW2_PROCESS_FAILED_KIND. */
Base* process_failed_args_create(int kind);

#endif
