// The shape of the code base, read from the sources themselves: each
// folder includes only what the table "Who includes whom" in
// docs/ARCHITECTURE.md allows it, message boxes and modal dialogs run
// only through the prompt seam, and combo boxes that take typed text are
// made only as drop-downs.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString kRoot = QStringLiteral(VOPA_SOURCE_DIR);
// The folders whose code the programs are built from.
const QStringList kSourceFolders{"common", "platform", "store", "panes", "editors", "app",
                                 "dadided", "printtool", "linkconv", "updater", "tests"};
// The one place that shows message boxes and runs modal dialogs.
const QString kPromptSeam = QStringLiteral("platform/gui/Prompt.cpp");
// The one place that makes a combo box take typed text.
const QString kDropDownCombo = QStringLiteral("platform/gui/DropDownCombo.cpp");

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Folder -> the folders it may include from, as the architecture page's
// table gives them.
QMap<QString, QStringList> includeTable()
{
    const QString page = readText(kRoot + QStringLiteral("/docs/ARCHITECTURE.md"));
    const qsizetype start = page.indexOf(QStringLiteral("### Who includes whom"));
    QMap<QString, QStringList> table;
    if (start < 0)
        return table;
    static const QRegularExpression row(QStringLiteral("^\\| `([^`]+)/` \\| (.*) \\|$"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression name(QStringLiteral("`([^`]+)`"));
    const QString section = page.mid(start, page.indexOf(QStringLiteral("\n#"), start + 4) - start);
    for (const QRegularExpressionMatch &match : row.globalMatch(section)) {
        QStringList allowed;
        for (const QRegularExpressionMatch &folder : name.globalMatch(match.captured(2)))
            allowed.append(folder.captured(1).chopped(folder.captured(1).endsWith('/') ? 1 : 0));
        table.insert(match.captured(1), allowed);
    }
    return table;
}

// The code files of the folders, relative to the root.
QStringList codeFiles(const QStringList &folders = kSourceFolders)
{
    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(kRoot + '/' + folder, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(kRoot).relativeFilePath(it.next()));
    }
    return files;
}

// The deepest folder of the table that holds file.
QString tableFolder(const QMap<QString, QStringList> &table, const QString &file)
{
    QString best;
    for (const QString &folder : table.keys()) {
        if (file.startsWith(folder + '/') && folder.size() > best.size())
            best = folder;
    }
    return best;
}

} // namespace

TEST(LayeringTest, EachFolderIncludesOnlyWhatTheArchitectureAllows)
{
    const QMap<QString, QStringList> table = includeTable();
    ASSERT_GE(table.size(), 9) << "the table of docs/ARCHITECTURE.md";
    static const QRegularExpression include(QStringLiteral("^#include \"([^\"]+)/[^/\"]+\""),
                                            QRegularExpression::MultilineOption);
    int checked = 0;
    for (const QString &file : codeFiles()) {
        if (file.startsWith(QStringLiteral("tests/")))
            continue;
        const QString folder = tableFolder(table, file);
        ASSERT_FALSE(folder.isEmpty()) << file.toStdString() << " is in no folder of the table";
        for (const QRegularExpressionMatch &match : include.globalMatch(readText(kRoot + '/' + file))) {
            const QString target = match.captured(1);
            EXPECT_TRUE(table[folder].contains(target))
                << file.toStdString() << " includes from " << target.toStdString();
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(LayeringTest, MessageBoxesAndModalDialogsRunOnlyThroughThePrompt)
{
    // Tests may run an event loop of their own (a question's nested loop is
    // what some of them reproduce); product code runs none outside the seam.
    static const QRegularExpression modal(QStringLiteral("\\bQMessageBox\\b|(\\.|->)exec\\(\\)"));
    static const QRegularExpression messageBox(QStringLiteral("\\bQMessageBox\\b"));
    for (const QString &file : codeFiles()) {
        if (file == kPromptSeam || file == QStringLiteral("tests/layering/LayeringTest.cpp"))
            continue;
        const QRegularExpression &rule = file.startsWith(QStringLiteral("tests/")) ? messageBox : modal;
        const QRegularExpressionMatch match = rule.match(readText(kRoot + '/' + file));
        EXPECT_FALSE(match.hasMatch()) << file.toStdString() << ": " << match.captured().toStdString();
    }
}

TEST(LayeringTest, ComboBoxesTakeTypedTextOnlyAsDropDowns)
{
    // A combo box made editable anywhere else completes inline from its
    // list and adds to it on Return, as Qt's does.
    static const QRegularExpression editable(QStringLiteral("(\\.|->)(setEditable|setLineEdit)\\("));
    for (const QString &file : codeFiles(kSourceFolders + QStringList{QStringLiteral("vopatag")})) {
        if (file == kDropDownCombo || file.startsWith(QStringLiteral("tests/")))
            continue;
        const QRegularExpressionMatch match = editable.match(readText(kRoot + '/' + file));
        EXPECT_FALSE(match.hasMatch()) << file.toStdString() << ": " << match.captured().toStdString();
    }
}

TEST(LayeringTest, TheMainProgramsPartsSitInFoldersOfTheirOwn)
{
    // app/ itself holds only the program's start; each part the frame hosts
    // has its folder (frame, papers, boxes, …), with a row in the table above.
    const QMap<QString, QStringList> table = includeTable();
    const QStringList top = QDir(kRoot + QStringLiteral("/app")).entryList({"*.h", "*.cpp"}, QDir::Files);
    EXPECT_EQ(top, QStringList{QStringLiteral("main.cpp")});
    const QStringList parts = QDir(kRoot + QStringLiteral("/app")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &part : parts) {
        if (part == QStringLiteral("harnwick"))
            continue;
        EXPECT_TRUE(table.contains(QStringLiteral("app/") + part)) << "app/" << part.toStdString() << " has no row";
    }
    EXPECT_GE(parts.size(), 8);
}
