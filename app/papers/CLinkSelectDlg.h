#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// 見出しリンクの選択: a heading link of the text matches several papers; the
// user picks one. The list shows each candidate's file name.
class CLinkSelectDlg : public QDialog
{
    Q_OBJECT

public:
    // matched: the text of the link; targets: the candidates' full paths.
    CLinkSelectDlg(const QString &matched, const QStringList &targets, QWidget *parent = nullptr);

    void accept() override;
    // The candidate chosen on OK, -1 when none was selected; 0 before.
    int ChosenIndex() const { return m_nChosen; }

private:
    QListWidget *m_list;
    int m_nChosen = 0;
};
