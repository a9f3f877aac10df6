#pragma once

#include "editors/CEditEx.h"
#include "tests/support/TestFiles.h"

#include <QDirIterator>
#include <QStringList>
#include <QTextBlock>
#include <QTextLayout>

// What the tests of an input method's compositions look at: what an editor
// draws as a composition, wherever it is (a word left drawn where the caret
// was is there too), and the files below a folder whose UTF-8 text holds a
// word.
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
