#pragma once
// The report list of the panes and dialogs. Its columns come from one text,
// the column spec: fields separated by '|' in groups of title, width in
// pixels and format (0 left, 1 right, 2 centre), e.g. "用户名|140|0|银子|80|0|".
// A trailing '|' is allowed; an incomplete last group is ignored. Texts are
// GBK. Rows carry one data word each (a user id in the player list). The
// header does not sort; it elides its titles as the cells elide their
// texts. UI thread only.
#include <QTableWidget>
#include <cstdint>
#include <string>

class CSortHeaderCtrl;

class CColumnListCtrl : public QTableWidget {
public:
    // Extended styles the panes add.
    static constexpr uint32_t LVS_EX_GRIDLINES = 0x1;
    static constexpr uint32_t LVS_EX_FULLROWSELECT = 0x20;
    // Column formats.
    static constexpr int LVCFMT_LEFT = 0;
    static constexpr int LVCFMT_RIGHT = 1;
    static constexpr int LVCFMT_CENTER = 2;
    // The most fields a spec is read for.
    static constexpr int kMaxSpecFields = 1024;

    explicit CColumnListCtrl(QWidget *pParent = nullptr);

    void SetColumnSpec(const std::string &strSpec) { m_strColumnSpec = strSpec; }
    const std::string &GetColumnSpec() const { return m_strColumnSpec; }
    // Replaces every column with those of the column spec; returns their count.
    int BuildColumns();
    // Columns from fields 3i (title), 3i+1 (width), 3i+2 (format).
    void InsertColumnsWithFormat(int nCount, char *const *ppFields);
    // Left-aligned columns from pairs: fields 2i (title), 2i+1 (width).
    void InsertColumns(int nCount, char *const *ppFields);
    void DeleteAllColumns();
    // The first column whose title equals the text, ASCII letters compared
    // without case; -1 when none.
    int FindColumn(const std::string &strTitle) const;
    std::string GetColumnTitle(int nCol) const;
    int GetColumnFormat(int nCol) const;

    // The header, which elides titles wider than their columns; null once
    // another header replaced it.
    CSortHeaderCtrl *GetHeaderCtrl() const;

    void AddExtendedStyle(uint32_t dwBits);
    uint32_t GetExtendedStyle() const { return m_dwExtendedStyle; }

    // Rows. nItem past the end appends; returns the row's index, -1 when out
    // of range below.
    int InsertItem(int nItem, const std::string &strText);
    bool SetItemText(int nItem, int nSubItem, const std::string &strText);
    std::string GetItemText(int nItem, int nSubItem) const;
    bool SetItemData(int nItem, uintptr_t data);
    uintptr_t GetItemData(int nItem) const;
    int GetItemCount() const { return rowCount(); }
    bool DeleteItem(int nItem);
    void DeleteAllItems() { setRowCount(0); }

    // Unselects every row, keeping the current row; returns the row count.
    int ClearSelection();
    // The first row whose data word equals data; -1 when none.
    int FindItemByData(uintptr_t data) const;

    // One column at nCol (clamped to the columns there are).
    void InsertColumn(int nCol, const char *pszTitle, int nWidth, int nFormat);

private:
    QTableWidgetItem *GetOrMakeItem(int nItem, int nSubItem);

    std::string m_strColumnSpec;
    uint32_t m_dwExtendedStyle = 0;
};
