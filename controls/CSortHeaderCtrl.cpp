#include "controls/CSortHeaderCtrl.h"

#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

CSortHeaderCtrl::CSortHeaderCtrl(QWidget *pParent) : QHeaderView(Qt::Horizontal, pParent)
{
    // The header draws its titles with no elision of its own.
    setTextElideMode(Qt::ElideRight);
}

QString CSortHeaderCtrl::GetShownTitle(int nLogical) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, nLogical);
    return option.text;
}

void CSortHeaderCtrl::initStyleOptionForIndex(QStyleOptionHeader *pOption, int nLogical) const
{
    QHeaderView::initStyleOptionForIndex(pOption, nLogical);
    // The label's room as the style lays it out in a section of this width;
    // the section's own rect is set only after this call.
    QStyleOptionHeader section(*pOption);
    section.rect = QRect(0, 0, sectionSize(nLogical), height());
    const int nRoom = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this).width();
    pOption->text = pOption->fontMetrics.elidedText(pOption->text, Qt::ElideRight, std::max(nRoom, 0));
}
