/* Event-handler registrations of one event of one object. */
#ifndef STANDIN_EVENTS_H
#define STANDIN_EVENTS_H

#include "standin.h"

typedef struct Token {
  INT64 value;
} Token;

typedef struct Registration {
  INT64 token;
  IUnknown* handler;
} Registration;

typedef struct HandlerList {
  Registration* items;
  size_t count;
  size_t capacity;
} HandlerList;

/* Keeps the handler (AddRef'ed) and records `<method> <token>`. */
HRESULT handlers_add(HandlerList* list, const char* method, IUnknown* handler, Token* token);
/* Drops the registration; records `<method> <token>`, with `unknown` when it was not there. */
HRESULT handlers_remove(HandlerList* list, const char* method, Token token);
/* Calls every handler's Invoke(sender, args) in the order of registration, each on its own
   reference, so a handler may remove itself; gives the number of handlers called. */
size_t handlers_invoke(const HandlerList* list, void* sender, void* args);
void handlers_clear(HandlerList* list);

#endif
