#pragma once

#include "editors/CEditEx.h"
#include "platform/gui/InputMethodCommit.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QPointer>
#include <QInputMethodEvent>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

// The input method shows word at the caret of target (an editor),
// underlined, as typed and converted but not confirmed.
inline void compose(QObject *target, const QString &word)
{
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent event(word, {{QInputMethodEvent::TextFormat, 0, int(word.size()), underline}});
    QCoreApplication::sendEvent(target, &event);
}

// An input method module of the program as the roads see it, following one
// of the conventions Qt's modules keep: ibus's commits the word it composes
// on commit() and drops it on reset(); fcitx5's does nothing on commit() and
// commits it on reset(); both commit it into what had the keyboard as the
// keyboard moves. A module may also send its commit a moment later, into
// whatever has the keyboard then. ibus's module with Mozc commits the word
// on commit() and, as the engine answers the reset that follows, the same
// word again 2 ms later; on reset() alone it commits it once, late. Set in
// place for its lifetime.
class FakeInputMethod : public InputMethodCommit::Module
{
public:
    enum Convention { CommitOnCommit, CommitOnReset, LateCommitOnReset, CommitOnCommitThenLateCopy };

    explicit FakeInputMethod(Convention convention)
        : m_convention(convention)
    {
        InputMethodCommit::SetModule(this);
        QObject::connect(qGuiApp, &QGuiApplication::focusObjectChanged, &m_context, [this] { commitWord(); });
    }
    ~FakeInputMethod() override { InputMethodCommit::SetModule(nullptr); }

    // Shows word, underlined, in what has the keyboard.
    void compose(const QString &word)
    {
        m_target = QGuiApplication::focusObject();
        m_word = word;
        if (m_target)
            ::compose(m_target, word);
    }

    void commit() override
    {
        if (m_convention == CommitOnCommit)
            commitWord();
        else if (m_convention == CommitOnCommitThenLateCopy && !m_word.isEmpty()) {
            send(m_target, m_word);
            sendLate();
        }
    }
    void reset() override
    {
        if (m_convention == CommitOnCommit)
            m_word.clear();
        else if (m_convention == CommitOnReset)
            commitWord();
        else
            sendLate();
    }

private:
    // As the keyboard moves, Qt asks commit() by itself.
    void commitWord()
    {
        if (m_convention == CommitOnCommitThenLateCopy)
            commit();
        else if (m_convention == LateCommitOnReset)
            sendLate();
        else if (!m_word.isEmpty())
            send(m_target, std::exchange(m_word, QString()));
    }

    // The word, into whatever has the keyboard a moment later.
    void sendLate()
    {
        if (m_word.isEmpty())
            return;
        m_target = nullptr;
        QTimer::singleShot(m_convention == CommitOnCommitThenLateCopy ? 2 : 0, &m_context,
                           [word = std::exchange(m_word, QString())] { send(QGuiApplication::focusObject(), word); });
    }

    static void send(QObject *target, const QString &word)
    {
        QInputMethodEvent event;
        event.setCommitString(word);
        if (target)
            QCoreApplication::sendEvent(target, &event);
    }

    Convention m_convention;
    QPointer<QObject> m_target;
    QString m_word;
    // Its calls go with it.
    QObject m_context;
};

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
