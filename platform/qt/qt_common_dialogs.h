#pragma once
// The file-open and colour dialogs over Qt's own (non-native) QFileDialog and QColorDialog,
// built from the 32-bit records and writing the user's choice back into them.

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "platform/common_dialogs.h"
#include "platform/user32.h"

class QWidget;

namespace vantorel::platform::qt {

// What a file-open record asks of the dialog, in Qt's terms.
struct OpenFileRequest {
  QString title;              // empty: the dialog's own
  QStringList name_filters;   // "description (pattern pattern)", in the record's order
  int selected_filter = -1;   // into name_filters
  QString initial_dir;        // empty: where the dialog opens by itself
  QString file;               // the initial name
  bool must_exist = false;
  bool multi_select = false;
  QString default_ext;
  QWidget* owner = nullptr;   // one of this program's windows, or none
};

// Reads the request from the record and the blocks it points to. Texts are in the code page.
OpenFileRequest ReadOpenFileName(const OPENFILENAMEA& record, const Memory32& memory, const AnsiCodePage& ansi);

// Writes the chosen files (absolute paths; several only with multi-select) and the filter in
// use (into name_filters; -1 when none) back into the record, as the system's dialog does.
// False when the path does not fit the file buffer: the dialog then reports a failure.
bool WriteOpenFileName(OPENFILENAMEA& record, Memory32& memory, const AnsiCodePage& ansi, const QStringList& files,
                       int filter);

class QtCommonDialogs final : public CommonDialogs {
 public:
  explicit QtCommonDialogs(const AnsiCodePage& ansi) : ansi_(ansi) {}

  int32_t GetOpenFileNameA(OPENFILENAMEA& lpofn, Memory32& memory) override;
  int32_t ChooseColorA(CHOOSECOLORA& lpcc, Memory32& memory) override;
  // The classic scheme's colours of the display elements 0 to 15; 0 for any other index.
  uint32_t GetSysColor(int32_t nIndex) override;
  int32_t lstrlenA(const char* lpString) override;

 private:
  const AnsiCodePage& ansi_;
};

}  // namespace vantorel::platform::qt
