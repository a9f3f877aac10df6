#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class CTextCodeConverter;

// The fixed-phrase file "定型文.txt" as the phrase menu reads it: its lines
// (split at CR LF only; a first line "定型文" is a header; at most 299),
// empty lines as separators, "//" lines as comments, "TimeFormat::" lines
// as today's date, a TAB starting a note, and "\n" and "\t" standing for a
// line break and a TAB in what is pasted.
namespace PhraseFile {

constexpr int kMaxLines = 299;
constexpr int kColumnLines = 30;
constexpr int kFirstId = 100;
constexpr int kEditId = 1100;
constexpr int kCancelId = 1;

// Reads a text file in its declared, else detected, else default code;
// empty when it cannot be read.
QString ReadText(const QString &path, CTextCodeConverter &converter);

// The lines of the menu.
QStringList SplitLines(QString text);

// A date line's text ("TimeFormat::" and its format), formatted for now.
QString FormatDateLine(const QString &line, const QDateTime &now);
bool IsDateLine(const QString &line);

struct MenuItem
{
    enum Kind { Separator, Phrase, Command };
    Kind kind = Separator;
    int id = 0;
    QString label; // a note follows a TAB
};

// The menu of the lines: phrases with ids 100 + line, their labels and
// notes, separators; then "定型文の編集(&E)" (1100) and "キャンセル" (1).
QList<MenuItem> MenuItems(const QStringList &lines, const QDateTime &now);

// What a chosen line pastes: the part before its note, "\n" as CR LF and
// "\t" as a TAB.
QString PasteText(const QString &line, const QDateTime &now);

} // namespace PhraseFile
