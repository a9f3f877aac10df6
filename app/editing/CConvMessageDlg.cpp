/*
 * Holds one message box that is refilled. SetText puts the text in a wrapping label inside a
 * scroll area and refits the box to the screen. Each showing clears the check box, and OK writes
 * Option/ConvMessage 0 only when it is ticked.
 */
#include "app/editing/CConvMessageDlg.h"

#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The share of the screen the box may take, leaving room for its frame.
constexpr int kScreenShare = 80;

} // namespace

// m_text gets no parent here; setWidget below hands it to the scroll area.
CConvMessageDlg::CConvMessageDlg(QWidget *parent)
    : QDialog(parent)
    , m_text(new QLabel)
    , m_scroll(new QScrollArea(this))
    , m_noMore(new QCheckBox(QStringLiteral("次回から、このメッセージを表示しない"), this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok, this))
{
    m_text->setObjectName(QString::number(IDC_TEXT));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // With no horizontal bar the text wraps at the width FitToScreen picks, and only the vertical
    // bar can appear.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_text);
    m_noMore->setObjectName(QString::number(IDC_NO_MORE));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll);
    layout->addWidget(m_noMore);
    layout->addWidget(m_buttons);
}

void CConvMessageDlg::SetText(const QString &text)
{
    Prompt::SetMessageText(*m_text, text);
    FitToScreen();
}

void CConvMessageDlg::FitToScreen()
{
    // The parent's screen comes first, so the box fits the screen the frame is on.
    const QRect screen = (parentWidget() ? parentWidget()->screen() : this->screen())->availableGeometry();
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    // Room for the vertical bar is always kept, so the text wraps the same whether or not it
    // scrolls.
    const int otherWidth = margins.left() + margins.right() + scrollBar;
    // Two spacings lie between the three widgets of the layout.
    const int otherHeight = margins.top() + margins.bottom() + 2 * spacing + m_noMore->sizeHint().height()
        + m_buttons->sizeHint().height();
    // Example: an available width of 1920, margins of 11 and a bar of 17 give widest = 1536 - 39 =
    // 1497.
    const int widest = screen.width() * kScreenShare / 100 - otherWidth;
    const int tallest = screen.height() * kScreenShare / 100 - otherHeight;
    // A label that wraps asks for the width of a line of some 80 characters.
    int width = std::min(m_text->sizeHint().width(), widest);
    // The width grows by half each pass, 600 to 900 to 1350 and then capped at widest, until the
    // text fits tallest or no more width is allowed. The height is then capped at tallest and the
    // rest scrolls.
    while (m_text->heightForWidth(width) > tallest && width < widest)
        width = std::min(widest, width + width / 2);
    m_scroll->setMinimumSize(width + scrollBar, std::min(m_text->heightForWidth(width), tallest));
    // Exactly that: the scroll area's own wish keeps the size of an
    // earlier text.
    layout()->activate();
    // Resizing to the minimum hint also shrinks the box after a longer earlier text.
    resize(minimumSizeHint());
}

void CConvMessageDlg::showEvent(QShowEvent *event)
{
    // A tick left from a showing closed without OK does not carry over.
    m_noMore->setChecked(false);
    QDialog::showEvent(event);
}

void CConvMessageDlg::accept()
{
    if (m_noMore->isChecked())
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("ConvMessage"), 0);
    QDialog::accept();
}
