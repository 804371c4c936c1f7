// The file-open and colour dialogs built from their records: Qt's own dialogs shown for real,
// typed into through the X server, and what they write back.
#include "platform/qt/qt_common_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/qt/qt_user32.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::WaitFor;

// Runs act on the modal dialog of that type once it is on the screen, from inside its exec().
// A dialog that never comes, or stays open, is rejected after a while so that the test fails
// rather than hangs.
template <typename Dialog>
void WhenShown(std::function<void(Dialog*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act, waited] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (++*waited > 500) {
      ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " came";
      timer->stop();
      timer->deleteLater();
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
      return;
    }
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    testing::Pump(100);  // mapped and painted
    act(dialog);
  });
  timer->start();
}

// Keys typed through the X server into the dialog, as a person types them.
void TypeInto(QWidget* dialog, const QStringList& args) {
  QProcess::execute("xdotool", {"windowfocus", QString::number(dialog->winId())});
  QProcess::execute("xdotool", args);
}

// A file-open record as the settings window's movie choice makes one, over its own buffers.
struct OpenRecord {
  Memory32 memory;
  OPENFILENAMEA r{};
  std::string file = std::string(260, '\0'), title = std::string(260, '\0');

  explicit OpenRecord(std::string_view filter_list, uint32_t flags = OFN_FILEMUSTEXIST) {
    r.lStructSize = 76;
    r.lpstrFilter = memory.Put(filter_list);
    r.nFilterIndex = 1;
    r.lpstrFile = memory.Lend(file.data(), 260);
    r.nMaxFile = 260;
    r.lpstrFileTitle = memory.Lend(title.data(), 260);
    r.nMaxFileTitle = 260;
    r.lpstrTitle = memory.Put("Choose a SWF");
    r.Flags = flags;
  }
  std::string File() const { return file.c_str(); }
  std::string Title() const { return title.c_str(); }
};

const std::string_view kSwfFilter("Macromedia SWF\0*.swf\0\0", 22);

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    for (const char* name : {"movie.swf", "notes.txt", "second.swf"}) {
      QFile f(folder_.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  QString Path(const char* name) const { return folder_.filePath(name); }

  Utf8CodePage ansi_;
  QtCommonDialogs dialogs_{ansi_};
  QTemporaryDir folder_;
};

TEST_F(FileDialogTest, TheRecordBecomesTheDialog) {
  struct Case {
    std::string_view filters;
    uint32_t index;
    uint32_t flags;
    QStringList name_filters;
    int selected;
  };
  const Case cases[] = {
      {kSwfFilter, 1, OFN_FILEMUSTEXIST, {"Macromedia SWF (*.swf)"}, 0},
      {std::string_view("Movies\0*.swf;*.spl\0All\0*.*\0\0", 29), 2, 0, {"Movies (*.swf *.spl)", "All (*.*)"}, 1},
      // 0 (the custom filter) and an index past the list fall back to the first.
      {std::string_view("A\0*.a\0B\0*.b\0\0", 14), 0, 0, {"A (*.a)", "B (*.b)"}, 0},
      {std::string_view("A\0*.a\0B\0*.b\0\0", 14), 3, 0, {"A (*.a)", "B (*.b)"}, 0},
      {std::string_view("A\0*.a\0\0", 7), 1, OFN_ALLOWMULTISELECT, {"A (*.a)"}, 0},
      {std::string_view("\0\0", 2), 1, 0, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_filters.join(";").toStdString());
    OpenRecord record(c.filters, c.flags);
    record.r.nFilterIndex = c.index;
    const OpenFileRequest r = ReadOpenFileName(record.r, record.memory, ansi_);
    EXPECT_EQ(r.name_filters, c.name_filters);
    EXPECT_EQ(r.selected_filter, c.selected);
    EXPECT_EQ(r.must_exist, (c.flags & OFN_FILEMUSTEXIST) != 0);
    EXPECT_EQ(r.multi_select, (c.flags & OFN_ALLOWMULTISELECT) != 0);
    EXPECT_EQ(r.title, "Choose a SWF");
    EXPECT_TRUE(r.initial_dir.isEmpty());
    EXPECT_TRUE(r.default_ext.isEmpty());
    EXPECT_EQ(r.owner, nullptr);
  }

  // A list whose block ends inside it is read up to the block's end, never past it.
  OpenRecord record(kSwfFilter);
  char cut[] = {'A', 0, '*', '.', 'a', 0, 'B', 0, '*'};
  record.r.lpstrFilter = record.memory.Lend(cut, sizeof cut);
  EXPECT_EQ(ReadOpenFileName(record.r, record.memory, ansi_).name_filters, QStringList{"A (*.a)"});
}

// A person types a full path into the dialog and presses Return.
TEST_F(FileDialogTest, ATypedPathIsChosenAndWrittenBack) {
  OpenRecord record(kSwfFilter);
  record.r.lpstrInitialDir = record.memory.Put(folder_.path().toStdString());
  record.r.Flags |= OFN_READONLY;
  bool checked = false;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Choose a SWF");
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(d->nameFilters(), QStringList{"Macromedia SWF (*.swf)"});
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(folder_.path()).canonicalPath());
    checked = true;
    TypeInto(d, {"type", "--delay", "5", Path("second.swf")});
    TypeInto(d, {"key", "Return"});
  });
  ASSERT_EQ(dialogs_.GetOpenFileNameA(record.r, record.memory), 1);
  EXPECT_TRUE(checked);
  const std::string path = Path("second.swf").toStdString();
  EXPECT_EQ(record.File(), path);
  EXPECT_EQ(record.Title(), "second.swf");
  EXPECT_EQ(record.r.nFileOffset, path.size() - 10);
  EXPECT_EQ(record.r.nFileExtension, path.size() - 3);
  EXPECT_EQ(record.r.nFilterIndex, 1u);
  EXPECT_EQ(record.r.Flags, OFN_FILEMUSTEXIST | OFN_READONLY) << "no read-only box: the flag stays as it was";
}

// A name that does not exist is refused with a message, and the dialog stays; Esc then
// cancels it and nothing is written.
TEST_F(FileDialogTest, AMissingFileIsRefusedAndEscCancels) {
  OpenRecord record(kSwfFilter);
  record.r.lpstrInitialDir = record.memory.Put(folder_.path().toStdString());
  bool refused = false, stayed = false;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    TypeInto(d, {"type", "--delay", "5", Path("missing.swf")});
    // The message runs its own loop: it is answered from there, and then the dialog.
    WhenShown<QMessageBox>([&, d](QMessageBox* message) {
      refused = true;
      WhenShown<QFileDialog>([&, d](QFileDialog* again) {
        stayed = again == d;
        TypeInto(again, {"key", "Escape"});
      });
      TypeInto(message, {"key", "Return"});
    });
    TypeInto(d, {"key", "Return"});
  });
  EXPECT_EQ(dialogs_.GetOpenFileNameA(record.r, record.memory), 0);
  EXPECT_TRUE(refused) << "no message for a missing file";
  EXPECT_TRUE(stayed) << "the dialog took a file that does not exist";
  EXPECT_EQ(record.File(), "");
  EXPECT_EQ(record.Title(), "");
}

// The initial name, the chosen filter and the default extension, and a choice among several.
TEST_F(FileDialogTest, InitialNameFilterAndMultiSelect) {
  OpenRecord record(std::string_view("Text\0*.txt\0Movies\0*.swf\0\0", 26), OFN_ALLOWMULTISELECT);
  record.r.nFilterIndex = 2;
  std::memcpy(record.file.data(), "movie.swf", 9);
  record.r.lpstrInitialDir = record.memory.Put(folder_.path().toStdString());
  record.r.lpstrDefExt = record.memory.Put("swf");
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(d->defaultSuffix(), "swf");
    EXPECT_EQ(d->selectedFiles(), QStringList{Path("movie.swf")});
    // Two names typed as the dialog lists several: each in quotes.
    TypeInto(d, {"key", "ctrl+a"});
    TypeInto(d, {"type", "--delay", "5", "\"movie.swf\" \"second.swf\""});
    TypeInto(d, {"key", "Return"});
  });
  ASSERT_EQ(dialogs_.GetOpenFileNameA(record.r, record.memory), 1);
  const std::string folder = QDir(folder_.path()).absolutePath().toStdString();
  EXPECT_EQ(record.file.substr(0, folder.size() + 22), folder + std::string("\0movie.swf\0second.swf\0", 22));
  EXPECT_EQ(record.file[folder.size() + 22], '\0') << "the list ends in two zeros";
  EXPECT_EQ(record.r.nFileOffset, folder.size() + 1);
  EXPECT_EQ(record.r.nFilterIndex, 2u) << "the filter in use when the dialog closed";
}

TEST(FileDialogRecord, WhatIsWrittenBack) {
  Utf8CodePage ansi;
  struct Case {
    QString path;
    uint16_t name_offset, extension_offset;
  };
  for (const Case& c : {Case{"/m/a.swf", 3, 5}, Case{"/m/noext", 3, 8}, Case{"/m/dot.", 3, 0},
                        Case{"/m.d/x.tar.gz", 5, 11}}) {
    SCOPED_TRACE(c.path.toStdString());
    OpenRecord record(kSwfFilter);
    ASSERT_TRUE(WriteOpenFileName(record.r, record.memory, ansi, {c.path}, 0));
    EXPECT_EQ(record.File(), c.path.toStdString());
    EXPECT_EQ(record.r.nFileOffset, c.name_offset);
    EXPECT_EQ(record.r.nFileExtension, c.extension_offset);
  }

  // A path and its zero must fit the buffer; what does not fit fails and writes nothing.
  OpenRecord small(kSwfFilter);
  small.r.nMaxFile = 8;
  EXPECT_TRUE(WriteOpenFileName(small.r, small.memory, ansi, {"/a.swf1"}, 0));
  EXPECT_FALSE(WriteOpenFileName(small.r, small.memory, ansi, {"/ab.swf1"}, 0));
  EXPECT_EQ(small.File(), "/a.swf1");

  // A default extension that the chosen file lacks is reported.
  OpenRecord ext(kSwfFilter);
  ext.r.lpstrDefExt = ext.memory.Put("swf");
  ASSERT_TRUE(WriteOpenFileName(ext.r, ext.memory, ansi, {"/m/a.spl"}, 0));
  EXPECT_NE(ext.r.Flags & 0x400, 0u);
  ASSERT_TRUE(WriteOpenFileName(ext.r, ext.memory, ansi, {"/m/a.SWF"}, 0));
  EXPECT_EQ(ext.r.Flags & 0x400, 0u);

  // Non-ASCII names go through the code page (UTF-8 here).
  OpenRecord wide(kSwfFilter);
  ASSERT_TRUE(WriteOpenFileName(wide.r, wide.memory, ansi, {QString::fromUtf8("/m/\xc3\xa9t\xc3\xa9.swf")}, 0));
  EXPECT_EQ(wide.Title(), "\xc3\xa9t\xc3\xa9.swf");
}

// A colour record as the settings window's background choice makes one.
struct ColourRecord {
  Memory32 memory;
  CHOOSECOLORA r{};
  std::array<uint32_t, 16> custom{};
  explicit ColourRecord(uint32_t initial) {
    r.lStructSize = 36;
    r.rgbResult = initial;
    r.Flags = CC_ANYCOLOR | CC_RGBINIT;
    for (size_t i = 0; i < 16; ++i) custom[i] = static_cast<uint32_t>(0x010101 * i);
    r.lpCustColors = memory.Lend(custom.data(), sizeof custom);
  }
};

// A person types red into the dialog's HTML box (Alt+H) and presses Return.
TEST(ColourDialog, OpensOnTheRecordsColourAndGivesTheChosenOne) {
  Utf8CodePage ansi;
  QtCommonDialogs dialogs(ansi);
  ColourRecord record(0x00FF8000);  // blue FF, green 80
  WhenShown<QColorDialog>([&](QColorDialog* d) {
    EXPECT_EQ(d->currentColor(), QColor(0x00, 0x80, 0xFF));
    EXPECT_TRUE(d->testOption(QColorDialog::DontUseNativeDialog));
    EXPECT_EQ(QColorDialog::customColor(5), QColor(5, 5, 5)) << "the record's custom colours are offered";
    TypeInto(d, {"key", "alt+h", "ctrl+a"});
    TypeInto(d, {"type", "#ff0000"});
    TypeInto(d, {"key", "Return"});
  });
  ASSERT_EQ(dialogs.ChooseColorA(record.r, record.memory), 1);
  EXPECT_EQ(record.r.rgbResult, 0x0000FFu) << "red in 0x00BBGGRR";
}

// Custom colours the user adds stay in the table even when the dialog is cancelled. Qt's own
// set, which it keeps in a file for every Qt program of the user, is back when the dialog has
// gone, in memory and in the file.
TEST(ColourDialog, CustomColoursComeBackAndQtsOwnStay) {
  Utf8CodePage ansi;
  QtCommonDialogs dialogs(ansi);
  QColorDialog::setCustomColor(0, QColor(1, 2, 3));
  ColourRecord record(0x000000FF);
  WhenShown<QColorDialog>([&](QColorDialog* d) {
    EXPECT_EQ(QColorDialog::customColor(0), QColor(0, 0, 0)) << "the record's first custom colour";
    TypeInto(d, {"key", "alt+a"});  // "Add to Custom Colors": the current red, first slot
    WaitFor([&] { return QColorDialog::customColor(0) == QColor(255, 0, 0); }, 2000);
    TypeInto(d, {"key", "Escape"});
  });
  EXPECT_EQ(dialogs.ChooseColorA(record.r, record.memory), 0);
  EXPECT_EQ(record.custom[0], 0x0000FFu);
  EXPECT_EQ(record.custom[1], 0x010101u);
  EXPECT_EQ(record.r.rgbResult, 0x0000FFu) << "a cancelled dialog leaves the colour";
  EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 2, 3));
  const QSettings qt_file(QSettings::UserScope, QStringLiteral("QtProject"));
  const QVariant stored = qt_file.value(QStringLiteral("Qt/customColors/0"));
  EXPECT_TRUE(!stored.isValid() || stored.toUInt() == QColor(1, 2, 3).rgba()) << std::hex << stored.toUInt();
}

TEST(SystemColours, ClassicSchemeAndLengths) {
  Utf8CodePage ansi;
  QtCommonDialogs dialogs(ansi);
  EXPECT_EQ(dialogs.GetSysColor(COLOR_SCROLLBAR), 0xC0C0C0u);
  EXPECT_EQ(dialogs.GetSysColor(1), 0x808000u) << "COLOR_BACKGROUND: teal";
  EXPECT_EQ(dialogs.GetSysColor(2), 0x800000u) << "COLOR_ACTIVECAPTION: navy";
  EXPECT_EQ(dialogs.GetSysColor(5), 0xFFFFFFu) << "COLOR_WINDOW";
  EXPECT_EQ(dialogs.GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
  EXPECT_EQ(dialogs.GetSysColor(16), 0u);
  EXPECT_EQ(dialogs.GetSysColor(-1), 0u);
  EXPECT_EQ(dialogs.lstrlenA("Macromedia SWF\0*.swf"), 14);
  EXPECT_EQ(dialogs.lstrlenA(""), 0);
  EXPECT_EQ(dialogs.lstrlenA(nullptr), 0);
}

}  // namespace
}  // namespace vantorel::platform::qt
