// Stands in for a runtime module the game loads during start-up (the CLR, d3d9.dll): a plug-in's
// start-up watch only asks whether a module of that name is loaded, so an empty DLL with the right
// name is enough. The real d3d9.dll would pull in about 20 MB of Wine's Direct3D, more than the
// address space that Wine under emulation leaves beside the 35 MB image.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
