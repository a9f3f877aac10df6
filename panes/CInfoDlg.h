#pragma once

#include <QDialog>
#include <QString>
#include <QStringView>

class CTextCodeConverter;

// 文字情報: the bytes, characters, full- and half-width characters, tabs and
// line breaks of the editor's selection or whole text.
class CInfoDlg : public QDialog
{
    Q_OBJECT

public:
    struct Counts
    {
        qsizetype bytes = 0;      // in the paper's code
        qsizetype characters = 0; // without line breaks and tabs
        qsizetype fullWidth = 0;
        qsizetype halfWidth = 0;
        qsizetype tabs = 0;
        qsizetype lineBreaks = 0;
        bool operator==(const Counts &) const = default;
    };

    // text: the selection (selection true) or the whole text; charset: the
    // open paper's code.
    CInfoDlg(const QString &text, bool selection, const QString &charset, CTextCodeConverter &converter,
             QWidget *parent = nullptr);

    // Characters are code points; a CR, with the LF after it, is one line
    // break (any other character follows it as it stands). Width: in a
    // CP932 paper a character is full-width
    // when CP932 writes it in two bytes; in any other code when its East
    // Asian Width is wide, full-width or ambiguous.
    static Counts Count(QStringView text, const QString &charset, CTextCodeConverter &converter);
    // The field of control id as it reads.
    QString Field(int id) const;
};
