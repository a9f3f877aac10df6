/*
 * Edits the wrapping length and its two rules. The caller sets m_nLength, m_bInsSpace and
 * m_bKinsoku, showEvent copies them into the controls, and accept parses the length back into
 * m_nLength. Each check box writes its member and its profile setting on every click, so Cancel
 * undoes neither.
 */
#include "editors/CEditLineDlg.h"

#include "platform/VopaSet.h"
#include "platform/gui/MessageBeep.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CEditLineDlg::CEditLineDlg(QWidget *parent)
    : QDialog(parent)
    , m_length(new QLineEdit(this))
    , m_insSpace(new QCheckBox(QStringLiteral("欧文単語のワードラップ"), this))
    , m_kinsoku(new QCheckBox(QStringLiteral("日本語行頭行末禁則"), this))
{
    setWindowTitle(QStringLiteral("改行"));
    m_length->setObjectName(QString::number(IDC_LENGTH));
    m_length->setValidator(new QIntValidator(m_length));
    m_insSpace->setObjectName(QString::number(IDC_INSSPACE));
    m_kinsoku->setObjectName(QString::number(IDC_KINSOKU));
    // clicked is emitted only for user clicks, not by setChecked, so filling the boxes in
    // showEvent writes nothing to the profile.
    connect(m_insSpace, &QCheckBox::clicked, this, [this](bool on) {
        m_bInsSpace = on;
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("InsSpace"), on);
    });
    connect(m_kinsoku, &QCheckBox::clicked, this, [this](bool on) {
        m_bKinsoku = on;
        __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("SelectKinsoku"), on);
    });
    auto *rules = new QGroupBox(QStringLiteral("禁則処理"), this);
    auto *rulesLayout = new QVBoxLayout(rules);
    rulesLayout->addWidget(m_insSpace);
    rulesLayout->addWidget(m_kinsoku);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("改行する"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("一行字数:"), m_length);
    layout->addRow(rules);
    layout->addRow(buttons);
}

void CEditLineDlg::showEvent(QShowEvent *event)
{
    // The controls are reloaded on every show, so a dialog that is shown again reflects members
    // changed since the last time.
    m_length->setText(QString::number(m_nLength));
    m_insSpace->setChecked(m_bInsSpace);
    m_kinsoku->setChecked(m_bKinsoku);
    QDialog::showEvent(event);
}

void CEditLineDlg::accept()
{
    bool ok = false;
    // An empty or non-numeric entry beeps and keeps the dialog open; there is no range check, so 0
    // or a negative length is accepted.
    const int length = m_length->text().trimmed().toInt(&ok);
    if (!ok) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    m_nLength = length;
    QDialog::accept();
}
