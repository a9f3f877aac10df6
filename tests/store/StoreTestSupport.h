#pragma once

#include "common/WinTypes.h"
#include "store/CFileSet.h"
#include "store/CTopic.h"
#include "store/StoreHost.h"
#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Shared by the store's tests. The test program runs in Tokyo time (set before
// main), so local times are the same wherever the tests run.
namespace StoreTest {

// The UTC FILETIME of a local wall-clock time "yyyy-MM-ddTHH:mm:ss".
FILETIME at(const char *localIso);
// The same time as a local FILETIME, as paper records hold it.
FILETIME localAt(const char *localIso);

// A paper file with the given creation and last-write times.
void makeFile(const QString &path, const char *createdLocal, const char *writtenLocal,
              const QByteArray &content = "text");
// Adds a box of that name, folder, ID and type to boxes.
void addBox(CFolderSet &boxes, const QString &name, const QString &folder, int id, int type = CTopic::Ordinary);
using TestFiles::readFile;
using TestFiles::writeFile;

// Short papers in the Japanese codes, each with a word of it to search for
// and its size in bytes. Short Shift_JIS text scores much like UTF-8 or
// Latin-1.
struct ShortPaper
{
    const char *code;
    const char16_t *text;
    const char16_t *word;
    qsizetype bytes;
};
extern const QList<ShortPaper> kShortPapers;
// text in code.
QByteArray encodedIn(const char *code, const QString &text);
// Every field of a record, so that two lists compare as wholes.
QString describeRecord(const FILEDATA &d);

// A host that remembers what the store told the frame.
class FakeHost : public StoreHost
{
public:
    void SetSavingFlag(bool on) override { saving = on; }
    void PostFolderChanged() override { ++folderChanged; }
    void LabelWritten(const QString &path) override { labelsWritten.append(path); }
    void PaperLabelSet(const QString &path) override { papersLabelled.append(path); }
    bool GetCutFiles(QStringList &paths) override
    {
        paths = cutFiles;
        return !cutFiles.isEmpty();
    }
    FileOps::Answer ConfirmFileOperation(const FileOps::Confirmation &question) override
    {
        questions.append(question.question);
        return answer;
    }
    void ReleaseBrowser() override { ++browserReleased; }
    void Tell(const QString &text) override { told.append(text); }

    bool saving = false;
    int folderChanged = 0;
    QStringList labelsWritten;
    QStringList papersLabelled;
    QStringList cutFiles;
    FileOps::Answer answer = FileOps::Answer::No;
    QList<FileOps::Question> questions;
    int browserReleased = 0;
    QStringList told;
};

// Each test gets a temporary folder and its own settings file in it.
class StoreFixture : public ::testing::Test
{
protected:
    StoreFixture();
    ~StoreFixture() override;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace StoreTest

// Readable QStrings in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
