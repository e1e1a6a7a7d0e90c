#pragma once
// The header of a report list (CColumnListCtrl). A title wider than its
// column is elided as the cells are, "用户…", never cut through a
// character at the column's edge. It keeps a sort column, -1 for none;
// the lists of this program never sort. UI thread only.
#include <QHeaderView>

class CSortHeaderCtrl : public QHeaderView {
public:
    explicit CSortHeaderCtrl(QWidget *pParent = nullptr);

    int GetSortColumn() const { return m_nSortColumn; }
    void SetSortColumn(int nColumn) { m_nSortColumn = nColumn; }
    // The title of the column as the header draws it at the column's
    // present width.
    QString GetShownTitle(int nLogical) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *pOption, int nLogical) const override;

private:
    int m_nSortColumn = -1;
};
