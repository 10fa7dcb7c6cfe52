/*
 * Implements the setters of CurrentSelection. Each one forwards to Assign, which compares the held
 * value with the new one and writes it and emits changed() only when they differ, so setting a
 * value to what it already holds stays silent.
 */
#include "currentselection.h"

CurrentSelection::CurrentSelection(QObject* parent) : QObject(parent) {}

// T needs operator==. The field is written before the signal, so a slot that reads a getter sees
// the new value.
template <typename T>
void CurrentSelection::Assign(T& field, const T& value) {
  if (field == value) {
    return;
  }
  field = value;
  emit changed();
}

void CurrentSelection::SetFolderPath(const QString& path) { Assign(folderPath_, path); }
void CurrentSelection::SetFileName(const QString& name) { Assign(fileName_, name); }
void CurrentSelection::SetFileNumber(uint8_t number) { Assign(fileNumber_, number); }
void CurrentSelection::SetFolderKind(FolderKind kind) { Assign(folderKind_, kind); }
void CurrentSelection::SetRecorderItem(int16_t item) { Assign(recorderItem_, item); }
void CurrentSelection::SetActiveTree(ActiveTree tree) { Assign(activeTree_, tree); }
void CurrentSelection::SetRecorderFolderCode(RecorderFolder folder) { Assign(recorderFolderCode_, folder); }
void CurrentSelection::SetRecorderName(const QString& name) { Assign(recorderName_, name); }
