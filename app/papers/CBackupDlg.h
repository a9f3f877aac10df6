#pragma once

#include "store/PaperBackups.h"

#include <QDialog>
#include <QString>

class CTextCodeConverter;
class QComboBox;
class QListWidget;
class QPlainTextEdit;

// "予備保存を閲覧": the backups of papers, each shown in a chosen code, its
// text put on the clipboard, or all of them deleted.
class CBackupDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 247, IDC_LIST = 1038, IDC_TEXT = 1134, IDC_COPY = 1135, IDC_DELETE_ALL = 1233,
           IDC_FOLDER = 1458, IDC_CHARSET = 1459 };

    CBackupDlg(PaperBackups backups, CTextCodeConverter &converter, const QString &defaultCharset,
               QWidget *parent = nullptr);

    QString m_strFolder;
    QString m_strCharset;

    void OnSelectBackup();
    void OnChangeCharset();
    void OnCopy();
    void OnDeleteAll();

private:
    // Reads the selected backup in charset (detected when empty) and shows it.
    void ShowBackup(const QString &charset);

    PaperBackups m_backups;
    CTextCodeConverter &m_converter;
    QString m_strDefaultCharset;
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_charset = nullptr;
};
