/*
 * Writes the texts of the program's tables, text pages and open menus to a file each time the
 * process receives SIGUSR1. The signal handler only puts a byte into a pipe; a notifier on the
 * other end wakes the event loop, which empties the pipe and calls WriteFile. The widgets are
 * therefore read in normal program flow and never inside the handler, where Qt calls and memory
 * allocation are not allowed. The output has one record per line with tab-separated fields, the
 * first naming the kind of record. The pipe and the signal handler belong to the whole process, so
 * only one probe can listen at a time.
 */
#include "shell/CTextProbe.h"

#include "controls/CColumnListCtrl.h"
#include "controls/CSortHeaderCtrl.h"
#include "controls/ColumnFit.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTextBrowser>

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <typeinfo>

namespace {

// The signal handler's end of a pipe whose other end the UI thread watches.
int g_signalPipe[2] = {-1, -1};

void OnProbeSignal(int)
{
    // The signal lands between any two instructions of the interrupted code,
    // which may be about to read errno from a call of its own; a full pipe
    // would leave EAGAIN there.
    const int nSavedErrno = errno;
    const char byte = 1;
    // write() may be called from a signal handler. A byte lost to a full pipe does no harm, as the
    // bytes already waiting will wake the reader.
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
    errno = nSavedErrno;
}

std::string ClassName(const QObject &object)
{
    // typeid on the reference gives the object's real class, even one that lacks Q_OBJECT. The
    // demangled name is allocated with malloc, hence free(); if demangling fails, the mangled name
    // is used.
    const char *pszMangled = typeid(object).name();
    int nStatus = 0;
    char *pszName = abi::__cxa_demangle(pszMangled, nullptr, nullptr, &nStatus);
    std::string strName = nStatus == 0 && pszName != nullptr ? pszName : pszMangled;
    std::free(pszName);
    return strName;
}

std::string OwnerOf(const QWidget &widget)
{
    // A widget without a parent gives "/name", one without an object name "Class/".
    const QWidget *pParent = widget.parentWidget();
    return (pParent != nullptr ? ClassName(*pParent) : std::string()) + "/" + widget.objectName().toStdString();
}

// A text shows whole when the column is as wide as the list's own sizing
// makes it for the cell (a grid line takes a pixel more) and ends within
// the list's inside.
bool ShowsWhole(const QTableWidget &list, int nRow, int nCol)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.decorationSize = list.iconSize();
    option.widget = &list;
    // A cell that needs 80 pixels in a list with a grid needs a column of 81. If that column
    // starts at 150 it ends at 231, so in a viewport 230 wide the text does not count as whole.
    // Rows are not tested: a cell scrolled out of view vertically can still pass.
    const int nNeed = list.itemDelegate()->sizeHint(option, list.model()->index(nRow, nCol)).width() +
                      (list.showGrid() ? 1 : 0);
    return nNeed <= list.columnWidth(nCol) &&
           list.columnViewportPosition(nCol) + list.columnWidth(nCol) <= list.viewport()->width();
}

std::string OneLine(QString text)
{
    // A tab or line break inside a text would split its record, so each becomes one space.
    text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return text.toStdString();
}

void DescribeList(const QTableWidget &list, std::string &strOut)
{
    const std::string strOwner = OwnerOf(list);
    int nColumns = 0;
    for (int nCol = 0; nCol < list.columnCount(); ++nCol)
        nColumns += list.columnWidth(nCol);
    // The sum of the column widths stands beside the viewport's width, so a reader can see whether
    // the columns overrun the list or leave a gap.
    strOut += "list\t" + strOwner + "\t" + (list.isVisible() ? "1" : "0") + "\t" + std::to_string(nColumns) + "\t" +
              std::to_string(list.viewport()->width()) + "\n";
    // A plain QTableWidget has no header that reports a shown title, so its full title is written
    // in both fields.
    const auto *pColumnList = dynamic_cast<const CColumnListCtrl *>(&list);
    const CSortHeaderCtrl *pHeader = pColumnList != nullptr ? pColumnList->GetHeaderCtrl() : nullptr;
    for (int nCol = 0; nCol < list.columnCount(); ++nCol) {
        const QTableWidgetItem *pTitle = list.horizontalHeaderItem(nCol);
        if (pTitle == nullptr)
            continue;
        const QString shown = pHeader != nullptr ? pHeader->GetShownTitle(nCol) : pTitle->text();
        strOut += "title\t" + strOwner + "\t" + std::to_string(nCol) + "\t" + OneLine(pTitle->text()) + "\t" +
                  OneLine(shown) + "\n";
    }
    for (int nRow = 0; nRow < list.rowCount(); ++nRow)
        for (int nCol = 0; nCol < list.columnCount(); ++nCol) {
            const QTableWidgetItem *pItem = list.item(nRow, nCol);
            // Empty cells are left out, which is why each cell record carries its own row and
            // column.
            if (pItem == nullptr || pItem->text().isEmpty())
                continue;
            strOut += "cell\t" + strOwner + "\t" + std::to_string(nRow) + "\t" + std::to_string(nCol) + "\t" +
                      (ShowsWhole(list, nRow, nCol) ? "1" : "0") + "\t" + OneLine(pItem->text()) + "\t" +
                      OneLine(GetShownCellText(list, nRow, nCol)) + "\n";
        }
}

// A page's text as its document holds it, a line for each block, table cell
// and line break (what a reader sees scrolling down the whole page).
void DescribePage(const QTextBrowser &page, std::string &strOut)
{
    const std::string strOwner = OwnerOf(page);
    // An empty page still yields one empty line, so its count is 1.
    const QStringList lines = page.document()->toPlainText().split(u'\n');
    const QScrollBar *pSideways = page.horizontalScrollBar();
    strOut += "page\t" + strOwner + "\t" + (page.isVisible() ? "1" : "0") + "\t" +
              (pSideways->isVisible() ? "1" : "0") + "\t" + std::to_string(pSideways->maximum()) + "\t" +
              std::to_string(lines.size()) + "\n";
    for (qsizetype nLine = 0; nLine < lines.size(); ++nLine)
        strOut += "line\t" + strOwner + "\t" + std::to_string(nLine) + "\t" + OneLine(lines[nLine]) + "\n";
}

}  // namespace

std::unique_ptr<CTextProbe> CTextProbe::StartFromEnvironment()
{
    const char *pszPath = std::getenv(kPathVariable);
    // An unset or empty variable means no probe. Null is also returned when Listen fails, so the
    // caller must expect it.
    if (pszPath == nullptr || *pszPath == '\0')
        return nullptr;
    std::unique_ptr<CTextProbe> pProbe(new CTextProbe(pszPath));
    return pProbe->Listen() ? std::move(pProbe) : nullptr;
}

CTextProbe::CTextProbe(std::string strPath) : m_strPath(std::move(strPath)) {}

CTextProbe::~CTextProbe()
{
    // Without a notifier this probe never listened, and the pipe may belong to another probe, so
    // it is left alone.
    if (m_pNotifier == nullptr)
        return;
    // A late request finds nobody to answer it; it must not end the program.
    signal(SIGUSR1, SIG_IGN);
    // The notifier goes before its descriptor is closed, or it would watch a number the system may
    // give to another file. Setting both ends to -1 lets a later probe listen.
    delete m_pNotifier;
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

bool CTextProbe::Listen()
{
    // An open pipe means that another probe is listening; the test comes first because pipe2 would
    // overwrite its descriptors. Both ends must not block: the handler's write could otherwise
    // hang the program, and the draining read would never return once the pipe is empty.
    if (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnProbeSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // Installed after the pipe exists, so the handler has a valid end to write to. A byte that
    // arrives before the notifier is created waits in the pipe.
    if (sigaction(SIGUSR1, &action, nullptr) != 0)
        return false;
    m_pNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        // Emptied before writing, so three signals in quick succession give one file, while a
        // signal that arrives during WriteFile leaves a byte that causes another.
        while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        WriteFile();
    });
    return true;
}

std::string CTextProbe::DescribeWidgets()
{
    std::string strOut;
    for (QWidget *pTop : QApplication::topLevelWidgets()) {
        // Only open menus are recorded, whereas hidden lists and pages are written too, with a 0
        // in their visibility field.
        if (auto *pMenu = qobject_cast<QMenu *>(pTop); pMenu != nullptr && pMenu->isVisible())
            for (const QAction *pAction : pMenu->actions())
                if (!pAction->isSeparator())
                    strOut += "menu\t" + OneLine(pAction->text()) + "\n";
        for (const QTableWidget *pList : pTop->findChildren<QTableWidget *>())
            DescribeList(*pList, strOut);
        for (const QTextBrowser *pPage : pTop->findChildren<QTextBrowser *>())
            DescribePage(*pPage, strOut);
        // findChildren does not return the widget it is called on, so a table that is itself a
        // top-level window is handled here.
        if (const auto *pList = qobject_cast<QTableWidget *>(pTop))
            DescribeList(*pList, strOut);
    }
    return strOut;
}

void CTextProbe::WriteFile()
{
    const std::string strPart = m_strPath + ".part";
    {
        std::ofstream out(strPart, std::ios::binary | std::ios::trunc);
        // The count starts at 1 and rises with each attempt, so a reader can tell a new answer
        // from the previous one.
        out << "probe\t" << ++m_nWrites << "\n" << DescribeWidgets();
        if (!out)
            return;
    }
    // The inner block has closed the stream by now, so the buffered text is out. The rename
    // replaces the old file in one step: a reader finds either the previous file or the new one,
    // not a half-written one.
    std::rename(strPart.c_str(), m_strPath.c_str());
}
