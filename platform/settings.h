// Access to the two settings stores and the program's default folders.
//
// User settings: $XDG_CONFIG_HOME/Brightwell/Voxtide.conf (INI text), read and
// written by the program; the machine-wide values have no fallback into it.
// Machine-wide installation values: <first folder of $XDG_CONFIG_DIRS, else
// /etc/xdg>/Brightwell/Voxtide.conf, written by the install step, read only.
// Both locations are worked out at each call, so tests may point the XDG
// variables at temporary folders at any time.
#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace vx {

// Path of the user settings file.
QString UserSettingsPath();
// Path of the machine-wide settings file.
QString MachineSettingsPath();

// A QSettings on the user settings file. Writes reach the disk at the latest
// when the object goes.
std::unique_ptr<QSettings> UserSettings();
// A QSettings on the machine-wide file; null when the file does not exist
// (the "key cannot be opened" case).
std::unique_ptr<QSettings> MachineSettings();

// Reads an int / a text of the user settings (`group` e.g. settings::kAnotherSection).
int ReadUserInt(const char* group, const char* key, int defaultValue);
QString ReadUserString(const char* group, const char* key, const QString& defaultValue);
void WriteUserInt(const char* group, const char* key, int value);
void WriteUserString(const char* group, const char* key, const QString& value);

// $XDG_DATA_HOME/Brightwell (the maker's folder, "DefaultPath" default).
QString DefaultMakerFolder();
// $XDG_DATA_HOME/Brightwell/Voxtide (the installation folder default).
QString DefaultInstallFolder();
// DefaultInstallFolder() + "/Message".
QString DefaultMessageRoot();
// <prefix>/share/voxtide/help, the prefix being the parent of the executable's
// folder (so a relocated install finds its help).
QString DefaultHelpFolder();
// The folder of shared program data, <prefix>/share/voxtide.
QString SharedDataFolder();

// The ALSA output device: $VOXTIDE_AUDIO_DEVICE when set and not empty, else
// the setting "AudioDevice" of Download/AnotherSetting, else "default".
QString AudioDeviceName();

// "\" becomes "/" (stored paths may come from an older installation).
QString ToLinuxPath(const QString& path);

}  // namespace vx
