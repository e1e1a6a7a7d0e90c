/*
 * Keeps a report list on a QTableWidget, with columns cut from a '|'-separated text and rows of
 * GBK strings converted to and from Qt's Unicode on the way in and out. BuildColumns splits the
 * stored spec and passes its groups to InsertColumn, which keeps the raw title and the format on
 * the header item. Cells are made on first write by GetOrMakeItem, which takes the alignment from
 * that format, so the columns have to exist before rows are filled. A row's data word lies on its
 * cell in column 0 and goes when that column goes.
 */
#include "controls/CColumnListCtrl.h"

#include "controls/CSortHeaderCtrl.h"
#include "controls/ControlText.h"
#include "platform/GbkText.h"

#include <QHeaderView>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kTitleRole = Qt::UserRole;      // a header item's GBK title
constexpr int kFormatRole = Qt::UserRole + 1;  // a header item's format
// May equal kTitleRole without a clash: titles are read from header items, data words from cells.
constexpr int kDataRole = Qt::UserRole;        // a row's data word, on its first cell

QString ToQString(const std::string &strGbk)
{
    return QString::fromStdString(platform::GbkToUtf8(strGbk));
}

Qt::Alignment GetAlignment(int nFormat)
{
    switch (nFormat) {
    case CColumnListCtrl::LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CColumnListCtrl::LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

CColumnListCtrl::CColumnListCtrl(QWidget *pParent) : QTableWidget(pParent)
{
    // Comes first, because the horizontalHeader() calls below configure the header installed here.
    setHorizontalHeader(new CSortHeaderCtrl(this));
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // With Qt's sorting on, writing a cell could move its row and make a caller's row index stale.
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

int CColumnListCtrl::BuildColumns()
{
    DeleteAllColumns();
    // A writable, NUL-terminated copy for the splitter; it has to live until the columns are
    // inserted from the fields.
    std::vector<char> spec(m_strColumnSpec.begin(), m_strColumnSpec.end());
    spec.push_back('\0');
    std::vector<char *> fields(kMaxSpecFields);
    int nFields = SplitByBar(spec.data(), fields.data(), kMaxSpecFields, nullptr);
    // The integer division drops an incomplete group: 7 fields give 7 / 3 = 2 columns.
    InsertColumnsWithFormat(nFields / 3, fields.data());
    return columnCount();
}

void CColumnListCtrl::InsertColumnsWithFormat(int nCount, char *const *ppFields)
{
    for (int i = 0; i < nCount; ++i)
        InsertColumn(i, ppFields[3 * i], std::atoi(ppFields[3 * i + 1]), std::atoi(ppFields[3 * i + 2]));
}

void CColumnListCtrl::InsertColumns(int nCount, char *const *ppFields)
{
    for (int i = 0; i < nCount; ++i)
        InsertColumn(i, ppFields[2 * i], std::atoi(ppFields[2 * i + 1]), LVCFMT_LEFT);
}

void CColumnListCtrl::InsertColumn(int nCol, const char *pszTitle, int nWidth, int nFormat)
{
    nCol = std::clamp(nCol, 0, columnCount());
    insertColumn(nCol);
    auto *pHeader = new QTableWidgetItem(ToQString(pszTitle));
    // The GBK bytes are kept beside the converted text, so GetColumnTitle returns exactly what was
    // passed in.
    pHeader->setData(kTitleRole, QByteArray(pszTitle));
    pHeader->setData(kFormatRole, nFormat);
    pHeader->setTextAlignment(GetAlignment(nFormat));
    setHorizontalHeaderItem(nCol, pHeader);
    setColumnWidth(nCol, std::max(nWidth, 0));
}

// Takes the cells along with the columns, data words included, but leaves the row count as it was.
void CColumnListCtrl::DeleteAllColumns()
{
    for (int n = columnCount(); n > 0; --n)
        removeColumn(0);
}

std::string CColumnListCtrl::GetColumnTitle(int nCol) const
{
    QTableWidgetItem *pHeader = horizontalHeaderItem(nCol);
    return pHeader != nullptr ? pHeader->data(kTitleRole).toByteArray().toStdString() : std::string();
}

int CColumnListCtrl::GetColumnFormat(int nCol) const
{
    QTableWidgetItem *pHeader = horizontalHeaderItem(nCol);
    return pHeader != nullptr ? pHeader->data(kFormatRole).toInt() : LVCFMT_LEFT;
}

int CColumnListCtrl::FindColumn(const std::string &strTitle) const
{
    // Both sides are GBK bytes here; the displayed Unicode text takes no part in the comparison.
    std::string strWanted = LowerAscii(strTitle);
    for (int nCol = 0; nCol < columnCount(); ++nCol) {
        if (LowerAscii(GetColumnTitle(nCol)) == strWanted)
            return nCol;
    }
    return -1;
}

CSortHeaderCtrl *CColumnListCtrl::GetHeaderCtrl() const
{
    return dynamic_cast<CSortHeaderCtrl *>(horizontalHeader());
}

void CColumnListCtrl::AddExtendedStyle(uint32_t dwBits)
{
    // Bits accumulate, so a later call with another style keeps a grid that was switched on
    // before.
    m_dwExtendedStyle |= dwBits;
    setShowGrid((m_dwExtendedStyle & LVS_EX_GRIDLINES) != 0);
}

int CColumnListCtrl::InsertItem(int nItem, const std::string &strText)
{
    if (nItem < 0)
        return -1;
    // An index past the end appends: 9 in a list of 3 rows becomes 3. Without columns the row is
    // still inserted, though its text has no cell to go to.
    nItem = std::min(nItem, rowCount());
    insertRow(nItem);
    SetItemText(nItem, 0, strText);
    return nItem;
}

// Returns the cell, creating it if it was not written before. The caller must have checked the
// range. The table owns the new item, and its alignment is the column's format at this moment.
QTableWidgetItem *CColumnListCtrl::GetOrMakeItem(int nItem, int nSubItem)
{
    QTableWidgetItem *pItem = item(nItem, nSubItem);
    if (pItem == nullptr) {
        pItem = new QTableWidgetItem;
        pItem->setTextAlignment(GetAlignment(GetColumnFormat(nSubItem)));
        setItem(nItem, nSubItem, pItem);
    }
    return pItem;
}

bool CColumnListCtrl::SetItemText(int nItem, int nSubItem, const std::string &strText)
{
    if (nItem < 0 || nItem >= rowCount() || nSubItem < 0 || nSubItem >= columnCount())
        return false;
    GetOrMakeItem(nItem, nSubItem)->setText(ToQString(strText));
    return true;
}

std::string CColumnListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // item() gives null for a cell not yet written as well as for an index out of range; both read
    // as an empty text.
    QTableWidgetItem *pItem = item(nItem, nSubItem);
    return pItem != nullptr ? platform::Utf8ToGbk(pItem->text().toStdString()) : std::string();
}

bool CColumnListCtrl::SetItemData(int nItem, uintptr_t data)
{
    // Needs at least one column, since the word is stored on the first cell.
    if (nItem < 0 || nItem >= rowCount() || columnCount() == 0)
        return false;
    GetOrMakeItem(nItem, 0)->setData(kDataRole, QVariant::fromValue<qulonglong>(data));
    return true;
}

uintptr_t CColumnListCtrl::GetItemData(int nItem) const
{
    // A row without a data word reads as 0, so FindItemByData(0) also matches such a row.
    QTableWidgetItem *pItem = item(nItem, 0);
    return pItem != nullptr ? static_cast<uintptr_t>(pItem->data(kDataRole).toULongLong()) : 0;
}

bool CColumnListCtrl::DeleteItem(int nItem)
{
    if (nItem < 0 || nItem >= rowCount())
        return false;
    // Later rows move up by one, so a loop that deletes several rows should run from the highest
    // index down.
    removeRow(nItem);
    return true;
}

int CColumnListCtrl::ClearSelection()
{
    // Only the selection goes; the current row (the focus) stays where it is.
    selectionModel()->clearSelection();
    return rowCount();
}

int CColumnListCtrl::FindItemByData(uintptr_t data) const
{
    for (int nItem = 0; nItem < rowCount(); ++nItem) {
        if (GetItemData(nItem) == data)
            return nItem;
    }
    return -1;
}
