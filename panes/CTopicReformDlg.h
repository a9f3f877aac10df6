#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class CFolderSet;
class QLabel;

// "箱の修復": the current box's folder has gone (or its drive no longer
// answers). The user either points the box at another folder or has the
// folder made again.
class CTopicReformDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 387, IDC_PATH = 1142, IDC_CHOOSE = 1292, IDC_RECREATE = 1291 };

    // reselectBox opens the current box again once it has a folder.
    CTopicReformDlg(CFolderSet &boxes, std::function<void()> reselectBox, QWidget *parent = nullptr);

    QString m_strPath;

    // The folder chooser; tests replace it.
    std::function<QString(QWidget *parent, const QString &title, const QString &start)> chooseFolder;

    void OnChooseFolder();
    void OnRecreateFolder();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CFolderSet &m_boxes;
    std::function<void()> m_reselectBox;
    QLabel *m_pathLabel = nullptr;
    QLabel *m_lostLabel = nullptr; // what became of the folder
};
