// TEMPORARY: stands in for mirecastle-hub.exe until the window host is built for Windows. A
// GUI-subsystem program that does nothing but carry the program's resources, so that they
// and the installer can be built and tested now.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
