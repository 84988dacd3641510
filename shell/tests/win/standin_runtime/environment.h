/* ICoreWebView2Environment and the version the stand-in reports. */
#ifndef STANDIN_ENVIRONMENT_H
#define STANDIN_ENVIRONMENT_H

#include "standin.h"

#define STANDIN_BROWSER_VERSION L"131.0.2903.70"

Base* environment_create(void);
/* Its browser process is gone: it makes no more controllers or responses. */
void environment_browser_exited(Base* environment);

/* The scenario (scenario.c): read when the runtime first starts; its steps begin with the
   first web view handed over and go on in each newer one. */
struct View;
void scenario_load(void);
void scenario_begin(struct View* view);

/* How the scenario's settings have the `number`-th controller creation of the process
   (from 1) complete: with `result` (S_OK, or a failure and no controller), or, when `held`,
   with E_ABORT once its parent window is destroyed. */
void scenario_creation(unsigned number, HRESULT* result, bool* held);

#endif
