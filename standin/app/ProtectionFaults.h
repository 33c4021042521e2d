// What the game would do with a plug-in that writes a read-only host page or runs code on a page
// without execute: crash. The stand-in crashes too, but first says where and why on stderr.
#pragma once

constexpr int ExitProtectionFault = 7;   // an unhandled fault on a host page (read-only or not executable)

// Installs the process's last-chance exception filter. Faults that a guard handles never reach it.
void ReportUnhandledFaults();
