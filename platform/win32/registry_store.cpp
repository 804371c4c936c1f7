/*
 * Keeps settings as text values under the current user's Software key, in a subkey for the
 * application and section. Read answers a missing, unreadable or unsuitable value alike with
 * nullopt, while Write throws PlatformError when the registry refuses. Each call opens its own key
 * and closes it on leaving.
 */
#include "platform/win32/registry_store.h"

#include "platform/win32/win32.h"

#include "platform/win32/convert.h"

namespace vantorel::platform::win32 {

namespace {

std::wstring KeyPath(const Text& app, const Text& section) {
  return L"Software\\" + ToWide(app) + L"\\" + ToWide(section);
}

// A value longer than this is no setting of ours.
constexpr DWORD kMaxValueBytes = 1 << 20;

// Owns an open registry key and closes it on every way out, early returns and exceptions included.
// It must be given a successfully opened key, and copying is barred so that none is closed twice.
class Key {
 public:
  explicit Key(HKEY key) : key_(key) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { RegCloseKey(key_); }
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

}  // namespace

std::optional<Text> RegistryStore::Read(const Text& app, const Text& section, const Text& key) {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(app, section).c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
    return std::nullopt;
  Key opened(raw);
  const std::wstring name = ToWide(key);
  DWORD type = 0, bytes = 0;
  // With no buffer this asks only for type and size, so both can be checked before memory is
  // taken.
  if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // Only texts are settings; a value of another type, set by hand, counts as absent.
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || bytes > kMaxValueBytes) return std::nullopt;
  // The division rounds down, so the extra character also makes room for an odd size: 7 bytes give
  // 4 characters, or 8 bytes.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  DWORD got = bytes;
  // A value that has grown since the size was asked no longer fits, and the read counts as absent.
  if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The stored text may or may not carry its terminating zero.
  text.resize(got / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return FromWide(text);
}

void RegistryStore::Write(const Text& app, const Text& section, const Text& key, const Text& value) {
  HKEY raw = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath(app, section).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                               nullptr, &raw, nullptr);
  if (rc != ERROR_SUCCESS) throw PlatformError("the settings key cannot be created (error " + std::to_string(rc) + ")");
  Key created(raw);
  const std::wstring text = ToWide(value);
  // The size is in bytes and includes the terminating zero: "on" takes 6.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  rc = RegSetValueExW(created.get(), ToWide(key).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
  if (rc != ERROR_SUCCESS) throw PlatformError("the setting cannot be written (error " + std::to_string(rc) + ")");
}

}  // namespace vantorel::platform::win32
