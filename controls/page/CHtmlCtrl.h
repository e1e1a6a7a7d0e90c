#pragma once
// The HTML view as a child control of a dialog or pane, put in the place of
// a placeholder widget of the layout. It is a member of its owner, which
// destroys it; it never takes part in a frame's view activation.
#include "controls/page/CFixHtmlView.h"

class CHtmlCtrl : public CFixHtmlView {
public:
    explicit CHtmlCtrl(QWidget *pParent = nullptr, std::unique_ptr<IHtmlLoader> pLoader = nullptr);

    // Takes the placeholder's parent, geometry and object name (its control
    // id), destroys the placeholder and shows the control there. False, with
    // nothing changed, when there is no placeholder or it has no parent.
    bool CreateFromStatic(QWidget *pPlaceholder);
};
