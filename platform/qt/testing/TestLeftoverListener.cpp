#include "platform/qt/testing/TestLeftoverListener.h"

#include <QApplication>
#include <QCoreApplication>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace platform::testing {
namespace {

template <typename T>
bool IsKnown(const std::vector<QPointer<T>> &known, const T *pObject)
{
    return std::any_of(known.begin(), known.end(), [pObject](const QPointer<T> &p) { return p.data() == pObject; });
}

// Whether a window made by the test sits above this one: deleting that one
// deletes this one too.
bool HasLeftoverAncestor(const QWidget *pWidget, const std::vector<QWidget *> &leftovers)
{
    for (const QWidget *pParent = pWidget->parentWidget(); pParent != nullptr; pParent = pParent->parentWidget())
        if (std::find(leftovers.begin(), leftovers.end(), pParent) != leftovers.end())
            return true;
    return false;
}

// The widget's own class, also when it declares no Q_OBJECT of its own.
QString ClassNameOf(const QWidget &widget)
{
    int nStatus = 0;
    const std::unique_ptr<char, decltype(&std::free)> pName(
        abi::__cxa_demangle(typeid(widget).name(), nullptr, nullptr, &nStatus), &std::free);
    return nStatus == 0 && pName ? QString::fromLatin1(pName.get()) : QString::fromLatin1(widget.metaObject()->className());
}

QString DescribeWidget(const QWidget *pWidget)
{
    QString description = ClassNameOf(*pWidget);
    if (!pWidget->objectName().isEmpty())
        description += QStringLiteral(" named \"%1\"").arg(pWidget->objectName());
    if (!pWidget->windowTitle().isEmpty())
        description += QStringLiteral(" titled \"%1\"").arg(pWidget->windowTitle());
    description += pWidget->isVisible() ? QStringLiteral(", shown") : QStringLiteral(", hidden");
    return description;
}

}  // namespace

void TestLeftoverListener::NoteWhatIsThere()
{
    m_knownWidgets.clear();
    m_knownTranslators.clear();
    if (QCoreApplication::instance() == nullptr)
        return;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        m_knownWidgets.emplace_back(pWidget);
    for (QTranslator *pTranslator : QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly))
        m_knownTranslators.emplace_back(pTranslator);
}

int TestLeftoverListener::RemoveLeftovers()
{
    if (QCoreApplication::instance() == nullptr)
        return 0;
    // What the test handed to deleteLater() is gone by the next event loop;
    // no test leaves it behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return RemoveLeftoverWidgets() + RemoveLeftoverTranslators();
}

int TestLeftoverListener::RemoveLeftoverWidgets()
{
    std::vector<QWidget *> leftovers;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (!IsKnown(m_knownWidgets, pWidget))
            leftovers.push_back(pWidget);
    std::vector<QPointer<QWidget>> roots;
    for (QWidget *pWidget : leftovers)
        if (!HasLeftoverAncestor(pWidget, leftovers))
            roots.emplace_back(pWidget);
    int nRemoved = 0;
    for (const QPointer<QWidget> &pRoot : roots) {
        // An earlier root's deletion may have taken this one with it.
        if (pRoot.isNull())
            continue;
        // Qt keeps its tooltip window between tooltips and hides it on its
        // own timer, which a test cannot wait out: not the test's leftover.
        if (qstrcmp(pRoot->metaObject()->className(), "QTipLabel") == 0) {
            delete pRoot.data();
            continue;
        }
        ++nRemoved;
        ADD_FAILURE() << "the test left a window behind: " << DescribeWidget(pRoot).toStdString()
                      << " (deleted now; a test deletes the windows it makes)";
        delete pRoot.data();
    }
    return nRemoved;
}

int TestLeftoverListener::RemoveLeftoverTranslators()
{
    int nInstalled = 0;
    for (QTranslator *pTranslator : QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
        if (IsKnown(m_knownTranslators, pTranslator))
            continue;
        // True only for a translator that was still installed.
        if (QCoreApplication::removeTranslator(pTranslator)) {
            ++nInstalled;
            ADD_FAILURE() << "the test left a translator installed"
                          << (pTranslator->language().isEmpty() ? std::string()
                                                                : " for " + pTranslator->language().toStdString())
                          << " (removed now; a test removes the translators it installs)";
        }
        delete pTranslator;
    }
    return nInstalled;
}

}  // namespace platform::testing
