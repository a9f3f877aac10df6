#pragma once

#include "editors/CEditEx.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QInputMethodEvent>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextBlock>
#include <QTextLayout>

// The input method shows word at the editor's caret, underlined, as typed
// and converted but not confirmed.
inline void compose(CEditEx *editor, const QString &word)
{
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent event(word, {{QInputMethodEvent::TextFormat, 0, int(word.size()), underline}});
    QCoreApplication::sendEvent(editor, &event);
}

// What the tests of compositions look at: what an editor draws as a
// composition, wherever it is (a word left drawn where the caret was is
// there too), and the files below a folder whose UTF-8 text holds a word.
inline QString drawnComposition(const CEditEx *editor)
{
    QString drawn;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
        drawn += block.layout() ? block.layout()->preeditAreaText() : QString();
    return drawn;
}

inline QStringList filesHolding(const QString &folder, const QString &word)
{
    QStringList found;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (QString::fromUtf8(TestFiles::readFile(path)).contains(word))
            found.append(path);
    }
    return found;
}
