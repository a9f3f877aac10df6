#pragma once

#include <QString>

// What the program asks about the system it runs on. The kernel stands where
// the Windows version record stood; the answers take the road of the newest
// system the program knew.

// The system's version code: 2000 for the newest road (every system this
// program runs on). text, when given, names the system and its version
// ("Linux Version 6.1 Build 0").
int GetOSVersionText(QString *text = nullptr);
// The process may administer the system: it runs as root, or its groups
// hold the administrators' ("root", "sudo", "wheel" or "admin").
bool IsAdminByTokenGroups();
bool IsAdminMember();
bool IsAdministrator();
