#pragma once
// A link's address as a page writes it, kept only where a click could
// fetch it: an http or https address, one relative to the page (which the
// view shows only from an http or https address), or one of the panes' two
// schemes for a web address ("velold:" opens its http form in the pane,
// "velnew:" in the desktop's browser). Any other link (a script, a file,
// mail, a scheme of the desktop) stays as the anchor's plain text.
#include <QString>
#include <QStringView>
#include <optional>

std::optional<QString> ReadPageLink(QStringView value);
