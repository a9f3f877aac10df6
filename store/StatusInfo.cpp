/*
 * Static helpers that turn the caret's place, a local file time and a character-code name into the
 * status bar's texts; none of them keeps state.
 */
#include "store/StatusInfo.h"

#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/codec/Cp932.h"

int StatusInfo::CaretColumn(QStringView beforeCaret, bool wideTab)
{
    // Only the first kLineLimit characters before the caret are counted, so the column stops
    // growing past that point.
    const QStringView text = beforeCaret.left(kLineLimit);
    const int tabWidth = wideTab ? 8 : 4;
    // The count starts as the bytes the text takes in CP932, so each tab is already counted once
    // here.
    int column = int(Cp932::byteLength(text));
    // Each tab reaches the next stop, counted from after the previous tab.
    qsizetype from = 0;
    for (qsizetype tab = text.indexOf(u'\t'); tab >= 0; tab = text.indexOf(u'\t', from)) {
        // The minus one is for the byte the tab already added. With width 4 and "ab\tc", there are
        // 4 bytes plus 4-2-1 = 1, giving 5. The distance is measured in characters from just after
        // the previous tab.
        column += tabWidth - int((tab - from) % tabWidth) - 1;
        from = tab + 1;
    }
    return column;
}

QString StatusInfo::LineColText(int line, int column)
{
    // The format comes from the string table and must hold two %d, the line first and then the
    // column.
    return QString::asprintf(qUtf8Printable(LoadString(IDS_LINE_COLUMN)), line, column);
}

QString StatusInfo::FormatTime(const FILETIME &local)
{
    return FileTime::localToDateTime(local).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString StatusInfo::CharsetDisplayName(const QString &charset)
{
    // Only these three exact lowercase names are renamed. Any other name, in any case, is returned
    // unchanged.
    if (charset == QLatin1String("shift-jis"))
        return QStringLiteral("Shift-JIS");
    if (charset == QLatin1String("euc-jp"))
        return QStringLiteral("EUC-JP");
    if (charset == QLatin1String("utf-8"))
        return QStringLiteral("UTF-8");
    return charset;
}
