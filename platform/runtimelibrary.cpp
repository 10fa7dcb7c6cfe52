/*
 * Opens one shared library by absolute path through dlopen and looks up its exports with dlsym.
 * Load unloads any earlier library first, so each object holds at most one handle.
 */
#include "runtimelibrary.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace vx {

QString ProgramLibraryFolder() {
  // cleanPath folds the "..": an executable in /opt/voxtide/bin gives /opt/voxtide/lib/voxtide.
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/voxtide"));
}

bool RuntimeLibrary::Load(const QString& folder, const QString& fileName) {
  Unload();
  const QString base = folder.isEmpty() ? ProgramLibraryFolder() : folder;
  const QByteArray path = QFile::encodeName(QDir(base).absoluteFilePath(fileName));
  // A path with a slash is opened as it is; dlopen searches nothing then.
  handle_ = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void RuntimeLibrary::Unload() {
  if (handle_ != nullptr) {
    ::dlclose(handle_);
    handle_ = nullptr;
  }
}

void* RuntimeLibrary::Symbol(const char* name) const {
  return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace vx
