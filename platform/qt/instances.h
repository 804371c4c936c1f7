#pragma once
// Whether another process of this executable runs for the same user, from the /proc folder.

#include <string>
#include <sys/types.h>

namespace vantorel::platform::qt {

// Scans proc_root (normally "/proc") for a process other than self whose exe link resolves to
// the same file as self's and whose owner is uid. Entries that vanish or cannot be read are
// other users' or gone, and do not count.
bool AnotherInstanceRuns(const std::string& proc_root, pid_t self, uid_t uid);

}  // namespace vantorel::platform::qt
