/*
 * Swaps a layout's placeholder widget for this view, which takes over its place in the same
 * parent.
 */
#include "controls/page/CHtmlCtrl.h"

CHtmlCtrl::CHtmlCtrl(QWidget *pParent, std::unique_ptr<IHtmlLoader> pLoader) : CFixHtmlView(pParent, std::move(pLoader))
{
}

bool CHtmlCtrl::CreateFromStatic(QWidget *pPlaceholder)
{
    if (pPlaceholder == nullptr || pPlaceholder->parentWidget() == nullptr)
        return false;
    QWidget *pParent = pPlaceholder->parentWidget();
    QRect rect = pPlaceholder->geometry();
    QString strName = pPlaceholder->objectName();
    // The three values above had to be copied out before this.
    delete pPlaceholder;
    setParent(pParent);
    setObjectName(strName);
    setGeometry(rect);
    // setParent leaves a widget hidden.
    show();
    return true;
}
