#include "editors/CBrowserToolBox.h"

#include "common/CommandIds.h"
#include "platform/gui/CommandTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolBar>

namespace {

// How often the buttons ask their rules while the tool box shows: quicker
// than the page's states are read, so a state shows as soon as it is known.
constexpr int kRulesMs = 200;

struct Tool
{
    UINT command; // 0: separator
    const char16_t *glyph;
    const char16_t *tip;
};

const Tool kTools[] = {
    {ID_RENAME, u"名", u"名前を変更 (Ctrl+Shift+S)"},
    {0, nullptr, nullptr},
    {ID_EDIT_UNDO, u"↶", u"元に戻す (Ctrl+Z)"},
    {ID_EDIT_REDO, u"↷", u"やり直す (Ctrl+Y)"},
    {0, nullptr, nullptr},
    {ID_FONT_LARGER, u"A+", u"字を大きくする"},
    {ID_FONT_SMALLER, u"A-", u"字を小さくする"},
    {ID_FONT_COLOR, u"色", u"字に色をつける"},
    {ID_PAGE_BACKGROUND, u"背", u"文書の背景を変える"},
    {ID_BOLD, u"B", u"字を太字にする/戻す"},
    {0, nullptr, nullptr},
    {ID_MARKER, u"黄", u"黄色マーカで塗る (Ctrl+B)"},
    {ID_MARKER_PINK, u"桃", u"ピンクマーカで塗る"},
    {ID_MARKER_BLUE, u"水", u"水色マーカで塗る"},
    {ID_MARKER_ERASE, u"消", u"マーカを消す"},
    {0, nullptr, nullptr},
    {ID_ALIGN_LEFT, u"⇤", u"段落を左に寄せる"},
    {ID_ALIGN_CENTER, u"≡", u"段落を中央に配置"},
    {ID_ALIGN_RIGHT, u"⇥", u"段落を右に寄せる"},
    {0, nullptr, nullptr},
    {ID_INSERT_PICTURE, u"絵", u"写真や絵を貼る"},
    {ID_INSERT_TABLE, u"表", nullptr},
    {ID_INSERT_LIST, u"リ", nullptr},
};

} // namespace

CBrowserToolBox::CBrowserToolBox(CommandTable &commands, QWidget *parent)
    : QWidget(parent)
    , m_commands(commands)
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
            m_commands.Run(command);
            updateButtons();
        });
    }
    m_rules.setInterval(kRulesMs);
    connect(&m_rules, &QTimer::timeout, this, &CBrowserToolBox::updateButtons);
}

void CBrowserToolBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateButtons();
    m_rules.start();
}

void CBrowserToolBox::hideEvent(QHideEvent *event)
{
    m_rules.stop();
    QWidget::hideEvent(event);
}

void CBrowserToolBox::updateButtons()
{
    for (QAction *action : m_toolBar->actions()) {
        if (!action->isSeparator())
            action->setEnabled(m_commands.IsEnabled(action->data().toUInt()));
    }
}
