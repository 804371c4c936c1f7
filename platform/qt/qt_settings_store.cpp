#include "platform/qt/qt_settings_store.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "platform/qt/convert.h"

namespace vantorel::platform::qt {

namespace {

// A fresh QSettings per call, so that what another process wrote meanwhile is seen. The path
// is spelt out: QSettings' own IniFormat placement would name the file .ini.
QSettings Open(const Text& app) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QSettings(folder + QStringLiteral("/Vantorel/") + ToQString(app) + QStringLiteral(".conf"),
                   QSettings::IniFormat);
}

QString Path(const Text& section, const Text& key) { return ToQString(section) + QLatin1Char('/') + ToQString(key); }

}  // namespace

std::optional<Text> QtSettingsStore::Read(const Text& app, const Text& section, const Text& key) {
  QSettings settings = Open(app);
  const QVariant value = settings.value(Path(section, key));
  if (!value.isValid()) return std::nullopt;
  // An INI line edited by hand with unquoted commas reads back as a list.
  if (value.typeId() == QMetaType::QStringList) return FromQString(value.toStringList().join(QLatin1Char(',')));
  return FromQString(value.toString());
}

void QtSettingsStore::Write(const Text& app, const Text& section, const Text& key, const Text& value) {
  QSettings settings = Open(app);
  if (!settings.isWritable()) throw PlatformError("the settings file cannot be written: " + settings.fileName().toStdString());
  settings.setValue(Path(section, key), ToQString(value));
  settings.sync();
  if (settings.status() != QSettings::NoError)
    throw PlatformError("the settings file cannot be written: " + settings.fileName().toStdString());
}

}  // namespace vantorel::platform::qt
