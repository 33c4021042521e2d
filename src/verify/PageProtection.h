// Page protections as the system reports them (VirtualQuery): which of them let code run.
#pragma once
#include <windows.h>

constexpr DWORD ExecutableProtections = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

inline bool AllowsExecute(DWORD protect) { return (protect & ExecutableProtections) != 0; }
