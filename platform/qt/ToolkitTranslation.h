#pragma once
// Qt's own texts (the standard context menus of text fields, the buttons of
// its dialogs) in the program's language. The catalogue comes from where
// Debian's qt6-translations-l10n installs Qt's translations. UI thread only,
// after the application object exists.
#include <QPointer>
#include <QTranslator>

#include <string>

namespace platform {

// The program's one language, as Qt's catalogues name it.
inline constexpr const char *kProgramLocale = "zh_CN";
inline constexpr const char *kToolkitTranslationDir = "/usr/share/qt6/translations";

// The installed catalogue: removed from the application and freed when the
// guard goes, so a test that installs it leaves Qt's English behind it. An
// empty guard (false) holds nothing. The application must outlive the
// guard, or have freed the translator itself (it owns it as a child).
class ToolkitTranslationGuard {
public:
    ToolkitTranslationGuard() = default;
    explicit ToolkitTranslationGuard(QTranslator *pTranslator) : m_pTranslator(pTranslator) {}
    ToolkitTranslationGuard(ToolkitTranslationGuard &&other) noexcept;
    ToolkitTranslationGuard &operator=(ToolkitTranslationGuard &&other) noexcept;
    ToolkitTranslationGuard(const ToolkitTranslationGuard &) = delete;
    ToolkitTranslationGuard &operator=(const ToolkitTranslationGuard &) = delete;
    ~ToolkitTranslationGuard();

    explicit operator bool() const { return !m_pTranslator.isNull(); }
    void Remove();

private:
    QPointer<QTranslator> m_pTranslator;
};

// Installs qtbase_<kProgramLocale>.qm from strDir into the application for
// as long as the returned guard lives. An empty guard, and Qt's English texts
// stay, without an application or when the catalogue cannot be read.
[[nodiscard]] ToolkitTranslationGuard InstallToolkitTranslation(const std::string &strDir = kToolkitTranslationDir);

}  // namespace platform
