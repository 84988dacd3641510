#!/bin/sh
# Runs HUB_APP with the given arguments and writes its exit status to HUB_EXIT_FILE, so a
# test can see how the program ended although WebKitWebDriver started it.
"$HUB_APP" "$@"
echo $? > "$HUB_EXIT_FILE"
