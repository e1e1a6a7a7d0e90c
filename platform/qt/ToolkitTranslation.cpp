/*
 * Loads a Qt catalogue, installs it in the application and passes it to a move-only guard, whose
 * moves empty the source so that one guard removes and frees the translator.
 */
#include "platform/qt/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QString>

#include <utility>

namespace platform {

ToolkitTranslationGuard::ToolkitTranslationGuard(ToolkitTranslationGuard &&other) noexcept
    : m_pTranslator(std::exchange(other.m_pTranslator, nullptr))
{
}

ToolkitTranslationGuard &ToolkitTranslationGuard::operator=(ToolkitTranslationGuard &&other) noexcept
{
    if (this != &other) {
        // Uninstalls the translator held so far; without the check above, a self-move would delete
        // it.
        Remove();
        m_pTranslator = std::exchange(other.m_pTranslator, nullptr);
    }
    return *this;
}

ToolkitTranslationGuard::~ToolkitTranslationGuard()
{
    Remove();
}

void ToolkitTranslationGuard::Remove()
{
    // Cleared first, so a second call does nothing; already null when the application has freed
    // its child.
    QTranslator *pTranslator = std::exchange(m_pTranslator, nullptr);
    if (pTranslator == nullptr)
        return;
    QCoreApplication::removeTranslator(pTranslator);
    delete pTranslator;
}

ToolkitTranslationGuard InstallToolkitTranslation(const std::string &strDir)
{
    QCoreApplication *pApplication = QCoreApplication::instance();
    if (pApplication == nullptr)
        return {};
    auto *pTranslator = new QTranslator(pApplication);
    const QString strFile = QStringLiteral("qtbase_") + QString::fromLatin1(kProgramLocale);
    // Installed only once loaded; either failure frees the translator here instead of at the
    // application's end.
    if (!pTranslator->load(strFile, QString::fromStdString(strDir)) || !QCoreApplication::installTranslator(pTranslator)) {
        delete pTranslator;
        return {};
    }
    return ToolkitTranslationGuard(pTranslator);
}

}  // namespace platform
