/*
 * Maps the message store's layout on disk: a root holding four fixed folders and the user's
 * folders, where Schedule holds only eight-digit date folders. Path checks run in two stages.
 * IsLexicallyInside tests the cleaned text against the root. Contains then resolves the path, or
 * its nearest existing parent, through the FileOperations object and accepts it only under one of
 * the real roots from RealRoots. Scan builds the StoreFolder tree, entering each folder once by
 * identity so links cannot loop. The folder operations run these checks before asking
 * FileOperations to make, rename or remove anything, and return errno values.
 */
#include "messagestore.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <thread>

namespace vx {
namespace {

const QChar kSep = QLatin1Char('/');

// The fixed folders in scan order. Top and Tray are not among them because both stand for the root
// itself.
constexpr StoreFolderKind kFixedKinds[] = {StoreFolderKind::Recording, StoreFolderKind::FolderA,
                                           StoreFolderKind::FolderB, StoreFolderKind::Schedule};

// True for the folder itself or a path below it. The separator test keeps "/s/Rec" from counting
// as under "/s/Re".
bool IsUnder(const QString& path, const QString& folder) {
  return path == folder || (path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == kSep);
}

// The text before the last slash. Qt's left(-1) gives the whole string when there is no slash.
QString ParentOf(const QString& path) { return path.left(path.lastIndexOf(kSep)); }

}  // namespace

MessageStore::MessageStore(QString root, FileOperations& files) : files_(files) { SetRoot(root); }

void MessageStore::SetRoot(const QString& root) {
  // An empty root stays empty, and then RealRoots, Contains and IsLexicallyInside refuse every
  // path. Any other root is cleaned, so "/s/./msg/" becomes "/s/msg".
  root_ = root.isEmpty() ? QString() : QDir::cleanPath(root);
}

QString MessageStore::FixedFolderName(StoreFolderKind kind) {
  switch (kind) {
    case StoreFolderKind::Recording:
      return QStringLiteral("Recording");
    case StoreFolderKind::FolderA:
      return QStringLiteral("FolderA");
    case StoreFolderKind::FolderB:
      return QStringLiteral("FolderB");
    case StoreFolderKind::Schedule:
      return QStringLiteral("Schedule");
    default:
      return {};
  }
}

QString MessageStore::FixedPath(StoreFolderKind kind) const {
  // Top and Tray both map to the root. The other kinds without a fixed name give an empty path.
  if (kind == StoreFolderKind::Top || kind == StoreFolderKind::Tray) {
    return root_;
  }
  const QString name = FixedFolderName(kind);
  return name.isEmpty() ? QString() : root_ + kSep + name;
}

// Any other path, including one outside the store, is reported as UserFolder.
StoreFolderKind MessageStore::FixedKindOf(const QString& path) const {
  if (path == root_) {
    return StoreFolderKind::Top;
  }
  for (StoreFolderKind kind : kFixedKinds) {
    if (path == FixedPath(kind)) {
      return kind;
    }
  }
  return StoreFolderKind::UserFolder;
}

bool MessageStore::CreateOnDisk() const {
  if (root_.isEmpty()) {
    return false;
  }
  bool ok = QDir().mkpath(root_);
  for (StoreFolderKind kind : kFixedKinds) {
    // mkpath is tried for every fixed folder even after an earlier failure, because the call comes
    // before `ok` in the &&.
    ok = QDir().mkpath(FixedPath(kind)) && ok;
  }
  return ok;
}

bool MessageStore::IsDateFolderName(const QString& name) {
  // Eight ASCII digits with no check of their meaning: "12345678" and "00000000" both pass.
  return name.size() == 8 &&
         std::all_of(name.begin(), name.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool MessageStore::IsPlainName(const QString& name) {
  // A single path component: not empty, not "." or "..", and with no slash or NUL.
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(kSep) &&
         !name.contains(QChar(0));
}

QStringList MessageStore::RealRoots() const {
  // An unresolvable root gives an empty list, which makes Contains refuse everything.
  const QString realRoot = files_.Canonical(root_);
  if (realRoot.isEmpty()) {
    return {};
  }
  QStringList roots{realRoot};
  for (StoreFolderKind kind : kFixedKinds) {
    const QString fixed = FixedPath(kind);
    QString real;
    switch (files_.TypeOf(fixed)) {
      case EntryType::Missing:
        continue;
      case EntryType::Folder:
        // A fixed folder that is a real folder is taken as the real root plus its name. The
        // endsWith test keeps a root of "/" from giving "//Recording".
        real = (realRoot.endsWith(kSep) ? realRoot : realRoot + kSep) + FixedFolderName(kind);
        break;
      default:
        // A fixed folder that is a link (or another type) is resolved, so a fixed folder linked
        // elsewhere adds that place as one more root.
        real = files_.Canonical(fixed);
        break;
    }
    if (!real.isEmpty() && !roots.contains(real)) {
      roots << real;
    }
  }
  return roots;
}

bool MessageStore::IsLexicallyInside(const QString& path) const {
  // Only an absolute path already in cleaned form passes, so "/s/msg/../x" is refused instead of
  // being cleaned.
  return !root_.isEmpty() && path.startsWith(kSep) && QDir::cleanPath(path) == path && IsUnder(path, root_);
}

bool MessageStore::Contains(const QString& path) const {
  if (!IsLexicallyInside(path)) {
    return false;
  }
  // A path that does not exist yet is judged by its nearest existing parent.
  QString probe = path;
  QString real;
  // Walks up one folder at a time. For "/s/msg/A/new.wav" where only A exists, the canonical path
  // of "/s/msg/A" is used, and the walk stops at the root.
  while (real.isEmpty() && IsUnder(probe, root_)) {
    real = files_.Canonical(probe);
    if (real.isEmpty()) {
      if (probe == root_) break;
      probe = ParentOf(probe);
    }
  }
  if (real.isEmpty()) {
    return false;
  }
  const QStringList roots = RealRoots();
  // The resolved path must lie under one of the real roots, so a link leading out of the store is
  // not contained.
  return std::any_of(roots.begin(), roots.end(), [&real](const QString& root) { return IsUnder(real, root); });
}

bool MessageStore::IsFixedByIdentity(const QString& path) const {
  // The path's own identity (a link taken as itself) is compared with the followed identities of
  // the root and the fixed folders. This catches a path that is one of them under another name.
  const std::optional<FileIdentity> id = files_.IdentityOf(path, false);
  if (!id) {
    return false;
  }
  if (files_.IdentityOf(root_, true) == id) {
    return true;
  }
  for (StoreFolderKind kind : kFixedKinds) {
    if (files_.IdentityOf(FixedPath(kind), true) == id) {
      return true;
    }
  }
  return false;
}

// --- the folder scan ---

bool MessageStore::EnterOnce(const QString& path, std::vector<FileIdentity>& entered) const {
  // The identity is followed through links. A folder already entered, or one that cannot be
  // identified, gives false, so the scan does not descend into it a second time.
  const std::optional<FileIdentity> id = files_.IdentityOf(path, true);
  if (!id || std::find(entered.begin(), entered.end(), *id) != entered.end()) {
    return false;
  }
  entered.push_back(*id);
  return true;
}

void MessageStore::LoadFolders(StoreFolder& node, const QStringList& realRoots,
                               std::vector<FileIdentity>& entered) const {
  QStringList links;
  // `links` receives those of `names` that are links.
  const QStringList names = files_.FolderNames(node.path, &links);
  for (const QString& name : names) {
    std::this_thread::yield();
    StoreFolder child;
    child.name = name;
    child.path = node.path + kSep + name;
    child.link = links.contains(name);
    // The tray lists the root, whose fixed folders appear as nodes of their own.
    if (node.kind == StoreFolderKind::Tray && FixedKindOf(child.path) != StoreFolderKind::UserFolder) {
      continue;  // the fixed folders have items of their own
    }
    if (child.link) {
      // Only links that lead back into the store are shown: a folder elsewhere
      // is not the store's to list or change.
      const QString real = files_.Canonical(child.path);
      if (real.isEmpty() || std::none_of(realRoots.begin(), realRoots.end(),
                                         [&real](const QString& root) { return IsUnder(real, root); })) {
        continue;
      }
    }
    // Under Schedule only eight-digit names are kept. They are not entered, so their identities
    // are never recorded.
    if (node.kind == StoreFolderKind::Schedule) {
      if (!IsDateFolderName(name)) {
        continue;
      }
      child.kind = StoreFolderKind::DateFolder;
      node.children.push_back(std::move(child));
      continue;  // date folders are not searched for subfolders
    }
    child.kind = StoreFolderKind::UserFolder;
    // A user folder seen a second time (through a link or a loop) is still listed but not
    // descended into.
    child.entered = EnterOnce(child.path, entered);
    if (child.entered) {
      LoadFolders(child, realRoots, entered);
    }
    node.children.push_back(std::move(child));
  }
}

StoreFolder MessageStore::Scan() const {
  StoreFolder top;
  top.kind = StoreFolderKind::Top;
  top.path = root_;
  if (root_.isEmpty()) {
    return top;
  }
  const QStringList realRoots = RealRoots();
  std::vector<FileIdentity> entered;
  // The root and the fixed folders are marked entered first, so a user folder linking back to one
  // of them is listed but not descended into.
  EnterOnce(root_, entered);
  for (StoreFolderKind kind : kFixedKinds) {
    EnterOnce(FixedPath(kind), entered);
  }

  StoreFolder tray;
  tray.kind = StoreFolderKind::Tray;
  tray.path = root_;
  StoreFolder recording;
  for (StoreFolderKind kind : kFixedKinds) {
    StoreFolder fixed;
    fixed.kind = kind;
    fixed.path = FixedPath(kind);
    fixed.name = FixedFolderName(kind);
    // The fixed folders are loaded before the tray, so folders reached from them are entered
    // first. The top ends up holding the tray, with FolderA, FolderB, Schedule and then the root's
    // user folders, followed by Recording.
    LoadFolders(fixed, realRoots, entered);
    if (kind == StoreFolderKind::Recording) {
      recording = std::move(fixed);
    } else {
      tray.children.push_back(std::move(fixed));
    }
  }
  LoadFolders(tray, realRoots, entered);
  top.children.push_back(std::move(tray));
  top.children.push_back(std::move(recording));
  return top;
}

// --- folder operations ---

int MessageStore::CreateFolder(const QString& parent, const QString& name, QString* created) {
  if (!IsPlainName(name)) {
    return EINVAL;
  }
  const QString schedule = FixedPath(StoreFolderKind::Schedule);
  // No folder is made inside Schedule or its date folders; dates go through AddDateFolder.
  if (!Contains(parent) || IsUnder(parent, schedule)) {
    return EPERM;
  }
  const QString path = parent + kSep + name;
  // A name that would be a fixed folder, such as "Recording" directly under the root, is refused.
  if (FixedKindOf(path) != StoreFolderKind::UserFolder) {
    return EPERM;
  }
  const int error = files_.MakeFolder(path, parent);
  if (error == 0 && created != nullptr) {
    *created = path;
  }
  return error;
}

int MessageStore::RenameFolder(const QString& path, const QString& newName, QString* renamed) {
  if (!IsPlainName(newName)) {
    return EINVAL;
  }
  const QString parent = ParentOf(path);
  // IsFixedByIdentity refuses a user-named path that is the root or a fixed folder under another
  // name.
  if (!Contains(path) || !Contains(parent) || path == root_ || FixedKindOf(path) != StoreFolderKind::UserFolder ||
      parent == FixedPath(StoreFolderKind::Schedule) || IsFixedByIdentity(path)) {
    return EPERM;
  }
  const QString target = parent + kSep + newName;
  if (FixedKindOf(target) != StoreFolderKind::UserFolder) {
    return EPERM;
  }
  // Renaming a folder to its own name succeeds without touching the disk.
  if (target == path) {
    return 0;
  }
  const int error = files_.RenameNoReplace(path, target);
  if (error == 0 && renamed != nullptr) {
    *renamed = target;
  }
  return error;
}

int MessageStore::DeleteFolder(const QString& path, QStringList* removedFolders) {
  // Judged by text first: a link is removed as a link, wherever it leads.
  if (!IsLexicallyInside(path) || path == root_ || FixedKindOf(path) != StoreFolderKind::UserFolder ||
      !Contains(ParentOf(path))) {
    return EPERM;
  }
  switch (files_.TypeOf(path)) {
    case EntryType::Link: {
      const int error = files_.RemoveLink(path);
      if (error == 0 && removedFolders != nullptr) removedFolders->append(path);
      return error;
    }
    case EntryType::Folder:
      break;
    case EntryType::Missing:
      return ENOENT;
    default:
      return ENOTDIR;
  }
  // A real folder must also be contained after resolving, and must not be a fixed folder under
  // another name.
  if (!Contains(path) || IsFixedByIdentity(path)) {
    return EPERM;
  }
  QStringList removed;
  const int error = files_.RemoveTree(path, &removed);
  if (error == 0) {
    // The folder itself is added only on success. The list of what RemoveTree took away still
    // reaches the caller when it fails partway.
    removed.append(path);
  }
  if (removedFolders != nullptr) {
    removedFolders->append(removed);
  }
  return error;
}

int MessageStore::AddDateFolder(const QString& name, QString* created) {
  if (!IsDateFolderName(name)) {
    return EINVAL;
  }
  const QString schedule = FixedPath(StoreFolderKind::Schedule);
  // The Schedule folder must exist or have a contained parent before a date folder is made in it.
  if (!Contains(schedule)) {
    return EPERM;
  }
  const QString path = schedule + kSep + name;
  const int error = files_.MakeFolder(path, schedule);
  if (error == 0 && created != nullptr) {
    *created = path;
  }
  return error;
}

void MessageStore::SweepFiles(const QStringList& folders, const QString& pattern) {
  if (root_.isEmpty()) {
    return;
  }
  for (const QString& folder : folders) {
    // Each entry is one plain name directly under the root; an entry with a slash, or "." or "..",
    // is passed over.
    if (IsPlainName(folder)) {
      files_.RemoveMatchingFiles(root_ + kSep + folder, pattern);
    }
  }
}

}  // namespace vx
