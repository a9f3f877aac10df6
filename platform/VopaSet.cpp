/*
 * Keeps the shared settings file in memory as a list of sections, each an ordered list of key and
 * raw-text entries, with case-folded hash indexes beside them. Reads go through refresh(), which
 * parses the file again only when its FileStamp changed, then applies again the changes the disk
 * refused. Writes run between beginWrite() and endWrite(). The outermost beginWrite takes an flock
 * on a sibling ".lock" file and re-reads the file. Each change() records a Change and applies it.
 * The outermost endWrite serializes every section and replaces the file. Public members hold the
 * recursive m_mutex, and the free profile calls all go through the process instance, which is made
 * on first use.
 */
#include "platform/VopaSet.h"

#include "common/Escapes.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString folded(const QString &name) { return name.toCaseFolded(); }

bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

const QString kDwordPrefix = QStringLiteral("dword:");
const QString kHexPrefix = QStringLiteral("hex:");

// Text that would not survive the plain "key=value" line is quoted.
bool needsQuotes(const QString &text, bool isKey)
{
    if (text.isEmpty())
        return false;
    // A value that begins with '"' must be quoted, or unquote() would strip its quotes on the next
    // read: the text "x" written bare would come back as x.
    if (text.front().isSpace() || text.back().isSpace() || text.front() == u'"')
        return true;
    if (isKey && (text.contains(u'=') || text.front() == u'[' || text.front() == u';' || text.front() == u'#'))
        return true;
    // Strings that look like a typed prefix are quoted so decodeValue keeps them as strings;
    // "hexagon" written bare would be taken as a hex( or hex: form.
    if (!isKey && (text.startsWith(kDwordPrefix, Qt::CaseInsensitive) || text.startsWith(u"hex", Qt::CaseInsensitive)))
        return true;
    for (QChar c : text) {
        if (isControl(c))
            return true;
    }
    return false;
}

QString quote(const QString &text)
{
    return u'"' + Escapes::encode(text) + u'"';
}

QString unquote(QStringView text)
{
    // Text without a surrounding pair of quotes is kept verbatim, escapes included.
    if (text.size() < 2 || text.front() != u'"' || text.back() != u'"')
        return text.toString();
    return Escapes::decode(text.sliced(1, text.size() - 2));
}

QString encodeText(const QString &text, bool isKey)
{
    return needsQuotes(text, isKey) ? quote(text) : text;
}

QString encodeValue(const VopaSet::Value &value)
{
    switch (value.type) {
    case VopaSet::String:
        return encodeText(value.text, false);
    case VopaSet::Dword:
        // Always eight lowercase hex digits: 255 becomes "dword:000000ff".
        return kDwordPrefix + QStringLiteral("%1").arg(value.dword, 8, 16, QLatin1Char('0'));
    case VopaSet::Binary:
        return kHexPrefix + QString::fromLatin1(value.bytes.toHex());
    default:
        // Other registry types keep their number, for example type 7 with bytes 01 02 becomes
        // "hex(7):0102".
        return QStringLiteral("hex(%1):").arg(value.type) + QString::fromLatin1(value.bytes.toHex());
    }
}

VopaSet::Value decodeValue(const QString &raw)
{
    VopaSet::Value value;
    if (raw.startsWith(kDwordPrefix, Qt::CaseInsensitive)) {
        bool ok = false;
        // A malformed number such as "dword:zz" fails here and falls through to be read as a plain
        // string.
        const uint v = raw.mid(kDwordPrefix.size()).toUInt(&ok, 16);
        if (ok) {
            value.type = VopaSet::Dword;
            value.dword = v;
            return value;
        }
    }
    if (raw.startsWith(kHexPrefix, Qt::CaseInsensitive)) {
        value.type = VopaSet::Binary;
        value.bytes = QByteArray::fromHex(raw.mid(kHexPrefix.size()).toLatin1());
        return value;
    }
    if (raw.startsWith(u"hex(", Qt::CaseInsensitive)) {
        const qsizetype close = raw.indexOf(QStringLiteral("):"));
        bool ok = false;
        // When "):" is missing, close is -1 and the close > 4 test sends the text on to the string
        // case.
        const uint type = raw.mid(4, close - 4).toUInt(&ok);
        if (close > 4 && ok) {
            value.type = type;
            value.bytes = QByteArray::fromHex(raw.mid(close + 2).toLatin1());
            return value;
        }
    }
    value.type = VopaSet::String;
    value.text = unquote(raw);
    return value;
}

// A value as a line of another writer holds it. One that ends in CR would
// lose that CR as a line end when the line is written again: it is kept in
// its quoted form.
QString rawValue(QStringView text)
{
    const QString raw = text.toString();
    // Example: "abc\r" decodes to the string "abc\r", which needsQuotes flags for its control
    // character, so the entry keeps the quoted, escaped form instead.
    return raw.endsWith(u'\r') ? encodeValue(decodeValue(raw)) : raw;
}

// GetPrivateProfileInt reads the leading decimal number of the text.
std::optional<int> leadingInt(const QString &text)
{
    QStringView s = QStringView(text).trimmed();
    qsizetype n = 0;
    if (n < s.size() && (s[n] == u'-' || s[n] == u'+'))
        ++n;
    const qsizetype digitsStart = n;
    // isDigit also accepts non-ASCII digits; the < 0x80 test limits the count to 0-9. "  -42abc"
    // gives -42, and "abc" or "-" gives no number, so the caller's default is used.
    while (n < s.size() && s[n].isDigit() && s[n].unicode() < 0x80)
        ++n;
    if (n == digitsStart)
        return std::nullopt;
    return int(s.first(n).toLongLong());
}

std::unique_ptr<VopaSet> &processInstance()
{
    static std::unique_ptr<VopaSet> set;
    return set;
}

QMutex &instanceMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void()> &refusalListener()
{
    static std::function<void()> listener;
    return listener;
}

} // namespace

VopaSet::VopaSet(const QString &filePath, bool iniUse)
    : m_path(QFileInfo(filePath).absoluteFilePath())
    , m_iniUse(iniUse)
{
}

VopaSet::~VopaSet()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

VopaSet &VopaSet::instance()
{
    // The instance is made under its own mutex, so two threads calling first at once share one
    // store.
    QMutexLocker lock(&instanceMutex());
    auto &set = processInstance();
    if (!set) {
        bool ini = false;
        const QString path = defaultPath(ProgramFolder(), &ini);
        set = std::make_unique<VopaSet>(path, ini);
    }
    return *set;
}

void VopaSet::useFile(const QString &path, bool iniUse)
{
    QMutexLocker lock(&instanceMutex());
    // Replaces the process store; the next instance() call returns the new one.
    processInstance() = std::make_unique<VopaSet>(path, iniUse);
}

QString VopaSet::defaultPath(const QString &programFolder, bool *iniUse)
{
    const QString portable = QDir(programFolder).filePath(QStringLiteral("vopa.ini"));
    // The mere existence of vopa.ini in the program folder chooses portable use; otherwise the
    // path is the per-user file under the generic config location.
    const bool ini = QFileInfo::exists(portable);
    if (iniUse)
        *iniUse = ini;
    if (ini)
        return portable;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Qel/Vopa/registry.ini");
}

void VopaSet::refresh()
{
    const std::optional<FileStamp> now = FileStamp::of(m_path);
    // An unchanged stamp skips the parse. A missing file gives no stamp, so while it is still
    // missing and m_stamp is empty, the contents in memory stay as they are.
    if (now == m_stamp)
        return;
    QFile file(m_path);
    QString content;
    // A file that cannot be opened parses as empty content, which clears every section.
    if (file.open(QIODevice::ReadOnly))
        content = QString::fromUtf8(file.readAll());
    parse(content);
    m_stamp = now;
    // What the disk refused stays this process's choice over what is read.
    for (const Change &kept : std::as_const(m_unwritten))
        apply(kept);
}

void VopaSet::parse(const QString &content)
{
    m_sections.clear();
    m_index.clear();
    Section *current = nullptr;
    // Lines ending in CRLF lose the CR here, so files with either line end parse the same.
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        // Comment lines, blank lines and, below, key lines that come before any heading or hold no
        // '=' are skipped.
        if (trimmed.isEmpty() || trimmed.front() == u';' || trimmed.front() == u'#')
            continue;
        if (trimmed.front() == u'[' && trimmed.back() == u']') {
            // A heading repeated later merges into the first section of that folded name.
            current = &sectionFor(unquote(trimmed.sliced(1, trimmed.size() - 2)));
            continue;
        }
        if (!current)
            continue;
        // A quoted key may itself hold '='; find the separator after it.
        qsizetype eq = -1;
        if (line.front() == u'"') {
            for (qsizetype i = 1; i < line.size(); ++i) {
                if (line[i] == u'\\') {
                    // A backslash skips the escaped character, so an escaped quote does not end
                    // the key: "a=b"=1 yields key a=b.
                    ++i;
                } else if (line[i] == u'"') {
                    eq = line.indexOf(u'=', i);
                    break;
                }
            }
        } else {
            eq = line.indexOf(u'=');
        }
        if (eq < 0)
            continue;
        // The value is kept raw, untrimmed; a later line with the same folded key replaces the
        // earlier value but keeps the first key's case.
        current->set(unquote(line.first(eq)), rawValue(line.sliced(eq + 1)));
    }
}

QString VopaSet::serialize() const
{
    QString out;
    for (const Section &section : m_sections) {
        out += u'[';
        // Names holding ']' are always quoted; parse() unquotes headings, so they come back
        // intact.
        out += section.name.contains(u']') ? quote(section.name) : encodeText(section.name, true);
        out += QStringLiteral("]\n");
        for (const Entry &e : section.entries) {
            out += encodeText(e.key, true);
            out += u'=';
            out += e.raw;
            out += u'\n';
        }
        // A blank line follows each section.
        out += u'\n';
    }
    return out;
}

const VopaSet::Entry *VopaSet::Section::find(const QString &key) const
{
    const auto it = index.constFind(folded(key));
    return it == index.cend() ? nullptr : &entries[*it];
}

bool VopaSet::Section::set(const QString &key, const QString &raw)
{
    const QString k = folded(key);
    const auto it = index.constFind(k);
    if (it == index.cend()) {
        index.insert(k, entries.size());
        entries.append({key, raw});
        return true;
    }
    Entry &e = entries[*it];
    // An identical raw value reports no change, so the write that asked for it does not mark the
    // store dirty.
    if (e.raw == raw)
        return false;
    e.raw = raw;
    return true;
}

bool VopaSet::Section::remove(const QString &key)
{
    const auto it = index.constFind(folded(key));
    if (it == index.cend())
        return false;
    // Removing shifts every later entry down by one, so the whole index is rebuilt from the
    // remaining positions.
    entries.removeAt(*it);
    index.clear();
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(folded(entries[i].key), i);
    return true;
}

VopaSet::Section *VopaSet::findSection(const QString &name)
{
    const auto it = m_index.constFind(folded(name));
    return it == m_index.cend() ? nullptr : &m_sections[*it];
}

VopaSet::Section &VopaSet::sectionFor(const QString &name)
{
    if (Section *s = findSection(name))
        return *s;
    m_index.insert(folded(name), m_sections.size());
    m_sections.append(Section{name, {}, {}});
    return m_sections.back();
}

void VopaSet::reindex()
{
    m_index.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_index.insert(folded(m_sections[i].name), i);
}

const VopaSet::Entry *VopaSet::findEntry(const QString &section, const QString &key)
{
    const Section *s = findSection(section);
    return s ? s->find(key) : nullptr;
}

bool VopaSet::beginWrite()
{
    // Only the outermost call locks and reads; nested calls, as from a Batch, only count depth.
    if (m_writeDepth++ > 0)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray lockPath = QFile::encodeName(m_path + QStringLiteral(".lock"));
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_lockFd >= 0) {
        // flock is retried only when a signal interrupted it.
        while (::flock(m_lockFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // Read what other processes wrote before changing anything.
    refresh();
    // The re-read contents are the baseline: nothing is dirty and no change is pending yet.
    m_dirty = false;
    m_changes.clear();
    return true;
}

bool VopaSet::endWrite()
{
    // Inner calls only count down; the file is written by the outermost call alone.
    if (--m_writeDepth > 0)
        return true;
    bool ok = true;
    // Every write that lands takes what the disk refused before with it.
    if (m_dirty || !m_unwritten.isEmpty()) {
        // The settings name papers by their headings, as the user's part
        // of Windows' registry does, which only the user reads; a settings
        // file kept beside the program is as its folder allows.
        ok = m_iniUse ? AtomicFile::writeOwn(m_path, serialize().toUtf8())
                      : AtomicFile::writeOwnPrivate(m_path, serialize().toUtf8());
        // errno is taken at once, before FileStamp::of or any other call can overwrite it.
        const int refusal = ok ? 0 : errno;
        // Storing the new stamp keeps the next refresh from parsing this process's own write
        // again.
        m_stamp = FileStamp::of(m_path);
        if (ok) {
            m_unwritten.clear();
        } else {
            // Read the file again, this process's changes applied over it.
            m_stamp.reset();
            const bool first = m_unwritten.isEmpty();
            m_unwritten += m_changes;
            // The listener fires only on the step from no kept changes to some, not on each
            // refused write after that.
            if (first && refusalListener())
                refusalListener()();
        }
        m_refusal = refusal;
    }
    if (m_lockFd >= 0) {
        ::flock(m_lockFd, LOCK_UN);
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    m_dirty = false;
    m_changes.clear();
    return ok;
}

bool VopaSet::apply(const Change &change)
{
    switch (change.kind) {
    case Change::Set:
        return sectionFor(change.section).set(change.key, change.raw);
    case Change::Remove: {
        Section *s = findSection(change.section);
        return s && s->remove(change.key);
    }
    case Change::Create:
        if (findSection(change.section))
            return false;
        sectionFor(change.section);
        return true;
    case Change::RemoveTree: {
        const QString name = folded(change.section);
        // The trailing backslash keeps "Tray" from taking "Tray2" while it still takes "Tray\3".
        const QString below = name + u'\\';
        const qsizetype removed = m_sections.removeIf([&](const Section &s) {
            const QString n = folded(s.name);
            return n == name || n.startsWith(below);
        });
        // Removing sections shifts their positions, so the section index is rebuilt.
        reindex();
        return removed > 0;
    }
    }
    return false;
}

bool VopaSet::change(const Change &change)
{
    // Every change is recorded, even one that leaves the contents as they were, so a refused write
    // replays all of them later.
    m_changes.append(change);
    const bool changed = apply(change);
    m_dirty = m_dirty || changed;
    return changed;
}

bool VopaSet::hasUnwritten()
{
    QMutexLocker lock(&m_mutex);
    return !m_unwritten.isEmpty();
}

int VopaSet::refusal()
{
    QMutexLocker lock(&m_mutex);
    return m_refusal;
}

bool VopaSet::writeUnwritten()
{
    QMutexLocker lock(&m_mutex);
    if (m_unwritten.isEmpty())
        return true;
    // An empty write: with m_unwritten non-empty, endWrite still writes the file and replays the
    // kept changes.
    beginWrite();
    endWrite();
    return m_unwritten.isEmpty();
}

void VopaSet::setRefusalListener(std::function<void()> listener)
{
    refusalListener() = std::move(listener);
}

std::optional<VopaSet::Value> VopaSet::value(const QString &section, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    // Each read checks the disk first, so it sees another process's newest write.
    refresh();
    const Entry *e = findEntry(section, key);
    if (!e)
        return std::nullopt;
    return decodeValue(e->raw);
}

int VopaSet::toInt(const Value &value, int defaultValue)
{
    switch (value.type) {
    case Dword:
        return int(value.dword);
    case String:
        return leadingInt(value.text).value_or(defaultValue);
    default:
        if (value.bytes.size() == 4) {
            const auto *b = reinterpret_cast<const uchar *>(value.bytes.constData());
            // A four-byte value of another type is read little-endian: bytes 01 00 00 00 give 1.
            return int(b[0] | (b[1] << 8) | (b[2] << 16) | (uint(b[3]) << 24));
        }
        return defaultValue;
    }
}

QString VopaSet::toString(const Value &value)
{
    switch (value.type) {
    case String:
        return value.text;
    case Dword:
        // The double word is shown as signed: 0xFFFFFFFF gives "-1".
        return QString::number(int(value.dword));
    default:
        return QString::fromLatin1(value.bytes.toHex());
    }
}

int VopaSet::getInt(const QString &section, const QString &key, int defaultValue)
{
    const auto v = value(section, key);
    return v ? toInt(*v, defaultValue) : defaultValue;
}

QString VopaSet::getString(const QString &section, const QString &key, const QString &defaultValue)
{
    const auto v = value(section, key);
    return v ? toString(*v) : defaultValue;
}

std::optional<QByteArray> VopaSet::getBinary(const QString &section, const QString &key)
{
    const auto v = value(section, key);
    if (!v)
        return std::nullopt;
    switch (v->type) {
    case String:
        return v->text.toUtf8();
    case Dword: {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((v->dword >> (8 * i)) & 0xff);
        return b;
    }
    default:
        return v->bytes;
    }
}

bool VopaSet::setValue(const QString &section, const QString &key, const Value &value)
{
    QMutexLocker lock(&m_mutex);
    beginWrite();
    change({Change::Set, section, key, encodeValue(value)});
    return endWrite();
}

bool VopaSet::writeInt(const QString &section, const QString &key, int value)
{
    Value v;
    v.type = Dword;
    v.dword = DWORD(value);
    return setValue(section, key, v);
}

bool VopaSet::writeString(const QString &section, const QString &key, const QString &value)
{
    Value v;
    v.type = String;
    v.text = value;
    return setValue(section, key, v);
}

bool VopaSet::writeBinary(const QString &section, const QString &key, const QByteArray &bytes)
{
    Value v;
    v.type = Binary;
    v.bytes = bytes;
    return setValue(section, key, v);
}

bool VopaSet::removeValue(const QString &section, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    beginWrite();
    const bool removed = change({Change::Remove, section, key, {}});
    // The result is true only when the file write landed and a value was actually removed.
    return endWrite() && removed;
}

bool VopaSet::hasSection(const QString &section)
{
    QMutexLocker lock(&m_mutex);
    refresh();
    return findSection(section) != nullptr;
}

bool VopaSet::createSection(const QString &section)
{
    QMutexLocker lock(&m_mutex);
    beginWrite();
    change({Change::Create, section, {}, {}});
    // Also true when the section already existed; only a refused write gives false.
    return endWrite();
}

bool VopaSet::removeSection(const QString &section)
{
    QMutexLocker lock(&m_mutex);
    beginWrite();
    const bool removed = change({Change::RemoveTree, section, {}, {}});
    return endWrite() && removed;
}

QStringList VopaSet::keys(const QString &section)
{
    QMutexLocker lock(&m_mutex);
    refresh();
    QStringList names;
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries)
            names.append(e.key);
    }
    return names;
}

QStringList VopaSet::childSections(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    refresh();
    const QString prefix = path.isEmpty() ? QString() : folded(path) + u'\\';
    QStringList names;
    QStringList seen;
    for (const Section &s : m_sections) {
        const QString n = folded(s.name);
        // An empty path gives an empty prefix, so top-level names are listed; the size test skips
        // the section named path itself.
        if (!n.startsWith(prefix) || n.size() == prefix.size())
            continue;
        const QString rest = s.name.mid(prefix.size());
        // Only the first name below path counts: "Tray\3" and "Tray\3\x" both give "3", listed
        // once in the case first seen.
        const QString child = rest.section(u'\\', 0, 0);
        if (child.isEmpty() || seen.contains(folded(child)))
            continue;
        seen.append(folded(child));
        names.append(child);
    }
    return names;
}

VopaSet::Batch::Batch(VopaSet &set)
    : m_set(set)
{
    // The mutex stays held until the destructor, so another thread's writes wait for the whole
    // batch; on this thread the recursive mutex lets nested writes go through, and the depth count
    // keeps them to one file write.
    m_set.m_mutex.lock();
    m_set.beginWrite();
}

VopaSet::Batch::~Batch()
{
    m_set.endWrite();
    m_set.m_mutex.unlock();
}

BOOL IsINIUse()
{
    return VopaSet::instance().isIniUse() ? TRUE : FALSE;
}

int __GetProfileInt(const QString &section, const QString &key, int defaultValue)
{
    return VopaSet::instance().getInt(section, key, defaultValue);
}

int __GetProfileString(const QString &section, const QString &key, QString &out, const QString &defaultValue)
{
    out = VopaSet::instance().getString(section, key, defaultValue);
    // The length is counted in UTF-16 code units, which is QString's size.
    return int(out.size());
}

BOOL __WriteProfileInt(const QString &section, const QString &key, int value)
{
    return VopaSet::instance().writeInt(section, key, value) ? TRUE : FALSE;
}

BOOL __WriteProfileString(const QString &section, const QString &key, const QString &value)
{
    return VopaSet::instance().writeString(section, key, value) ? TRUE : FALSE;
}

BOOL __WriteProfileBinary(const QString &section, const QString &key, const BYTE *bytes, UINT length)
{
    return VopaSet::instance().writeBinary(section, key,
                                           QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length)))
        ? TRUE
        : FALSE;
}
