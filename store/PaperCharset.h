#pragma once

#include <QString>

// The rules of the charset commands on the open paper: the names they
// show, which convert item is marked, and the rewriting of a paper's
// charset declarations.
class PaperCharset
{
public:
    // "shift-jis" → "Shift-JIS", "euc-jp" → "EUC-JP", "utf-8" → "UTF-8";
    // other names as they are.
    static QString DisplayName(const QString &code);
    // Whether the convert item of itemCode shows its mark for a paper
    // remembered in remembered; "_autodetect_all" is marked when no other
    // item is.
    static bool IsItemMarked(const QString &itemCode, const QString &remembered);
    // Every "charset=" value (any case) from the first on replaced by
    // target, until the head ends (the first "</head>", or a "<body" after
    // the last rewrite).
    static QString RewriteDeclarations(QString text, const QString &target);
};
