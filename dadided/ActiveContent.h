#pragma once

#include <QString>

// What of a captured page could run when it is shown: the last step of the
// clean-up takes it out. Papers are shown with script off anyway; this keeps
// a saved page harmless in any other viewer too.
//
// Removed: event-handler attributes (on...), attributes whose address runs
// script ("javascript:", "vbscript:"), script tags left without their end,
// object, embed, applet and param tags (their fallback content stays), and
// meta refreshes. Comments, the text and every other tag stay byte for byte.
namespace ActiveContent {

QString Strip(const QString &html);

} // namespace ActiveContent
