#include "platform/qt/qt_common_dialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/qt/convert.h"

namespace vantorel::platform::qt {

namespace {

constexpr uint32_t kOfnExtensionDifferent = 0x400;

// The classic scheme, 0x00BBGGRR: COLOR_SCROLLBAR (0) to COLOR_BTNFACE (15).
constexpr std::array<uint32_t, 16> kClassicSysColors = {
    0xC0C0C0,  // COLOR_SCROLLBAR
    0x808000,  // COLOR_BACKGROUND: teal
    0x800000,  // COLOR_ACTIVECAPTION: navy
    0x808080,  // COLOR_INACTIVECAPTION
    0xC0C0C0,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x000000,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0xFFFFFF,  // COLOR_CAPTIONTEXT
    0xC0C0C0,  // COLOR_ACTIVEBORDER
    0xC0C0C0,  // COLOR_INACTIVEBORDER
    0x808080,  // COLOR_APPWORKSPACE
    0x800000,  // COLOR_HIGHLIGHT: navy
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xC0C0C0,  // COLOR_BTNFACE
};

QString FromAnsi(const AnsiCodePage& ansi, std::string_view bytes) {
  return ToQString(ansi.FromAnsi(std::string(bytes)));
}

// The zero-ended text a member points to, within at most `limit` bytes; nullopt for null.
std::optional<QString> MemberText(const Memory32& memory, Ptr32 p, const AnsiCodePage& ansi,
                                  size_t limit = SIZE_MAX) {
  if (!p) return std::nullopt;
  std::span<char> bytes = memory.At(p);
  bytes = bytes.first(std::min(bytes.size(), limit));
  if (bytes.empty()) return QString();
  const auto* zero = static_cast<const char*>(std::memchr(bytes.data(), 0, bytes.size()));
  return FromAnsi(ansi, std::string_view(bytes.data(), zero ? static_cast<size_t>(zero - bytes.data()) : bytes.size()));
}

// Description and pattern pairs, each ended by a zero byte, the list by an empty description.
// A pattern lists several globs with ";" between them; Qt's filters list them with blanks.
QStringList NameFilters(const Memory32& memory, Ptr32 list, const AnsiCodePage& ansi) {
  QStringList out;
  std::span<char> bytes = memory.At(list);
  std::string_view rest(bytes.data(), bytes.size());
  auto next = [&]() -> std::optional<std::string_view> {
    const size_t zero = rest.find('\0');
    if (zero == std::string_view::npos) return std::nullopt;
    std::string_view item = rest.substr(0, zero);
    rest.remove_prefix(zero + 1);
    return item;
  };
  for (;;) {
    const auto description = next();
    if (!description || description->empty()) break;
    const auto pattern = next();
    if (!pattern) break;
    QString globs = FromAnsi(ansi, *pattern);
    globs.replace(u';', u' ');
    out.push_back(FromAnsi(ansi, *description) + QStringLiteral(" (") + globs.simplified() + u')');
  }
  return out;
}

QWidget* OwnWindow(WindowHandle h) {
  QWidget* w = h ? QWidget::find(static_cast<WId>(static_cast<uint32_t>(h))) : nullptr;
  return w && w->isWindow() ? w : nullptr;
}

// Puts the bytes and a zero into the member's block, within `limit` bytes; false when they
// do not fit.
bool PutText(Memory32& memory, Ptr32 p, size_t limit, const std::string& bytes) {
  std::span<char> block = memory.At(p);
  const size_t room = std::min(block.size(), limit);
  if (bytes.size() + 1 > room) return false;
  std::memcpy(block.data(), bytes.data(), bytes.size());
  block[bytes.size()] = 0;
  return true;
}

uint32_t BgrOf(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
         static_cast<uint32_t>(c.blue()) << 16;
}

}  // namespace

OpenFileRequest ReadOpenFileName(const OPENFILENAMEA& record, const Memory32& memory, const AnsiCodePage& ansi) {
  OpenFileRequest r;
  r.title = MemberText(memory, record.lpstrTitle, ansi).value_or(QString());
  r.name_filters = NameFilters(memory, record.lpstrFilter, ansi);
  if (!r.name_filters.isEmpty()) {
    // 0 asks for the custom filter, which this dialog does not keep: the first one then.
    const auto index = static_cast<qsizetype>(record.nFilterIndex);
    r.selected_filter = index >= 1 && index <= r.name_filters.size() ? static_cast<int>(index - 1) : 0;
  }
  r.initial_dir = MemberText(memory, record.lpstrInitialDir, ansi).value_or(QString());
  r.file = MemberText(memory, record.lpstrFile, ansi, record.nMaxFile).value_or(QString());
  r.must_exist = (record.Flags & OFN_FILEMUSTEXIST) != 0;
  r.multi_select = (record.Flags & OFN_ALLOWMULTISELECT) != 0;
  r.default_ext = MemberText(memory, record.lpstrDefExt, ansi).value_or(QString());
  r.owner = OwnWindow(record.hwndOwner);
  return r;
}

bool WriteOpenFileName(OPENFILENAMEA& record, Memory32& memory, const AnsiCodePage& ansi, const QStringList& files,
                       int filter) {
  if (files.isEmpty()) return false;
  const QFileInfo first(files.front());
  const std::string name = ansi.ToAnsi(FromQString(first.fileName()));
  std::string file;
  uint16_t name_offset = 0, extension_offset = 0;
  if (files.size() == 1) {
    file = ansi.ToAnsi(FromQString(files.front()));
    name_offset = static_cast<uint16_t>(std::min<size_t>(file.size() - name.size(), UINT16_MAX));
    const size_t dot = name.rfind('.');
    // After the last dot of the name; at the closing zero when there is none; 0 when the name
    // ends in a dot.
    const size_t extension = dot == std::string::npos ? file.size() : dot + 1 == name.size() ? 0 : name_offset + dot + 1;
    extension_offset = static_cast<uint16_t>(std::min<size_t>(extension, UINT16_MAX));
  } else {
    // Several files: the folder, then each name, each ended by a zero, and one more zero.
    file = ansi.ToAnsi(FromQString(first.absolutePath()));
    name_offset = static_cast<uint16_t>(std::min<size_t>(file.size() + 1, UINT16_MAX));
    for (const QString& f : files) {
      file.push_back('\0');
      file += ansi.ToAnsi(FromQString(QFileInfo(f).fileName()));
    }
    file.push_back('\0');  // PutText adds the last
  }
  if (!PutText(memory, record.lpstrFile, record.nMaxFile, file)) return false;
  // A title that does not fit is left empty rather than cut inside a character.
  if (record.lpstrFileTitle && !PutText(memory, record.lpstrFileTitle, record.nMaxFileTitle, name))
    PutText(memory, record.lpstrFileTitle, record.nMaxFileTitle, "");
  record.nFileOffset = name_offset;
  record.nFileExtension = extension_offset;
  if (filter >= 0) record.nFilterIndex = static_cast<uint32_t>(filter + 1);
  const std::optional<QString> default_ext = MemberText(memory, record.lpstrDefExt, ansi);
  if (default_ext && !default_ext->isEmpty() && files.size() == 1) {
    if (first.suffix().compare(*default_ext, Qt::CaseInsensitive) != 0)
      record.Flags |= kOfnExtensionDifferent;
    else
      record.Flags &= ~kOfnExtensionDifferent;
  }
  return true;
}

int32_t QtCommonDialogs::GetOpenFileNameA(OPENFILENAMEA& lpofn, Memory32& memory) {
  const OpenFileRequest r = ReadOpenFileName(lpofn, memory, ansi_);
  QFileDialog dialog(r.owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The type list shows the descriptions alone, as the record gives them.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(r.multi_select ? QFileDialog::ExistingFiles
                                    : r.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!r.title.isEmpty()) dialog.setWindowTitle(r.title);
  if (!r.initial_dir.isEmpty()) dialog.setDirectory(r.initial_dir);
  if (!r.name_filters.isEmpty()) {
    dialog.setNameFilters(r.name_filters);
    dialog.selectNameFilter(r.name_filters[r.selected_filter]);
  }
  if (!r.default_ext.isEmpty()) dialog.setDefaultSuffix(r.default_ext);
  if (!r.file.isEmpty()) dialog.selectFile(r.file);
  if (dialog.exec() != QDialog::Accepted) return 0;

  // The filter in use is the type list's place; the dialog names it by its description alone,
  // which two filters may share.
  int filter = -1;
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (types && types->count() == r.name_filters.size()) {
    filter = types->currentIndex();
  } else {
    const QString selected = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < r.name_filters.size() && filter < 0; ++i)
      if (r.name_filters[i] == selected || r.name_filters[i].startsWith(selected + QStringLiteral(" (")))
        filter = static_cast<int>(i);
  }
  QStringList files = dialog.selectedFiles();
  if (!r.multi_select && files.size() > 1) files = files.mid(0, 1);
  return WriteOpenFileName(lpofn, memory, ansi_, files, filter) ? 1 : 0;
}

int32_t QtCommonDialogs::ChooseColorA(CHOOSECOLORA& lpcc, Memory32& memory) {
  std::span<char> custom = memory.At(lpcc.lpCustColors);
  const bool has_custom = custom.size() >= 16 * sizeof(uint32_t);
  // Qt's dialog offers one set of custom colours, which Qt keeps in a file for every Qt program
  // of the user and writes when a dialog goes: the record's are offered while this one is
  // open, and the user's own set is back before it goes.
  std::array<QRgb, 16> qt_own{};
  for (int i = 0; i < 16; ++i) qt_own[static_cast<size_t>(i)] = QColorDialog::customColor(i).rgba();
  if (has_custom) {
    for (int i = 0; i < 16; ++i) {
      uint32_t bgr = 0;
      std::memcpy(&bgr, custom.data() + i * sizeof bgr, sizeof bgr);
      QColorDialog::setCustomColor(i, ColorFromBgr(static_cast<int32_t>(bgr)));
    }
  }
  QColorDialog dialog(OwnWindow(lpcc.hwndOwner));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setCurrentColor((lpcc.Flags & CC_RGBINIT) ? ColorFromBgr(static_cast<int32_t>(lpcc.rgbResult)) : QColor(Qt::black));
  const bool chosen = dialog.exec() == QDialog::Accepted;
  // The custom colours the user changed are kept, whether or not a colour was chosen.
  if (has_custom) {
    for (int i = 0; i < 16; ++i) {
      const uint32_t bgr = BgrOf(QColorDialog::customColor(i));
      std::memcpy(custom.data() + i * sizeof bgr, &bgr, sizeof bgr);
    }
  }
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, QColor::fromRgba(qt_own[static_cast<size_t>(i)]));
  if (!chosen) return 0;
  lpcc.rgbResult = BgrOf(dialog.selectedColor());
  return 1;
}

uint32_t QtCommonDialogs::GetSysColor(int32_t nIndex) {
  return nIndex >= 0 && nIndex < 16 ? kClassicSysColors[static_cast<size_t>(nIndex)] : 0;
}

int32_t QtCommonDialogs::lstrlenA(const char* lpString) {
  return lpString ? static_cast<int32_t>(std::strlen(lpString)) : 0;
}

}  // namespace vantorel::platform::qt
