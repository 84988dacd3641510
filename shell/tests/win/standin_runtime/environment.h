/* ICoreWebView2Environment and the version the stand-in reports. */
#ifndef STANDIN_ENVIRONMENT_H
#define STANDIN_ENVIRONMENT_H

#include "standin.h"

#define STANDIN_BROWSER_VERSION L"131.0.2903.70"

Base* environment_create(void);

/* The scenario starts once, with the first web view (scenario.c). */
struct View;
void scenario_begin(struct View* view);

#endif
