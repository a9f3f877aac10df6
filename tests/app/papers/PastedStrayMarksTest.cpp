// The framed box of a stray byte copied from one paper and pasted into
// another, or moved within one: what the window shows when the paper is
// saved is what the paper shows when it is opened again. A mark stays its
// byte within its paper, and in a paper of the same code whose next
// opening reads it back; elsewhere it becomes, as it is pasted, a
// character the paper's code holds. A conversion that would leave the
// paper's stray bytes unread at its next opening is not made.

#include "tests/app/PaperRoadFixture.h"

#include "app/boxes/BoxSwitch.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/codec/CTextCodeConverter.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kDiary = u"今日は天気がいいので、公園まで散歩に行きました。\r\n"
                       u"桜の花がきれいに咲いていて、たくさんの人が写真を撮っていました。\r\n"
                       u"帰りに駅前の喫茶店でコーヒーを飲みました。\r\n"
                       u"明日も晴れるといいですね。\r\n"
                       u"以上、今日の日記でした。"_qs;
const QString kLetter = u"お元気ですか。こちらはみんな元気にしています。\r\n"
                        u"また近いうちに、みんなで集まりましょうね。"_qs;
const QString kNote = u"別の紙のメモ"_qs;
// Where the stray bytes stand in the diary: in its third line.
const qsizetype kStrayAt = kDiary.indexOf(u"桜の花が"_qs) + 4;

QByteArray in(const char *code, const QString &text)
{
    QByteArray bytes;
    EXPECT_TRUE(CTextCodeConverter().ConvertToCharset(QString::fromLatin1(code), text, bytes)) << code;
    return bytes;
}

QString marks(QByteArrayView bytes)
{
    QString text;
    for (const char byte : bytes)
        text += QChar(char16_t(0xdc00 + uchar(byte)));
    return text;
}

class PastedStrayMarksTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        // Five lines of Japanese, nearly in their code: one stray place.
        write(box + "/sjis.txt",
              in("shift-jis", kDiary.left(kStrayAt)) + "\x82\xff" + in("shift-jis", kDiary.mid(kStrayAt)));
        write(box + "/euc.txt", in("euc-jp", kDiary.left(kStrayAt)) + "\xff" + in("euc-jp", kDiary.mid(kStrayAt)));
        write(box + "/utf8.txt", in("utf-8", kDiary.left(kStrayAt)) + "\xff" + in("utf-8", kDiary.mid(kStrayAt)));
        // Papers without strays to paste into: letters long enough to keep
        // a stray place, and short notes.
        write(box + "/letter-sjis.txt", in("shift-jis", kLetter));
        write(box + "/letter-utf8.txt", in("utf-8", kLetter));
        write(box + "/note-sjis.txt", in("shift-jis", kNote));
        write(box + "/note-utf8.txt", in("utf-8", kNote));
    }

    // The paper's text below its heading line, as the window shows it.
    QString body() const
    {
        const QString text = editor()->GetWindowText();
        return text.mid(text.indexOf(u"\r\n"_qs) + 2);
    }

    // Opens name; the code question an EUC-JP paper meets (its code is not
    // the default one) is answered with the code it offers.
    bool openPaper(const QString &name)
    {
        if (name.startsWith(u"euc"))
            modal.NextDialog([](QDialog &dialog) {
                dialog.accept();
                return dialog.result();
            });
        return open(name);
    }

    // Opens name, copies the stretch around its stray bytes with the keys'
    // command, and answers the stretch.
    QString copyAroundStrays(const QString &name)
    {
        EXPECT_TRUE(openPaper(name));
        const QString text = editor()->GetWindowText();
        const int first = int(text.indexOf(u"桜の花が"_qs)) + 2;
        int last = first + 2;
        while (last < text.size() && text[last].unicode() >= 0xdc00 && text[last].unicode() <= 0xdcff)
            ++last;
        last += 2;
        editor()->SetSel(first, last, FALSE);
        EXPECT_TRUE(editor()->OnCommand(ID_EDIT_COPY));
        return text.mid(first, last - first);
    }

    // Pastes at the end of the open paper with the keys' command.
    void pasteAtEnd()
    {
        editor()->SetSel(-1, -1, FALSE);
        ASSERT_TRUE(editor()->OnCommand(ID_EDIT_PASTE));
    }

    // The paper opened again after another, as the loader reads it.
    QString reopened(const QString &name)
    {
        frame->NewPaper(TRUE, TRUE);
        EXPECT_TRUE(openPaper(name)) << name.toStdString();
        return body();
    }

    // Drops data at the end of the open paper, as another program's drag
    // ends there.
    void dropAtEnd(const QMimeData &data)
    {
        const QPointF at = editor()->PosFromChar(editor()->GetWindowTextLength())
                           - editor()->viewport()->geometry().topLeft() + QPoint(1, 3);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(editor()->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(editor()->viewport(), &drop);
        // A file's menu opens once the drop has returned.
        QApplication::processEvents();
    }

    // The next drop menu is answered with its item of that text.
    void chooseFromDropMenu(const QString &item)
    {
        modal.NextMenu([item](QMenu &menu) -> QAction * {
            for (QAction *action : menu.actions()) {
                if (action->text() == item)
                    return action;
            }
            return nullptr;
        });
    }
};

} // namespace

// A mark pasted into a paper of another code becomes a character that code
// holds, shown at once (and so after undo and redo); into a paper of the
// same code it stays its byte.
TEST_F(PastedStrayMarksTest, WhatThePastedPaperShowsItShowsWhenOpenedAgain)
{
    const QString replacement(QChar(0xfffd)), geta(QChar(0x3013));
    const struct {
        const char *from;
        const char *into;
        const char *intoCode;
        QString pasted; // what the stray bytes of the copied stretch show as
        QByteArray bytes; // what the file holds for them
    } cases[] = {
        // Another code: the stray bytes mean nothing there.
        {"sjis.txt", "note-utf8.txt", "utf-8", replacement + replacement, "\xef\xbf\xbd\xef\xbf\xbd"},
        {"sjis.txt", "letter-utf8.txt", "utf-8", replacement + replacement, "\xef\xbf\xbd\xef\xbf\xbd"},
        {"euc.txt", "letter-sjis.txt", "shift-jis", geta, "\x81\xac"},
        {"utf8.txt", "letter-sjis.txt", "shift-jis", geta, "\x81\xac"},
        // The same code, in a letter long enough to be read in it with a
        // stray place.
        {"sjis.txt", "letter-sjis.txt", "shift-jis", marks("\x82\xff"), "\x82\xff"},
        {"utf8.txt", "letter-utf8.txt", "utf-8", marks("\xff"), "\xff"},
        // The same code, in a note too short for that.
        {"sjis.txt", "note-sjis.txt", "shift-jis", geta + geta, "\x81\xac\x81\xac"},
        {"utf8.txt", "note-utf8.txt", "utf-8", replacement, "\xef\xbf\xbd"},
    };
    for (const auto &c : cases) {
        const QString into = QString::fromLatin1(c.into);
        const QByteArray before = read(box + "/" + into);
        const QString stretch = copyAroundStrays(QString::fromLatin1(c.from));
        ASSERT_TRUE(open(into)) << c.into;
        ASSERT_EQ(frame->Papers().Loader().m_strOpenCharset, c.intoCode) << c.into;
        const QString shownBefore = body();
        pasteAtEnd();
        const QString shown = body();
        const QString pasted = stretch.left(2) + c.pasted + stretch.right(2);
        EXPECT_EQ(shown, shownBefore + pasted) << c.from << " into " << c.into;
        // Undone and done again, the paste is what it showed.
        ASSERT_TRUE(editor()->OnCommand(ID_EDIT_UNDO));
        EXPECT_EQ(body(), shownBefore) << c.from << " into " << c.into;
        ASSERT_TRUE(editor()->OnCommand(ID_EDIT_REDO));
        EXPECT_EQ(body(), shown) << c.from << " into " << c.into;
        expireSaveTimer();
        EXPECT_EQ(read(box + "/" + into).toHex(' '),
                  (before + in(c.intoCode, stretch.left(2)) + c.bytes + in(c.intoCode, stretch.right(2))).toHex(' '))
            << c.from << " into " << c.into;
        EXPECT_EQ(reopened(into), shown) << c.from << " into " << c.into;
        write(box + "/" + into, before);
    }
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('\n').toStdString();
    EXPECT_TRUE(modal.notices.isEmpty()) << modal.notices.join('\n').toStdString();
}

// Cut and pasted within its paper, a stray byte is written back as it was.
TEST_F(PastedStrayMarksTest, StrayBytesCutAndPastedWithinTheirPaperKeepTheirBytes)
{
    for (const char *name : {"sjis.txt", "utf8.txt", "euc.txt"}) {
        const QString paper = QString::fromLatin1(name);
        const QString stretch = copyAroundStrays(paper);
        ASSERT_TRUE(editor()->OnCommand(ID_EDIT_CUT)) << name;
        pasteAtEnd();
        const QString shown = body();
        const QString code = frame->Papers().Loader().m_strOpenCharset;
        EXPECT_TRUE(shown.endsWith(stretch)) << name;
        expireSaveTimer();
        QString written = kDiary;
        written.remove(written.indexOf(stretch.left(2)), 2);
        written.remove(written.indexOf(stretch.right(2)), 2);
        const QByteArray strays = stretch.size() == 6 ? QByteArray("\x82\xff") : QByteArray("\xff");
        const QByteArray expected = in(code.toLatin1(), written) + in(code.toLatin1(), stretch.left(2)) + strays
            + in(code.toLatin1(), stretch.right(2));
        EXPECT_EQ(read(box + "/" + paper).toHex(' '), expected.toHex(' ')) << name;
        EXPECT_EQ(reopened(paper), shown) << name;
    }
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('\n').toStdString();
}

// A nearly-Shift_JIS text file dropped onto a paper is read as opening
// reads it: the text after its stray bytes comes too, the strays come as
// what the paper's code shows for another file's bytes, and the paper saves.
TEST_F(PastedStrayMarksTest, ATextFileDroppedOnAPaperIsReadAsOpeningReadsIt)
{
    const QString geta(QChar(0x3013));
    ASSERT_TRUE(open("letter-sjis.txt"));
    const QByteArray before = read(box + "/letter-sjis.txt");
    const QString shownBefore = body();
    chooseFromDropMenu(u"この位置に貼り付け"_qs);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(box + "/sjis.txt")});
    dropAtEnd(files);
    QString dropped = kDiary;
    dropped.insert(kStrayAt, geta + geta);
    const QString shown = body();
    EXPECT_EQ(shown, shownBefore + dropped);
    expireSaveTimer();
    EXPECT_EQ(read(box + "/letter-sjis.txt").toHex(' '), (before + in("shift-jis", dropped)).toHex(' '));
    EXPECT_EQ(reopened("letter-sjis.txt"), shown);
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('\n').toStdString();
}

// Converted into another code, a paper whose stray bytes its next opening
// reads back keeps them where that code's opening reads them back too; where
// it would not, the paper stays as it is and the user is told why.
TEST_F(PastedStrayMarksTest, AConversionKeepsTheStrayBytesOnlyWhereTheNextOpeningReadsThemBack)
{
    // Nearly UTF-8 by its many characters of more than one byte; Shift_JIS
    // would have only its kana to tell it by, and it has none.
    const QString kanji = u"東京都千代田区丸内一丁目二番三号　株式会社見本商事本社営業部第一課長殿　御中\r\n"
                          u"令和六年五月一日付書類在中"_qs;
    const QByteArray utf8 = in("utf-8", kanji.left(20)) + "\xff" + in("utf-8", kanji.mid(20));
    write(box + "/kanji.txt", utf8);
    write(box + "/diary.txt", read(box + "/utf8.txt"));
    frame->Boxes().ReloadPapers(QString());
    ASSERT_TRUE(open("kanji.txt"));
    ASSERT_EQ(frame->Papers().Loader().m_strOpenCharset, "utf-8");
    modal.NextAnswer(Prompt::Yes);
    ASSERT_TRUE(frame->Commands().Run(ID_CONVERT_SHIFT_JIS));
    ASSERT_EQ(modal.texts.size(), 2);
    EXPECT_EQ(modal.texts[1], LoadString(IDS_STRAY_BYTES_NOT_OPENED).arg("FF", "Shift-JIS"));
    EXPECT_EQ(read(box + "/kanji.txt"), utf8);
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "utf-8");

    // Five lines of Japanese are read back in Shift_JIS with their stray.
    ASSERT_TRUE(open("diary.txt"));
    modal.NextAnswer(Prompt::Yes);
    ASSERT_TRUE(frame->Commands().Run(ID_CONVERT_SHIFT_JIS));
    const QByteArray sjis = in("shift-jis", kDiary.left(kStrayAt)) + "\xff" + in("shift-jis", kDiary.mid(kStrayAt));
    EXPECT_EQ(read(box + "/diary.txt").toHex(' '), sjis.toHex(' '));
    EXPECT_EQ(reopened("diary.txt"), kDiary.left(kStrayAt) + marks("\xff") + kDiary.mid(kStrayAt));
    EXPECT_EQ(frame->Papers().Loader().m_strOpenCharset, "shift-jis");
}

// A NUL that comes into a paper from elsewhere (another program's text,
// pasted or dropped; a UTF-16 paper that holds U+0000, copied as plain text
// or in the editor's own format; such a paper dropped as a file) would be a
// zero byte in the file, which its next opening shows only or takes for
// data. It becomes, as it comes in, the character the paper's code holds
// for a byte nothing reads, and the paper saves and opens again as shown.
TEST_F(PastedStrayMarksTest, ANulFromElsewhereBecomesACharacterThePapersCodeHoldsAndThePaperReadsBack)
{
    const QString nul(QChar(0));
    const QChar replacement(0xfffd), geta(0x3013);
    const QString zero = u"前"_qs + nul + u"後"_qs;
    const auto utf16 = [](const QString &text) {
        return QByteArray("\xff\xfe", 2)
            + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    write(box + "/zero16.txt", utf16(u"ゼロ"_qs + zero + u"。\r\n[["_qs + zero + u"]]"_qs));
    // (A dropped file's text comes as it is, "[[" and "]]" too.)
    const QString droppedText = u"ゼロ"_qs + zero + u"。"_qs;
    write(box + "/dropped16.txt", utf16(droppedText));
    write(box + "/letter16.txt", utf16(kLetter));
    frame->Boxes().ReloadPapers(QString());

    // The UTF-16 paper as the window shows it: U+0000 is its character.
    ASSERT_TRUE(open("zero16.txt"));
    const QString zeroBody = body();
    ASSERT_EQ(zeroBody, u"ゼロ"_qs + zero + u"。\r\n｢"_qs + zero + u"｣"_qs);
    const QString bytesOfOther = u"a"_qs + nul + u"b"_qs;

    enum class Road { OtherProgramsPaste, OtherProgramsDrop, PlainCopy, OwnFormatCopy, DroppedFile };
    const struct {
        Road road;
        const char *what;
        QString comes; // what comes in, with NUL for the stand-in
    } roads[] = {
        {Road::OtherProgramsPaste, "another program's paste", bytesOfOther},
        {Road::OtherProgramsDrop, "another program's drop", bytesOfOther},
        {Road::PlainCopy, "a UTF-16 paper's text copied", zero},
        {Road::OwnFormatCopy, "a UTF-16 paper's span copied", u"｢"_qs + zero + u"｣"_qs},
        {Road::DroppedFile, "a UTF-16 paper dropped", droppedText},
    };
    const struct {
        const char *into;
        const char *code;
        QChar standIn;
    } papers[] = {
        {"letter-utf8.txt", "utf-8", replacement},
        {"letter-sjis.txt", "shift-jis", geta},
        {"letter16.txt", "unicode", replacement},
    };
    for (const auto &r : roads) {
        for (const auto &p : papers) {
            const QString into = QString::fromLatin1(p.into);
            SCOPED_TRACE(std::string(r.what) + " into " + p.into);
            const QByteArray before = read(box + "/" + into);
            if (r.road == Road::PlainCopy || r.road == Road::OwnFormatCopy) {
                ASSERT_TRUE(open("zero16.txt"));
                const QString text = editor()->GetWindowText();
                const int from = int(text.indexOf(r.comes));
                editor()->SetSel(from, from + int(r.comes.size()), FALSE);
                ASSERT_TRUE(editor()->OnCommand(ID_EDIT_COPY));
            }
            ASSERT_TRUE(open(into));
            ASSERT_EQ(frame->Papers().Loader().m_strOpenCharset, p.code);
            const QString shownBefore = body();
            switch (r.road) {
            case Road::OtherProgramsPaste:
            case Road::OtherProgramsDrop: {
                auto *data = new QMimeData;
                data->setData("text/plain", r.comes.toUtf8());
                if (r.road == Road::OtherProgramsDrop) {
                    dropAtEnd(*data);
                    delete data;
                } else {
                    QGuiApplication::clipboard()->setMimeData(data);
                    pasteAtEnd();
                }
                break;
            }
            case Road::PlainCopy:
            case Road::OwnFormatCopy:
                pasteAtEnd();
                break;
            case Road::DroppedFile: {
                chooseFromDropMenu(u"この位置に貼り付け"_qs);
                QMimeData files;
                files.setUrls({QUrl::fromLocalFile(box + "/dropped16.txt")});
                dropAtEnd(files);
                break;
            }
            }
            QString came = r.comes;
            const QString shown = body();
            EXPECT_EQ(shown, shownBefore + came.replace(nul, p.standIn));
            expireSaveTimer();
            const QByteArray bytes = read(box + "/" + into);
            if (QByteArray(p.code) == "unicode")
                EXPECT_FALSE(QStringView(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
                                 .contains(QChar(0)));
            else
                EXPECT_FALSE(bytes.contains('\0')) << bytes.toHex(' ').toStdString();
            EXPECT_EQ(reopened(into), shown);
            EXPECT_FALSE(frame->IsShownOnly(box + "/" + into));
            write(box + "/" + into, before);
        }
    }
    EXPECT_TRUE(modal.texts.isEmpty()) << modal.texts.join('\n').toStdString();
    EXPECT_TRUE(modal.notices.isEmpty()) << modal.notices.join('\n').toStdString();
}
