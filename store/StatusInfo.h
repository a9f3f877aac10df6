#pragma once

#include "common/WinTypes.h"

#include <QString>
#include <QStringView>

// The texts of the status bar's paper information: the caret's line and
// column, the paper's times and the display name of its character code.
class StatusInfo
{
public:
    // The longest part of a line the column is counted in.
    static constexpr int kLineLimit = 500;

    // The caret's column: the bytes the text before it takes in the ANSI
    // code page, widened by the tabs in it (tab width 8 with wideTab, else 4).
    static int CaretColumn(QStringView beforeCaret, bool wideTab);
    // "%d行  %d桁".
    static QString LineColText(int line, int column);
    // A local time as "yyyy/MM/dd hh:mm:ss".
    static QString FormatTime(const FILETIME &local);
    // "Shift-JIS", "EUC-JP" and "UTF-8" for their code names; any other
    // name as it is.
    static QString CharsetDisplayName(const QString &charset);
};
