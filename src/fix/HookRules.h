// What every hook body must respect: it runs on the host's game thread, inside the host's own call.
// It may not take the log's lock, write the log, allocate, wait or sleep, and it must not fault: it reads
// only the objects the host handed it in this call (and their documented fields); an object kept from an
// earlier call (the last player input) may be gone and is read only through the guarded read. A hook
// that cannot do its work forwards to the stock function and returns its result. The trace lock is the
// only lock a hook takes, briefly, and only while the trace records (TracePush).
#pragma once
#include "fix/FixState.h"
#include "verify/HostObject.h"
#include "trace/Trace.h"

// The settings snapshot as a hook sees it; null means "behave as the stock game".
inline const CameraSettings* LoadSettings() { return CurrentSettings.load(std::memory_order_acquire); }

