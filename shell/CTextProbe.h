#pragma once
// A window onto what the program shows, for the acceptance scenarios: with
// MJ_TEXT_PROBE naming a file, each SIGUSR1 writes there (whole, by
// renaming) every report list's cells and every open menu's items as the
// widgets hold them, and whether each cell shows its text whole, and every
// page view's text line by line. Lines, in UTF-8, fields split by tabs:
//   probe <n>                                  (n counts the writes)
//   list <owner> <visible> <columns' width> <inside width>
//   title <owner> <column> <title> <title as drawn, elided to its column>
//   cell <owner> <row> <column> <whole> <text> <text as drawn, elided>
//   menu <item text>
//   page <owner> <visible> <sideways bar shown> <its range> <lines>
//   line <owner> <n> <text>                    (the page's lines, from 0)
// <owner> is the widget's parent's class and the widget's object name. Nothing
// is started without the variable. UI thread only.
#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class QSocketNotifier;

class CTextProbe : public QObject {
public:
    static constexpr const char *kPathVariable = "MJ_TEXT_PROBE";

    // A probe on the file the variable names; null without it or when the
    // signal cannot be caught.
    static std::unique_ptr<CTextProbe> StartFromEnvironment();
    ~CTextProbe() override;

    // The lines above for the widgets now on screen, without the first.
    static std::string DescribeWidgets();

private:
    explicit CTextProbe(std::string strPath);
    bool Listen();
    void WriteFile();

    std::string m_strPath;
    QSocketNotifier *m_pNotifier = nullptr;
    uint64_t m_nWrites = 0;
};
