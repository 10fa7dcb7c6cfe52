// File operations that do everything as on the disk (the program's own
// implementation): the base of test doubles that change one or two calls,
// e.g. a rename that meets another file system or a copy that is slow.
#pragma once

#include "fileops.h"

namespace vx::testing {

class PassThroughFiles : public vx::FileOperations {
 public:
  vx::EntryType TypeOf(const QString& path) const override { return Real().TypeOf(path); }
  std::optional<vx::FileIdentity> IdentityOf(const QString& path, bool follow) const override {
    return Real().IdentityOf(path, follow);
  }
  QString Canonical(const QString& path) const override { return Real().Canonical(path); }
  QStringList FolderNames(const QString& folder, QStringList* links) const override {
    return Real().FolderNames(folder, links);
  }
  int MakeFolder(const QString& path, const QString& model) override { return Real().MakeFolder(path, model); }
  int RenameNoReplace(const QString& from, const QString& to) override { return Real().RenameNoReplace(from, to); }
  int RemoveTree(const QString& path, QStringList* removed) override { return Real().RemoveTree(path, removed); }
  int RemoveLink(const QString& path) override { return Real().RemoveLink(path); }
  int RemoveFile(const QString& path) override { return Real().RemoveFile(path); }
  int RenameReplacing(const QString& from, const QString& to) override { return Real().RenameReplacing(from, to); }
  void RemoveMatchingFiles(const QString& folder, const QString& pattern) override {
    Real().RemoveMatchingFiles(folder, pattern);
  }
  int CopyThroughTemporary(const QString& source, const QString& folder, const QString& name, bool replace,
                           const vx::CopyProgress& progress, vx::FileIdentity* copied) override {
    return Real().CopyThroughTemporary(source, folder, name, replace, progress, copied);
  }

 protected:
  static vx::FileOperations& Real() { return vx::SystemFileOperations(); }
};

}  // namespace vx::testing
