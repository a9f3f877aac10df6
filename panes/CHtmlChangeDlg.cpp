#include "panes/CHtmlChangeDlg.h"

#include "platform/VopaSet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kLineKey = QStringLiteral("HtmlLine");
const QString kCopyKey = QStringLiteral("HtmlCopy");
const QString kLinkKey = QStringLiteral("HtmlLink");

template <typename Control>
Control *control(QWidget *parent, int id, const QString &text)
{
    auto *made = new Control(text, parent);
    made->setObjectName(QString::number(id));
    return made;
}

} // namespace

CHtmlChangeDlg::CHtmlChangeDlg(QWidget *parent)
    : QDialog(parent)
    , m_spaced(control<QRadioButton>(this, IDC_SPACED, QStringLiteral("行間を適度に空ける(&S)")))
    , m_tight(control<QRadioButton>(this, IDC_TIGHT, QStringLiteral("行間は詰める(&N)")))
    , m_keepText(control<QCheckBox>(this, IDC_KEEPTEXT, QStringLiteral("元のテキストファイルを残す(&L)")))
    , m_headLink(control<QCheckBox>(this, IDC_HEADLINK, QStringLiteral("見出しリンクを保存する")))
{
    setWindowTitle(QStringLiteral("加工する"));

    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(QStringLiteral("テキストファイルをHTMLファイルに\n変換します。"), this);
    top->addWidget(text, 1);

    auto *group = new QGroupBox(this);
    auto *lines = new QVBoxLayout(group);
    lines->addWidget(m_spaced);
    lines->addWidget(m_tight);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("変換！"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addWidget(m_keepText);
    layout->addWidget(m_headLink);
    layout->addWidget(buttons);
    OnInitDialog();
}

void CHtmlChangeDlg::OnInitDialog()
{
    // A value other than 0 or 1 selects neither spacing.
    const int spacing = __GetProfileInt(kSetting, kLineKey, 0);
    m_spaced->setChecked(spacing == 0);
    m_tight->setChecked(spacing == 1);
    m_bKeepText = __GetProfileInt(kSetting, kCopyKey, 0);
    m_bHeadLink = __GetProfileInt(kSetting, kLinkKey, 0);
    m_keepText->setChecked(m_bKeepText != 0);
    m_headLink->setChecked(m_bHeadLink != 0);
}

void CHtmlChangeDlg::accept()
{
    if (m_spaced->isChecked())
        m_nLineSpacing = 0;
    else if (m_tight->isChecked())
        m_nLineSpacing = 1;
    m_bKeepText = m_keepText->isChecked() ? 1 : 0;
    m_bHeadLink = m_headLink->isChecked() ? 1 : 0;
    {
        VopaSet::Batch batch;
        __WriteProfileInt(kSetting, kLineKey, m_nLineSpacing);
        __WriteProfileInt(kSetting, kCopyKey, m_bKeepText);
        __WriteProfileInt(kSetting, kLinkKey, m_bHeadLink);
    }
    QDialog::accept();
}

HTMLCONVERTOPTIONS CHtmlChangeDlg::Options() const
{
    return {m_nLineSpacing == 1 ? 1 : 0, m_bKeepText, m_bHeadLink};
}
