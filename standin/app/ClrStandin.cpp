// Stands in for the game's CLR runtime module: the plug-in's start-up watch only asks whether a
// module of that name is loaded, so an empty DLL with the right name is enough.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" __declspec(dllexport) int OrvaneStandinClrVersion() { return 4; }
