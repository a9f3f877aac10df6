#include "store/codec/CodeScan.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = QByteArrayView;

constexpr bool in(int c, int lo, int hi) { return c >= lo && c <= hi; }
constexpr bool continuation(int c) { return in(c, 0x80, 0xbf); }
constexpr bool sjisLead(int c) { return in(c, 0x81, 0x9f) || in(c, 0xe0, 0xfc); }
constexpr bool sjisTrail(int c) { return in(c, 0x40, 0x7e) || in(c, 0x80, 0xfc); }
constexpr bool eucByte(int c) { return in(c, 0xa1, 0xfe); }

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The next byte of 0x80 or more from p, eight bytes at a time.
const uchar *skipAscii(const uchar *p, const uchar *end)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & kHighBits)
            break;
        p += 8;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

// The scorers as state machines, for bytes far enough from the end that
// none of the end-of-text rules applies. A step is one byte of a table
// entry: the next state in the low four bits, the score added in the next
// four (EF BB BF scores 3 where other three-byte sequences score 4), and
// flags above. A pending match that fails is no match: its first byte is
// passed over and the scorers that read on (UTF-8) take the failing byte
// afresh, the others reject the text (a dead state).
constexpr std::uint16_t step(int next, int score = 0)
{
    return std::uint16_t(next | (score << 4));
}

// What the UTF-8 scorer's steps tell of strict UTF-8 on the way: a high
// byte it passed over is in no sequence at all; a sequence begun by C0, C1,
// E0, ED, F0 or F4 to F7 may still be overlong, a surrogate or too large.
constexpr std::uint16_t kStray = 1 << 8;
constexpr std::uint16_t kCheckLead = 1 << 9;

// UTF-8: what each pending state has read since its first byte.
enum Utf8State { U_Idle, U_Two, U_Three1, U_Three2, U_Ef, U_EfBb, U_Four1, U_Four2, U_Four3, U_States };
constexpr int kUtf8Pending[U_States] = {0, 1, 1, 2, 1, 2, 1, 2, 3};

constexpr std::uint16_t utf8Start(int b)
{
    const bool limited = b == 0xc0 || b == 0xc1 || b == 0xe0 || b == 0xed || b == 0xf0 || in(b, 0xf4, 0xf7);
    const std::uint16_t check = limited ? kCheckLead : 0;
    if (in(b, 0xc0, 0xdf))
        return step(U_Two) | check;
    if (in(b, 0xe0, 0xee))
        return step(U_Three1) | check;
    if (b == 0xef)
        return step(U_Ef);
    if (in(b, 0xf0, 0xf7))
        return step(U_Four1) | check;
    return step(U_Idle) | (b >= 0x80 ? kStray : 0);
}

// A pending sequence broken off: its bytes were passed over.
constexpr std::uint16_t utf8Broken(int b)
{
    return utf8Start(b) | kStray;
}

constexpr std::uint16_t utf8Step(int state, int b)
{
    const bool cont = continuation(b);
    switch (state) {
    case U_Two: return cont ? step(U_Idle, 2) : utf8Broken(b);
    case U_Three1: return cont ? step(U_Three2) : utf8Broken(b);
    case U_Three2: return cont ? step(U_Idle, 4) : utf8Broken(b);
    case U_Ef: return b == 0xbb ? step(U_EfBb) : cont ? step(U_Three2) : utf8Broken(b);
    case U_EfBb: return b == 0xbf ? step(U_Idle, 3) : cont ? step(U_Idle, 4) : utf8Broken(b);
    case U_Four1: return cont ? step(U_Four2) : utf8Broken(b);
    case U_Four2: return cont ? step(U_Four3) : utf8Broken(b);
    case U_Four3: return cont ? step(U_Idle, 4) : utf8Broken(b);
    default: return utf8Start(b);
    }
}

enum SjisState { S_Idle, S_Lead, S_Dead, S_States };
constexpr int kSjisPending[S_States] = {0, 1, 0};

constexpr std::uint16_t sjisStep(int state, int b)
{
    switch (state) {
    case S_Idle:
        if (b <= 0x7f || in(b, 0xa1, 0xdf))
            return step(S_Idle);
        return sjisLead(b) ? step(S_Lead) : step(S_Dead);
    case S_Lead: return sjisTrail(b) ? step(S_Idle, 2) : step(S_Dead);
    default: return step(S_Dead);
    }
}

enum EucState { E_Idle, E_Pair, E_Kana, E_Three1, E_Three2, E_Dead, E_States };
constexpr int kEucPending[E_States] = {0, 1, 1, 1, 2, 0};

constexpr std::uint16_t eucStep(int state, int b)
{
    switch (state) {
    case E_Idle:
        if (b <= 0x7f)
            return step(E_Idle);
        if (eucByte(b))
            return step(E_Pair);
        return b == 0x8e ? step(E_Kana) : b == 0x8f ? step(E_Three1) : step(E_Dead);
    case E_Pair: return eucByte(b) ? step(E_Idle, 2) : step(E_Dead);
    case E_Kana: return in(b, 0xa1, 0xdf) ? step(E_Idle, 2) : step(E_Dead);
    case E_Three1: return eucByte(b) ? step(E_Three2) : step(E_Dead);
    case E_Three2: return eucByte(b) ? step(E_Idle, 3) : step(E_Dead);
    default: return step(E_Dead);
    }
}

template <int States>
using Table = std::array<std::array<std::uint16_t, 256>, States>;

template <int States>
constexpr Table<States> makeTable(std::uint16_t (*next)(int, int))
{
    Table<States> table{};
    for (int s = 0; s < States; ++s)
        for (int b = 0; b < 256; ++b)
            table[s][b] = next(s, b);
    return table;
}

constexpr Table<U_States> kUtf8 = makeTable<U_States>(utf8Step);
constexpr Table<S_States> kSjis = makeTable<S_States>(sjisStep);
constexpr Table<E_States> kEuc = makeTable<E_States>(eucStep);

// Strict UTF-8: the bytes each state still needs, with the narrower second
// bytes after E0, ED, F0 and F4 (no overlong, surrogate or too large code).
enum StrictState { V_Ok, V_Need1, V_Need2, V_Need3, V_E0, V_Ed, V_F0, V_F4, V_Bad, V_States };

constexpr int strictStep(int state, int b)
{
    const bool cont = continuation(b);
    switch (state) {
    case V_Ok:
        if (b < 0x80)
            return V_Ok;
        if (in(b, 0xc2, 0xdf))
            return V_Need1;
        if (b == 0xe0)
            return V_E0;
        if (b == 0xed)
            return V_Ed;
        if (in(b, 0xe1, 0xef))
            return V_Need2;
        if (b == 0xf0)
            return V_F0;
        if (b == 0xf4)
            return V_F4;
        return in(b, 0xf1, 0xf3) ? V_Need3 : V_Bad;
    case V_Need1: return cont ? V_Ok : V_Bad;
    case V_Need2: return cont ? V_Need1 : V_Bad;
    case V_Need3: return cont ? V_Need2 : V_Bad;
    case V_E0: return in(b, 0xa0, 0xbf) ? V_Need1 : V_Bad;
    case V_Ed: return in(b, 0x80, 0x9f) ? V_Need1 : V_Bad;
    case V_F0: return in(b, 0x90, 0xbf) ? V_Need2 : V_Bad;
    case V_F4: return in(b, 0x80, 0x8f) ? V_Need2 : V_Bad;
    default: return V_Bad;
    }
}

// A state machine over bytes as a table: bytes grouped into the classes no
// state tells apart, and one entry per state and class. An entry holds the
// next state's row (the state times the classes) in its low thirteen bits,
// three flags above it, and three 16-bit score fields from bit 16, so that
// the entries a stretch of text reads simply add up.
struct Machine
{
    static constexpr int kRowBits = 13;
    static constexpr std::uint64_t kRowMask = (std::uint64_t(1) << kRowBits) - 1;
    static constexpr int kFieldShift = 16;
    static constexpr int kFieldBits = 16;

    struct Step
    {
        int next = 0;
        int scores[3] = {};
        unsigned flags = 0; // up to three
        friend bool operator==(const Step &, const Step &) = default;
    };
    static constexpr std::uint64_t flag(unsigned bit) { return std::uint64_t(bit) << kRowBits; }

    std::array<std::uint8_t, 256> byteClass{};
    int classes = 0;
    std::vector<std::uint64_t> next;

    template <typename StepOf>
    Machine(int states, StepOf stepOf)
    {
        std::array<int, 256> representative{};
        for (int b = 0; b < 256; ++b) {
            int c = 0;
            while (c < classes && !sameClass(states, stepOf, representative[c], b))
                ++c;
            if (c == classes)
                representative[classes++] = b;
            byteClass[b] = std::uint8_t(c);
        }
        next.resize(size_t(states) * size_t(classes));
        for (int state = 0; state < states; ++state)
            for (int c = 0; c < classes; ++c)
                next[row(state) + c] = entry(stepOf(state, representative[c]));
    }

    template <typename StepOf>
    static bool sameClass(int states, StepOf stepOf, int a, int b)
    {
        for (int state = 0; state < states; ++state) {
            if (!(stepOf(state, a) == stepOf(state, b)))
                return false;
        }
        return true;
    }

    std::uint64_t row(int state) const { return std::uint64_t(state) * std::uint64_t(classes); }
    int state(std::uint64_t row) const { return int(row / std::uint64_t(classes)); }
    std::uint64_t entry(const Step &step) const
    {
        std::uint64_t e = row(step.next) | flag(step.flags);
        for (int f = 0; f < 3; ++f)
            e |= std::uint64_t(step.scores[f]) << (kFieldShift + f * kFieldBits);
        return e;
    }
};

// The three scorers as one machine: a joint state, whose steps score UTF-8,
// Shift_JIS and EUC-JP in the three fields and flag an EF BB BF and what the
// UTF-8 scorer tells of strict UTF-8.
constexpr unsigned J_Signature = 1, J_Stray = 2, J_CheckLead = 4;
int jointState(int u, int s, int e) { return (u * int(S_States) + s) * int(E_States) + e; }
void splitJoint(int state, int &u, int &s, int &e)
{
    u = state / (int(S_States) * int(E_States));
    s = state / E_States % S_States;
    e = state % E_States;
}

const Machine &scoreMachine()
{
    static const Machine machine(int(U_States) * int(S_States) * int(E_States), [](int state, int b) {
        int u, s, e;
        splitJoint(state, u, s, e);
        const int tu = kUtf8[u][b], ts = kSjis[s][b], te = kEuc[e][b];
        Machine::Step step;
        step.next = jointState(tu & 15, ts & 15, te & 15);
        step.scores[0] = (tu >> 4) & 15;
        step.scores[1] = (ts >> 4) & 15;
        step.scores[2] = (te >> 4) & 15;
        step.flags = (u == U_EfBb && b == 0xbf ? J_Signature : 0) | (tu & kStray ? J_Stray : 0)
                     | (tu & kCheckLead ? J_CheckLead : 0);
        return step;
    });
    return machine;
}

const Machine &strictMachine()
{
    static const Machine machine(V_States, [](int state, int b) {
        Machine::Step step;
        step.next = strictStep(state, b);
        return step;
    });
    return machine;
}

// One stretch of the text read by a machine. Stretches other than the first
// begin just after a 7-bit byte, where every machine here is at rest (idle,
// or dead for good): they begin idle, and whoever adds them up ignores what
// a machine read after it died in an earlier stretch.
struct Lane
{
    const uchar *p = nullptr;
    const uchar *end = nullptr;
    std::uint64_t row = 0;
    std::uint64_t sum = 0; // the score fields since the last flush, from bit 0
    bool read = false;     // the lane had bytes to read
    long long scores[3] = {};

    void flush()
    {
        constexpr std::uint64_t field = (std::uint64_t(1) << Machine::kFieldBits) - 1;
        for (int f = 0; f < 3; ++f)
            scores[f] += static_cast<long long>((sum >> (f * Machine::kFieldBits)) & field);
        sum = 0;
    }
};

// Bytes are read in chunks of 16; of a chunk of 7-bit bytes only the first
// is read (it settles a pending match), since the machines are then at rest
// and stay so. Scores are flushed before a 16-bit field could fill (four
// points a byte at most).
constexpr qsizetype kChunk = 16;
constexpr qsizetype kFlushBytes = 8192;
constexpr int kLanes = 4;
constexpr qsizetype kLaneMinimum = 1024;

inline bool isAsciiChunk(const uchar *p)
{
    std::uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & kHighBits) == 0;
}

inline __attribute__((always_inline)) void step(const std::uint8_t *byteClass, const std::uint64_t *next, uchar b,
                                                std::uint64_t &row, std::uint64_t &sum, std::uint64_t &seen)
{
    const std::uint64_t t = next[row + byteClass[b]];
    row = t & Machine::kRowMask;
    sum += t >> Machine::kFieldShift;
    seen |= t;
}

// A lane on its own from where it stands to its end.
void runAlone(Lane &lane, const Machine &m, std::uint64_t &seen)
{
    const std::uint8_t *byteClass = m.byteClass.data();
    const std::uint64_t *next = m.next.data();
    const uchar *p = lane.p;
    while (p < lane.end) {
        const uchar *flushAt = p + std::min(kFlushBytes, qsizetype(lane.end - p));
        while (flushAt - p >= kChunk) {
            if (isAsciiChunk(p)) {
                step(byteClass, next, *p, lane.row, lane.sum, seen);
            } else {
                for (int k = 0; k < kChunk; ++k)
                    step(byteClass, next, p[k], lane.row, lane.sum, seen);
            }
            p += kChunk;
        }
        for (; p < flushAt; ++p)
            step(byteClass, next, *p, lane.row, lane.sum, seen);
        lane.flush();
    }
    lane.p = p;
}

// The lanes side by side over the length they all have, so that the
// processor works on four independent chains of lookups at once; each
// finishes the rest of its stretch alone.
void runLanes(std::array<Lane, kLanes> &lanes, const Machine &m, std::uint64_t &seen)
{
    qsizetype common = lanes[0].end - lanes[0].p;
    for (const Lane &lane : lanes)
        common = std::min(common, qsizetype(lane.end - lane.p));
    common -= common % kChunk;
    const std::uint8_t *byteClass = m.byteClass.data();
    const std::uint64_t *next = m.next.data();
    const uchar *p0 = lanes[0].p, *p1 = lanes[1].p, *p2 = lanes[2].p, *p3 = lanes[3].p;
    std::uint64_t r0 = lanes[0].row, r1 = lanes[1].row, r2 = lanes[2].row, r3 = lanes[3].row;
    std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (qsizetype at = 0; at < common;) {
        const qsizetype flushAt = std::min(common, at + kFlushBytes);
        for (; at < flushAt; at += kChunk) {
            if (isAsciiChunk(p0 + at) && isAsciiChunk(p1 + at) && isAsciiChunk(p2 + at) && isAsciiChunk(p3 + at)) {
                step(byteClass, next, p0[at], r0, s0, seen);
                step(byteClass, next, p1[at], r1, s1, seen);
                step(byteClass, next, p2[at], r2, s2, seen);
                step(byteClass, next, p3[at], r3, s3, seen);
                continue;
            }
            for (qsizetype k = at; k < at + kChunk; ++k) {
                step(byteClass, next, p0[k], r0, s0, seen);
                step(byteClass, next, p1[k], r1, s1, seen);
                step(byteClass, next, p2[k], r2, s2, seen);
                step(byteClass, next, p3[k], r3, s3, seen);
            }
        }
        const std::uint64_t rows[] = {r0, r1, r2, r3}, sums[] = {s0, s1, s2, s3};
        for (int k = 0; k < kLanes; ++k) {
            lanes[k].row = rows[k];
            lanes[k].sum = sums[k];
            lanes[k].flush();
        }
        s0 = s1 = s2 = s3 = 0;
    }
    for (Lane &lane : lanes) {
        lane.p += common;
        runAlone(lane, m, seen);
    }
}

// [begin, end) read by a machine from its state 0, in lanes whose borders
// lie near equal parts of the text, each just after a 7-bit byte.
std::array<Lane, kLanes> readInLanes(const uchar *begin, const uchar *end, const Machine &m, std::uint64_t &seen)
{
    std::array<Lane, kLanes> lanes;
    const qsizetype part = (end - begin) / kLanes;
    const uchar *from = begin;
    for (int k = 0; k < kLanes; ++k) {
        const uchar *to = end;
        if (k + 1 < kLanes && part >= kLaneMinimum) {
            to = std::max(from, begin + part * (k + 1));
            while (to < end && *to >= 0x80)
                ++to;
            to = std::min(end, to + 1);
        }
        lanes[k].p = from;
        lanes[k].end = to;
        lanes[k].read = to > from;
        lanes[k].row = m.row(0);
        from = to;
    }
    runLanes(lanes, m, seen);
    return lanes;
}

// The state where the reading stopped: that of the last lane that read
// anything (the lanes after it are empty).
int lastState(const std::array<Lane, kLanes> &lanes, const Machine &m)
{
    int state = 0;
    for (const Lane &lane : lanes) {
        if (lane.read)
            state = m.state(lane.row);
    }
    return state;
}

} // namespace

qsizetype CodeScan::firstHighByte(Bytes bytes)
{
    const auto *begin = reinterpret_cast<const uchar *>(bytes.data());
    return skipAscii(begin, begin + bytes.size()) - begin;
}

bool CodeScan::hasJisEscape(Bytes bytes)
{
    static const char *const escapes[] = {"\x1b(B", "\x1b(J", "\x1b(I", "\x1b$@", "\x1b$B", "\x1b$(D", "\x1b&@\x1b$B"};
    const Bytes ascii = bytes.first(firstHighByte(bytes));
    for (qsizetype i = ascii.indexOf('\x1b'); i >= 0; i = ascii.indexOf('\x1b', i + 1)) {
        for (const char *e : escapes) {
            if (ascii.sliced(i).startsWith(Bytes(e)))
                return true;
        }
    }
    return false;
}

bool CodeScan::isStrictUtf8(Bytes bytes)
{
    const Machine &m = strictMachine();
    const auto *begin = reinterpret_cast<const uchar *>(bytes.data());
    std::uint64_t seen = 0;
    const std::array<Lane, kLanes> lanes = readInLanes(begin, begin + bytes.size(), m, seen);
    // A bad byte stays bad to the end of its lane; the text ends at rest.
    for (const Lane &lane : lanes) {
        if (lane.read && m.state(lane.row) == V_Bad)
            return false;
    }
    return lastState(lanes, m) == V_Ok;
}

CodeScan::Scores CodeScan::score(Bytes bytes)
{
    const Machine &m = scoreMachine();
    const qsizetype n = bytes.size();
    // The machine stops four bytes before the end; from there on each scorer
    // goes on by its own rules, from the first byte of its pending match.
    const qsizetype stop = std::max<qsizetype>(0, n - 4);
    const auto *begin = reinterpret_cast<const uchar *>(bytes.data());
    std::uint64_t seen = 0;
    const std::array<Lane, kLanes> lanes = readInLanes(begin, begin + stop, m, seen);

    long long utf8 = 0, sjis = 0, euc = 0;
    bool sjisDead = false, eucDead = false;
    for (const Lane &lane : lanes) {
        int u, s, e;
        splitJoint(m.state(lane.row), u, s, e);
        utf8 += lane.scores[0];
        // Dying is for good: what a scorer read in later lanes never counts.
        if (!sjisDead)
            sjis += lane.scores[1];
        if (!eucDead)
            euc += lane.scores[2];
        sjisDead |= lane.read && s == S_Dead;
        eucDead |= lane.read && e == E_Dead;
    }
    int u, s, e;
    splitJoint(lastState(lanes, m), u, s, e);
    Scores scores;
    scores.utf8 = int(utf8);
    scores.sjis = int(sjis);
    scores.euc = int(euc);
    scores.utf8Signature = (seen & Machine::flag(J_Signature)) != 0;
    const qsizetype tail = stop - kUtf8Pending[u];
    scores.utf8Valid = scoreUtf8From(bytes, tail, scores.utf8, scores.utf8Signature);
    // Strict UTF-8 as far as the scorer can tell: the machine's part from
    // its flags, the last bytes (from a sequence's start) checked here.
    if ((seen & Machine::flag(J_Stray)) || !isStrictUtf8(bytes.sliced(tail)))
        scores.utf8Strict = Strictness::No;
    else
        scores.utf8Strict = (seen & Machine::flag(J_CheckLead)) ? Strictness::Unknown : Strictness::Yes;
    scores.sjisValid = !sjisDead && scoreSjisFrom(bytes, stop - kSjisPending[s], scores.sjis);
    scores.eucValid = !eucDead && scoreEucFrom(bytes, stop - kEucPending[e], scores.euc);
    return scores;
}

bool CodeScan::scoreUtf8From(Bytes b, qsizetype from, int &score, bool &signature)
{
    const qsizetype n = b.size();
    for (qsizetype i = from; i < n; ++i) {
        const int c = uchar(b[i]);
        if (c < 0x80 || i == n - 1)
            continue;
        const int c1 = uchar(b[i + 1]);
        if (in(c, 0xc0, 0xdf) && continuation(c1)) {
            score += 2;
            i += 1;
            continue;
        }
        if (i == n - 2)
            continue;
        const int c2 = uchar(b[i + 2]);
        if (c == 0xef && c1 == 0xbb && c2 == 0xbf) {
            signature = true;
            score += 3;
            i += 2;
            continue;
        }
        if (in(c, 0xe0, 0xef) && continuation(c1) && continuation(c2)) {
            score += 4;
            i += 2;
            continue;
        }
        if (i == n - 3)
            return false;
        const int c3 = uchar(b[i + 3]);
        if (in(c, 0xf0, 0xf7) && continuation(c1) && continuation(c2) && continuation(c3)) {
            score += 4;
            i += 3;
        }
    }
    return true;
}

bool CodeScan::scoreSjisFrom(Bytes b, qsizetype from, int &score)
{
    const qsizetype n = b.size();
    for (qsizetype i = from; i < n; ++i) {
        const int c = uchar(b[i]);
        if (c <= 0x7f || in(c, 0xa1, 0xdf) || i == n - 1)
            continue;
        if (!sjisLead(c) || !sjisTrail(uchar(b[i + 1])))
            return false;
        score += 2;
        i += 1;
    }
    return true;
}

bool CodeScan::scoreEucFrom(Bytes b, qsizetype from, int &score)
{
    const qsizetype n = b.size();
    for (qsizetype i = from; i < n; ++i) {
        const int c = uchar(b[i]);
        if (c <= 0x7f || i == n - 1)
            continue;
        const int c1 = uchar(b[i + 1]);
        if ((eucByte(c) && eucByte(c1)) || (c == 0x8e && in(c1, 0xa1, 0xdf))) {
            score += 2;
            i += 1;
            continue;
        }
        if (i == n - 2 || c != 0x8f || !eucByte(c1) || !eucByte(uchar(b[i + 2])))
            return false;
        score += 3;
        i += 2;
    }
    return true;
}
