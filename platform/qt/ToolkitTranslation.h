#pragma once
// Qt's own texts (the standard context menus of text fields, the buttons of
// its dialogs) in the program's language. The catalogue comes from where
// Debian's qt6-translations-l10n installs Qt's translations. UI thread only,
// after the application object exists.
#include <string>

namespace platform {

// The program's one language, as Qt's catalogues name it.
inline constexpr const char *kProgramLocale = "zh_CN";
inline constexpr const char *kToolkitTranslationDir = "/usr/share/qt6/translations";

// Installs qtbase_<kProgramLocale>.qm from strDir into the application; the
// translator lives as long as the application. False, and Qt's English
// texts stay, without an application or when the catalogue cannot be read.
bool InstallToolkitTranslation(const std::string &strDir = kToolkitTranslationDir);

}  // namespace platform
