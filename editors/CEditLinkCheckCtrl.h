#pragma once

#include <QListWidget>

// The one-item list of the heading-link bar: "見出しリンク機能を使用する" with
// a check box. The item is never shown selected; a change of its check
// is reported, the initial one excepted.
class CEditLinkCheckCtrl : public QListWidget
{
    Q_OBJECT

public:
    explicit CEditLinkCheckCtrl(QWidget *parent = nullptr);

    // The check as the frame's flag has it, without a report.
    void SetChecked(bool on);
    bool IsChecked() const;

signals:
    void linkSwitched(bool on);
};
