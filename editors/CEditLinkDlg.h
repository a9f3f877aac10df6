#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

// 簡易リンク作成: the address of a link the HTML editor puts around the
// selection: a file (an absolute path), a web address or a mail address.
// The dialog stays open, with its message, until the entry passes.
class CEditLinkDlg : public QDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 498,
        IDC_FILE_KIND = 1005,
        IDC_URL_KIND = 1006,
        IDC_MAIL_KIND = 1007,
        IDC_FILE = 1374,
        IDC_BOX_BROWSE = 1375,
        IDC_OTHER_BROWSE = 1376,
        IDC_URL = 1315,
        IDC_MAIL = 1379,
    };
    enum Kind { File = 0, Url = 1, Mail = 2 };

    // boxFolder and documentsFolder: where the two browse buttons start.
    CEditLinkDlg(const QString &boxFolder, const QString &documentsFolder, QWidget *parent = nullptr);

    void showEvent(QShowEvent *event) override;
    // 作成: the entry of the chosen kind, checked.
    void accept() override;
    void SetKind(int kind);

    // The entry of a kind made the link (result); 0 when it passes, else
    // the string id of why not.
    static int CheckLink(int kind, const QString &entry, QString &result);

    QString m_strLink;  // the result
    QString m_strGiven; // the link given at opening
    int m_nKind = File;

private:
    void Browse(const QString &folder);

    const QString m_boxFolder;
    const QString m_documentsFolder;
    QRadioButton *m_fileKind;
    QRadioButton *m_urlKind;
    QRadioButton *m_mailKind;
    QLineEdit *m_file;
    QLineEdit *m_url;
    QLineEdit *m_mail;
    QPushButton *m_boxBrowse;
    QPushButton *m_otherBrowse;
};
