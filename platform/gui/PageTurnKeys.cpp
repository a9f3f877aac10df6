#include "platform/gui/PageTurnKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>

PageTurnKeys::PageTurnKeys(QTabBar *tabs)
    : QObject(tabs)
    , m_tabs(tabs)
{
    const struct
    {
        QKeyCombination key;
        int step;
    } keys[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        // Shift+Tab comes as a back-tab.
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto &key : keys) {
        // Anywhere in the dialog: the shortcut is asked before the control
        // with the keyboard gets the key.
        auto *shortcut = new QShortcut(QKeySequence(key.key), tabs);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = key.step] { Turn(step); });
    }
}

void PageTurnKeys::Turn(int step)
{
    const int count = m_tabs->count();
    int index = m_tabs->currentIndex();
    // Pages that cannot be chosen are passed over.
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (m_tabs->isTabEnabled(index) && m_tabs->isTabVisible(index)) {
            m_tabs->setCurrentIndex(index);
            return;
        }
    }
}
