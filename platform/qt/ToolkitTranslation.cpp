#include "platform/qt/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

namespace platform {

bool InstallToolkitTranslation(const std::string &strDir)
{
    QCoreApplication *pApplication = QCoreApplication::instance();
    if (pApplication == nullptr)
        return false;
    auto *pTranslator = new QTranslator(pApplication);
    const QString strFile = QStringLiteral("qtbase_") + QString::fromLatin1(kProgramLocale);
    if (!pTranslator->load(strFile, QString::fromStdString(strDir)) || !QCoreApplication::installTranslator(pTranslator)) {
        delete pTranslator;
        return false;
    }
    return true;
}

}  // namespace platform
