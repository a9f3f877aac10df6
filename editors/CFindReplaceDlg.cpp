/*
 * Builds the question asked for each hit of a hit-by-hit replace: an icon, the question, and three
 * buttons that end the modal run with Accepted, kSkip or Rejected. Every button, and Escape
 * through reject, stores the window's place first. The place is read from the RepDlgX and RepDlgY
 * settings when both are set. When ScreenFit has to move it to fit the screens, the fitted point
 * is remembered, so answering without moving the window keeps the stored place.
 */
#include "editors/CFindReplaceDlg.h"

#include "platform/VopaSet.h"
#include "platform/gui/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Window\\Find");

} // namespace

CFindReplaceDlg::CFindReplaceDlg(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("置き換え"));
    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto *question = new QLabel(QStringLiteral("この文字を置き換えますか？"));
    auto *yes = new QPushButton(QStringLiteral("はい(&Y)"));
    auto *skip = new QPushButton(QStringLiteral("無視して次へ(&N)"));
    auto *close = new QPushButton(QStringLiteral("閉じる(&X)"));
    yes->setObjectName(QStringLiteral("1"));
    skip->setObjectName(QStringLiteral("1222"));
    close->setObjectName(QStringLiteral("2"));
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &CFindReplaceDlg::OnOK);
    connect(skip, &QPushButton::clicked, this, &CFindReplaceDlg::OnSkip);
    connect(close, &QPushButton::clicked, this, &CFindReplaceDlg::OnCancel);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(question, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(yes);
    buttons->addWidget(skip);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // -1 marks no stored place; then the window goes over the owner's top-left corner, or is left
    // unplaced when there is no owner.
    const int x = __GetProfileInt(kSection, QStringLiteral("RepDlgX"), -1);
    const int y = __GetProfileInt(kSection, QStringLiteral("RepDlgY"), -1);
    // Where it last stood, or over the owner's corner, whole on a screen.
    if (x >= 0 && y >= 0) {
        ScreenFit::Place(this, QPoint(x, y), sizeHint());
        if (pos() != QPoint(x, y))
            m_fittedAt = pos();
    } else if (owner)
        ScreenFit::Place(this, owner->mapToGlobal(QPoint(0, 0)), sizeHint());
    yes->setFocus();
}

void CFindReplaceDlg::SavePosition()
{
    if (m_fittedAt && pos() == *m_fittedAt)
        return;
    VopaSet::Batch batch;
    // The frame's corner is stored, so the title bar is included in the saved place.
    __WriteProfileInt(kSection, QStringLiteral("RepDlgX"), frameGeometry().left());
    __WriteProfileInt(kSection, QStringLiteral("RepDlgY"), frameGeometry().top());
}

void CFindReplaceDlg::OnOK()
{
    SavePosition();
    done(Accepted);
}

void CFindReplaceDlg::OnSkip()
{
    SavePosition();
    done(kSkip);
}

void CFindReplaceDlg::OnCancel()
{
    SavePosition();
    done(Rejected);
}
