// "Another program" that already holds the plug-in's one-copy claim of this process with a value of its
// own choosing (--foreign-copy-claim): the named section the plug-in's copies share, created before any
// plug-in loads and kept for the life of the process.
#pragma once

// Creates the claim holding value; false (with the reason in the stand-in's log) when it cannot.
bool HoldForeignCopyClaim(unsigned long value);
