/*
 * Answers the program's questions about its own process: its arguments, its folder, and whether
 * another copy already runs. The last is settled in the constructor by walking a snapshot of the
 * processes and comparing executable paths within the session, and later calls return that stored
 * answer.
 */
#include "platform/win32/process.h"

#include "platform/win32/win32.h"
#include <tlhelp32.h>

#include <cstdio>

#include "platform/win32/command_line.h"
#include "platform/win32/convert.h"

namespace vantorel::platform::win32 {

namespace {

// The full path of a process's executable, or "" when it cannot be read (another user's).
std::wstring ImageOf(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  // An unreadable path is empty and matches nothing, not even another empty one. Case is ignored,
  // as Windows paths usually do.
  return !a.empty() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                            static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Another process of this executable in this session (another user's saver is not ours).
bool AnotherInstanceRuns() {
  const DWORD self = GetCurrentProcessId();
  const std::wstring image = ImageOf(GetCurrentProcess());
  DWORD session = 0;
  // Without its own path or session there is nothing to compare with, and the answer is that no
  // other copy runs.
  if (image.empty() || !ProcessIdToSessionId(self, &session)) return false;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
    DWORD their_session = 0;
    // The session is compared before the process is opened, which spares a handle for those that
    // cannot match.
    if (!ProcessIdToSessionId(entry.th32ProcessID, &their_session) || their_session != session) continue;
    HANDLE other = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!other) continue;
    found = SamePath(ImageOf(other), image);
    CloseHandle(other);
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

Win32Process::Win32Process() : prev_instance_(AnotherInstanceRuns()) {}

Text Win32Process::CommandLine() const {
  const wchar_t* line = GetCommandLineW();
  return ArgumentsOf(line ? FromWide(line, wcslen(line)) : Text());
}

void Win32Process::End() {
  // No window handler and no destructor may run: flush what was written and leave.
  std::fflush(nullptr);
  ExitProcess(0);
}

Text Win32Process::AppPath() const {
  std::wstring path(32768, L'\0');
  const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // Failure returns 0 and a path that was cut short returns the buffer's size; both end as an
  // empty text. Otherwise C:\Apps\saver.exe becomes C:\Apps, without the closing backslash.
  path.resize(size < path.size() ? size : 0);
  const size_t slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash);
  return FromWide(path);
}

}  // namespace vantorel::platform::win32
