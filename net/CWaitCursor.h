#pragma once
// The wait cursor for as long as the object lives (the application's
// override cursor, nested calls stack). Nothing without a GUI application.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;

private:
    bool m_bShown = false;
};
