#pragma once

#include <QString>
#include <QStringView>

#include <memory>

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;

// A PCRE2 pattern compiled once for UTF-16 text (with its JIT code), shared
// by copies and safe to match from several threads at once. Always UTF and
// multiline; the pattern text may set its own newline and match limit.
//
// The engine is called directly rather than through QRegularExpression: a
// walk over many hits then costs what the engine's own walk costs, with one
// match block and no check of the text at every call.
class CompiledRegex
{
public:
    enum Option { Caseless = 1, DotAll = 2 };

    // Where a match lies (pos -1 for none); failed when the engine gave up
    // (the match limit, the JIT stack) rather than finding none.
    struct Match
    {
        qsizetype pos = -1;
        qsizetype length = 0;
        bool failed = false;
    };

    // One text matched again and again. The engine checks UTF-16 at every
    // call unless told not to, which costs the whole rest of the text each
    // time; so the text is checked here once, a copy standing in for it
    // where it holds a surrogate that is not half of a pair (read as
    // U+FFFD, positions unchanged), and every match runs unchecked.
    class Subject
    {
    public:
        Subject(const CompiledRegex &regex, QStringView text);
        ~Subject();
        Subject(const Subject &) = delete;
        Subject &operator=(const Subject &) = delete;

        qsizetype Size() const { return m_text.size(); }
        // The first match at or after at, with [begin, end) of the text as
        // all the engine sees (its start and end are the subject's).
        Match First(qsizetype begin, qsizetype end, qsizetype at);

    private:
        std::shared_ptr<pcre2_real_code_16> m_code;
        QString m_repaired;
        QStringView m_text;
        pcre2_real_match_data_16 *m_data = nullptr;
    };

    CompiledRegex() = default;
    CompiledRegex(const QString &pattern, int options);

    // False where the pattern does not compile: it then matches nothing.
    bool IsValid() const { return bool(m_code); }
    // Whether a character of two units (a surrogate pair) starts at i.
    static bool IsPairAt(QStringView text, qsizetype i);

private:
    std::shared_ptr<pcre2_real_code_16> m_code;
};
