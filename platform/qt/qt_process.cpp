/*
 * Answers questions about the running process from Qt and /proc, and ends it at once with status
 * 0.
 */
#include "platform/qt/qt_process.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

#include "platform/qt/convert.h"
#include "platform/qt/instances.h"

namespace vantorel::platform::qt {

QtProcess::QtProcess() : prev_instance_(AnotherInstanceRuns("/proc", getpid(), getuid())) {}

Text QtProcess::CommandLine() const {
  QStringList args = QCoreApplication::arguments();
  // The first argument is the program itself; removeFirst needs a list that is not empty.
  if (!args.isEmpty()) args.removeFirst();
  return FromQString(args.join(QLatin1Char(' ')));
}

void QtProcess::End() {
  // No window handler and no destructor may run: flush what was written and leave.
  std::fflush(nullptr);
  // _exit skips the stdio flush that exit would do, so fflush has to come first.
  _exit(0);
}

Text QtProcess::AppPath() const {
  // Trailing slashes go, but the root "/" stays whole.
  QString dir = QCoreApplication::applicationDirPath();
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  return FromQString(dir);
}

Text QtProcess::PathSeparator() const { return T("/"); }

}  // namespace vantorel::platform::qt
