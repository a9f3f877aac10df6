#include "editors/CBrowserToolBox.h"

#include "editors/IBrowserFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolBar>

namespace {

struct Tool
{
    unsigned command; // 0: separator
    const char16_t *glyph;
    const char16_t *tip;
};

const Tool kTools[] = {
    {33340, u"名", u"名前を変更 (Ctrl+Shift+S)"},
    {0, nullptr, nullptr},
    {57643, u"↶", u"元に戻す (Ctrl+Z)"},
    {57644, u"↷", u"やり直す (Ctrl+Y)"},
    {0, nullptr, nullptr},
    {33352, u"A+", u"字を大きくする"},
    {33353, u"A-", u"字を小さくする"},
    {33354, u"色", u"字に色をつける"},
    {33381, u"背", u"文書の背景を変える"},
    {33355, u"B", u"字を太字にする/戻す"},
    {0, nullptr, nullptr},
    {33263, u"黄", u"黄色マーカで塗る (Ctrl+B)"},
    {33399, u"桃", u"ピンクマーカで塗る"},
    {33400, u"水", u"水色マーカで塗る"},
    {33373, u"消", u"マーカを消す"},
    {0, nullptr, nullptr},
    {33358, u"⇤", u"段落を左に寄せる"},
    {33356, u"≡", u"段落を中央に配置"},
    {33357, u"⇥", u"段落を右に寄せる"},
    {0, nullptr, nullptr},
    {33376, u"絵", u"写真や絵を貼る"},
    {33460, u"表", nullptr},
    {33461, u"リ", nullptr},
};

} // namespace

CBrowserToolBox::CBrowserToolBox(IBrowserFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_toolBar(new QToolBar(this))
{
    setObjectName(QStringLiteral("8019"));
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(m_toolBar);
    m_toolBar->setIconSize(QSize(24, 15));
    for (const Tool &tool : kTools) {
        if (!tool.command) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction *action = m_toolBar->addAction(QString::fromUtf16(tool.glyph));
        action->setData(tool.command);
        if (tool.tip)
            action->setToolTip(QString::fromUtf16(tool.tip));
        connect(action, &QAction::triggered, this, [this, command = tool.command] {
            window()->setFocus();
            m_frame->RouteCommand(command);
            updateButtons();
        });
    }
}

void CBrowserToolBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateButtons();
}

void CBrowserToolBox::updateButtons()
{
    for (QAction *action : m_toolBar->actions()) {
        if (!action->isSeparator())
            action->setEnabled(m_frame->IsCommandEnabled(action->data().toUInt()));
    }
}
