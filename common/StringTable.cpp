/*
 * Keeps one table of numbered texts for the whole process, guarded by a mutex. current() builds it
 * on first use from the current program's files. setProgram() drops it when the name changes, so
 * the next current() loads again. LoadString reads through current(). Each file line is
 * "number<TAB>text"; later lines replace earlier ones of the same number.
 */
#include "common/StringTable.h"

#include "common/Escapes.h"
#include "common/FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

QMutex s_mutex;
QString s_program = QStringLiteral("vopa");
std::unique_ptr<StringTable> s_current;

} // namespace

const StringTable &StringTable::current()
{
    QMutexLocker lock(&s_mutex);
    // Loaded lazily, so a program that calls setProgram() before any text is read never loads the
    // "vopa" table.
    if (!s_current)
        s_current = std::make_unique<StringTable>(load(s_program));
    return *s_current;
}

void StringTable::setProgram(const QString &program)
{
    QMutexLocker lock(&s_mutex);
    // The table read before for the same program (the main program's start
    // reads it before it names itself) stays.
    if (program == s_program)
        return;
    s_program = program;
    s_current.reset();
}

StringTable StringTable::load(const QString &program, const QString &folder)
{
    StringTable table;
    const QDir dir(folder);
    // Every file FolderFiles returns for the prefix "<program>-" and the suffix ".tsv" is merged
    // into one table.
    for (const QString &name : FolderFiles(folder, QString(program + QLatin1Char('-')), u".tsv"))
        table.addFile(dir.filePath(name));
    return table;
}

StringTable StringTable::loadFile(const QString &path)
{
    StringTable table;
    table.addFile(path);
    return table;
}

void StringTable::addFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString content = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        // -1 means no tab and 0 means an empty number; both lines are skipped.
        if (tab <= 0)
            continue;
        bool ok = false;
        const int id = line.first(tab).toInt(&ok);
        if (!ok)
            continue;
        // A number seen again keeps the later text and is listed once more in m_duplicates. For
        // example, "12\tOpen" sets id 12 to the decoded "Open".
        if (m_texts.contains(id))
            m_duplicates.append(id);
        m_texts.insert(id, Escapes::decode(line.sliced(tab + 1)));
    }
}

QString LoadString(int id)
{
    return StringTable::current().text(id);
}
