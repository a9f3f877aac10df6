#include "common/StringTable.h"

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
    if (!s_current)
        s_current = std::make_unique<StringTable>(load(s_program));
    return *s_current;
}

void StringTable::setProgram(const QString &program)
{
    QMutexLocker lock(&s_mutex);
    s_program = program;
    s_current.reset();
}

StringTable StringTable::load(const QString &program, const QString &folder)
{
    StringTable table;
    const QDir dir(folder);
    const QStringList files = dir.entryList({program + QStringLiteral("-*.tsv")}, QDir::Files, QDir::Name);
    for (const QString &name : files)
        table.addFile(dir.filePath(name));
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
        if (tab <= 0)
            continue;
        bool ok = false;
        const int id = line.first(tab).toInt(&ok);
        if (!ok)
            continue;
        if (m_texts.contains(id))
            m_duplicates.append(id);
        m_texts.insert(id, unescape(line.sliced(tab + 1)));
    }
}

QString StringTable::unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case '\\': out += u'\\'; break;
        default: out += c; out += next; break;
        }
    }
    return out;
}

QString LoadString(int id)
{
    return StringTable::current().text(id);
}
