#include "store/codec/Iconv.h"

#include <QHash>
#include <QMutex>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

constexpr const char *kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacement = 0xFFFD;

// One conversion descriptor, closed when it goes out of scope.
class Descriptor
{
public:
    Descriptor(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Descriptor()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    bool valid() const { return m_cd != iconv_t(-1); }
    size_t operator()(char **in, size_t *inLeft, char **out, size_t *outLeft)
    {
        return iconv(m_cd, in, inLeft, out, outLeft);
    }

private:
    iconv_t m_cd;
};

// Output that grows when iconv asks for more room: bytes, or UTF-16 text
// written straight into the string that is handed out.
template <typename Buffer>
class Output
{
public:
    static constexpr qsizetype kUnit = qsizetype(sizeof(typename Buffer::value_type));

    explicit Output(qsizetype initialBytes) : m_buffer(qMax<qsizetype>(initialBytes, 16) / kUnit, Qt::Uninitialized)
    {
        place(0);
    }

    char **cursor() { return &m_cursor; }
    size_t *left() { return &m_left; }
    void grow() { place(used(), m_buffer.size() * 2); }
    qsizetype used() const { return m_cursor - base(); }
    Buffer take()
    {
        m_buffer.truncate(used() / kUnit);
        return std::move(m_buffer);
    }

private:
    char *base() const { return reinterpret_cast<char *>(const_cast<typename Buffer::value_type *>(m_buffer.constData())); }
    void place(qsizetype used, qsizetype size = -1)
    {
        if (size > m_buffer.size())
            m_buffer.resize(size);
        m_cursor = reinterpret_cast<char *>(m_buffer.data()) + used;
        m_left = size_t(m_buffer.size() * kUnit - used);
    }

    Buffer m_buffer;
    char *m_cursor = nullptr;
    size_t m_left = 0;
};

using ByteOutput = Output<QByteArray>;
using TextOutput = Output<QString>;

// Writes "?" through the descriptor, so that a code with shift states first
// returns to the state in which "?" can stand.
bool writeQuestionMark(Descriptor &cd, ByteOutput &out)
{
    char16_t mark = u'?';
    for (;;) {
        char *in = reinterpret_cast<char *>(&mark);
        size_t inLeft = sizeof mark;
        if (cd(&in, &inLeft, out.cursor(), out.left()) != size_t(-1))
            return true;
        if (errno != E2BIG)
            return false;
        out.grow();
    }
}

enum class Next { Go, Stop, Fail };

// Converts all the input, making room whenever iconv asks for it; onBad
// decides what becomes of an invalid or cut-off sequence (errno says which).
template <typename Out, typename OnBad>
bool convertAll(Descriptor &cd, char *&in, size_t &inLeft, Out &out, OnBad onBad)
{
    while (inLeft > 0) {
        if (cd(&in, &inLeft, out.cursor(), out.left()) != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.grow();
            continue;
        }
        const Next next = onBad(errno);
        if (next == Next::Fail)
            return false;
        if (next == Next::Stop)
            break;
    }
    return true;
}

void writeUnit(TextOutput &out, char16_t unit)
{
    if (*out.left() < sizeof unit)
        out.grow();
    std::memcpy(*out.cursor(), &unit, sizeof unit);
    *out.cursor() += sizeof unit;
    *out.left() -= sizeof unit;
}

// The last call of a conversion: a writing ends in the code's initial shift
// state, a reading gives what the code held back.
template <typename Out>
bool flush(Descriptor &cd, Out &out)
{
    while (cd(nullptr, nullptr, out.cursor(), out.left()) == size_t(-1)) {
        if (errno != E2BIG)
            return false;
        out.grow();
    }
    return true;
}

} // namespace

bool Iconv::knows(const QByteArray &code)
{
    static QMutex mutex;
    static QHash<QByteArray, bool> known;
    const QMutexLocker lock(&mutex);
    const auto it = known.constFind(code);
    if (it != known.constEnd())
        return *it;
    const bool ok = Descriptor(kUtf16, code.constData()).valid() && Descriptor(code.constData(), kUtf16).valid();
    known.insert(code, ok);
    return ok;
}

std::optional<QByteArray> Iconv::encode(const QByteArray &code, QStringView text, bool *complete)
{
    if (complete)
        *complete = true;
    Descriptor cd(code.constData(), kUtf16);
    if (!cd.valid())
        return std::nullopt;
    ByteOutput out(text.size() * 2 + 16);
    char *in = reinterpret_cast<char *>(const_cast<char16_t *>(text.utf16()));
    size_t inLeft = size_t(text.size()) * sizeof(char16_t);
    const bool ok = convertAll(cd, in, inLeft, out, [&](int) {
        // EILSEQ: a character the code lacks; EINVAL: a lone high surrogate
        // at the end. Either becomes one "?".
        if (complete)
            *complete = false;
        if (!writeQuestionMark(cd, out))
            return Next::Fail;
        const char16_t unit = *reinterpret_cast<const char16_t *>(in);
        size_t skip = sizeof(char16_t);
        if (QChar::isHighSurrogate(unit) && inLeft >= 2 * sizeof(char16_t)
            && QChar::isLowSurrogate(*reinterpret_cast<const char16_t *>(in + 2)))
            skip *= 2;
        in += skip;
        inLeft -= skip;
        return Next::Go;
    });
    if (!ok || !flush(cd, out))
        return std::nullopt;
    return out.take();
}

std::optional<QString> Iconv::read(const QByteArray &code, QByteArrayView bytes, StrayRead strays, StrayTally *tally)
{
    Descriptor cd(kUtf16, code.constData());
    if (!cd.valid())
        return std::nullopt;
    // Every byte gives at most one UTF-16 unit in the codes in use; more room
    // is made when a code gives more.
    TextOutput out((bytes.size() + 8) * 2);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    const bool ok = convertAll(cd, in, inLeft, out, [&](int err) {
        if (strays == StrayRead::Fail)
            return Next::Fail;
        const bool cut = err == EINVAL; // a sequence cut off by the end of the bytes
        if (strays == StrayRead::Replace) {
            writeUnit(out, kReplacement);
            if (cut)
                return Next::Stop;
        } else if (cut) {
            if (tally)
                tally->cut += qsizetype(inLeft);
            for (; inLeft > 0; ++in, --inLeft)
                writeUnit(out, StrayBytes::Mark(uchar(*in)));
            return Next::Stop;
        } else {
            if (tally)
                ++tally->inside;
            writeUnit(out, StrayBytes::Mark(uchar(*in)));
        }
        ++in;
        --inLeft;
        return Next::Go;
    });
    if (!ok || (!flush(cd, out) && strays == StrayRead::Fail))
        return std::nullopt;
    return out.take();
}
