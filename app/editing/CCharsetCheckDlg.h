#pragma once

#include <QDialog>
#include <QString>

class QComboBox;

// "文字コード判定": the code question asked when a paper's detected code
// differs from the default code. The user picks the code to read it in.
class CCharsetCheckDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 550, kComboId = 1460, kTextId = 1461 };

    // The question names neither code: defaultCharset is passed as the
    // callers pass it; detected selects the item shown first.
    CCharsetCheckDlg(const QString &defaultCharset, const QString &detected, QWidget *parent = nullptr);

    // The chosen code after "開く"; empty after "キャンセル".
    QString Result() const { return m_strResult; }
    // The code of a combo item's text: items 0-7 their fixed names, an added
    // item the text between its parentheses (or all of it).
    static QString CodeOfItem(int index, const QString &text);

    void accept() override;

private:
    QComboBox *m_combo;
    QString m_strResult;
};
