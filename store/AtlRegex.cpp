/*
 * Translates the pattern in one recursive-descent pass: Alternation reads items up to a closer,
 * Item adds negation and repeats, Atom maps each construct to PCRE2 text, and Class writes each
 * class member as a code point. All of them share the read position, the growing output and three
 * flags set as constructs are met. The first syntax error unwinds to Run, which then gives ok
 * false and no pattern.
 */
#include "store/AtlRegex.h"

#include "store/CompiledRegex.h"

namespace {

// The abbreviations after a backslash; groups, so that a repeat applies to
// the whole of them.
QString abbreviation(QChar c)
{
    // An empty result makes Atom take the letter as it is.
    switch (c.unicode()) {
    case 'a': return QStringLiteral("[a-zA-Z0-9]");
    case 'b': return QStringLiteral("[ \\t]");
    case 'c': return QStringLiteral("[a-zA-Z]");
    case 'd': return QStringLiteral("[0-9]");
    case 'h': return QStringLiteral("[0-9a-fA-F]");
    case 'n': return QStringLiteral("(?:\\r|\\r?\\n)");
    case 'q': return QStringLiteral("(?:\"[^\"]*\"|'[^']*')");
    case 'w': return QStringLiteral("(?:[a-zA-Z]+)");
    case 'z': return QStringLiteral("(?:[0-9]+)");
    default: return {};
    }
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII letters and digits pass; Literal escapes every other ASCII character.
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

class Parser
{
public:
    explicit Parser(QStringView pattern)
        : m_p(pattern)
    {
    }

    AtlRegex::Translation Run()
    {
        AtlRegex::Translation t;
        // A stray ) or } at the top level stops Alternation early, so "a)b" fails.
        t.ok = Alternation(QChar()) && m_i == m_p.size();
        if (t.ok) {
            t.pcre = m_out;
            t.lineEnd = m_lineEnd;
            t.newline = m_newline;
            t.mayTakeBreak = m_mayTakeBreak;
        }
        return t;
    }

private:
    bool AtEnd() const { return m_i >= m_p.size(); }
    QChar Peek() const { return m_p[m_i]; }
    // The next character, both units of a pair together: whatever stands
    // before or after it takes the whole character.
    QStringView Take()
    {
        const qsizetype length = CompiledRegex::IsPairAt(m_p, m_i) ? 2 : 1;
        const QStringView c = m_p.sliced(m_i, length);
        m_i += length;
        return c;
    }
    static bool EndsSequence(QChar c) { return c == u'|' || c == u')' || c == u'}'; }

    // Alternatives up to closer (none at the top level).
    bool Alternation(QChar closer)
    {
        for (;;) {
            while (!AtEnd() && !EndsSequence(Peek())) {
                if (!Item())
                    return false;
            }
            if (AtEnd() || Peek() != u'|')
                break;
            m_out += u'|';
            ++m_i;
        }
        if (closer.isNull())
            return AtEnd();
        // An unclosed group fails: "(ab" reaches the end without its ).
        if (AtEnd() || Peek() != closer)
            return false;
        ++m_i;
        return true;
    }

    bool Item()
    {
        // The ! wraps one item, with its repeat, in a negative lookahead: "!a*b" gives (?!a*)b. A
        // ! before |, ), } or the end fails.
        if (Peek() == u'!') {
            ++m_i;
            if (AtEnd() || EndsSequence(Peek()))
                return false;
            m_out += QStringLiteral("(?!");
            if (!Item())
                return false;
            m_out += u')';
            return true;
        }
        if (!Atom())
            return false;
        // Each atom takes one repeat: in "a**" the second * reaches Atom and fails.
        if (!AtEnd() && (Peek() == u'*' || Peek() == u'+' || Peek() == u'?')) {
            m_out += Peek();
            ++m_i;
            if (!AtEnd() && Peek() == u'?') {
                m_out += u'?';
                ++m_i;
            }
        }
        return true;
    }

    bool Atom()
    {
        const QStringView c = Take();
        switch (c.front().unicode()) {
        case '(':
            m_out += QStringLiteral("(?:");
            if (!Alternation(u')'))
                return false;
            m_out += u')';
            return true;
        case '{':
            // Only { } capture, since ( ) becomes (?:...), so PCRE2's group numbers count the { }
            // alone.
            m_out += u'(';
            if (!Alternation(u'}'))
                return false;
            m_out += u')';
            return true;
        case '[': return Class();
        case '.': m_out += u'.'; return true;
        case '^': m_out += u'^'; return true;
        case '$':
            m_lineEnd = true;
            m_out += u'$';
            return true;
        case '*':
        case '+':
        case '?': return false; // nothing to repeat
        case '\\': {
            if (AtEnd())
                return false;
            const QStringView e = Take();
            // For example, \3 gives \g{4}; a non-ASCII digit falls through to the literal path.
            if (e.front().isDigit() && e.front().unicode() < 0x80) {
                // \0 is the text the first { } took: PCRE2 counts from 1.
                m_out += QStringLiteral("\\g{%1}").arg(e.front().digitValue() + 1);
                m_mayTakeBreak = true;
                return true;
            }
            const QString expanded = abbreviation(e.front());
            // Only the escape sets newline; a bare LF sets mayTakeBreak through Literal instead.
            m_newline |= e == u"n";
            m_mayTakeBreak |= e == u"q";
            if (!expanded.isEmpty())
                m_out += expanded;
            else
                Literal(e);
            return true;
        }
        default:
            Literal(c);
            return true;
        }
    }

    void Literal(QStringView c)
    {
        m_mayTakeBreak |= c == u"\r" || c == u"\n";
        // Non-ASCII characters go out as they are; "#" becomes \#.
        if (!isAsciiAlnum(c.front()) && c.front().unicode() < 0x80)
            m_out += u'\\';
        m_out += c;
    }

    // One member of a class as a code point; -1 at the end of the pattern.
    char32_t ClassChar()
    {
        if (AtEnd())
            return char32_t(-1);
        QStringView c = Take();
        // A backslash takes the next member as it is, so "[\]]" holds a ].
        if (c == u"\\") {
            if (AtEnd())
                return char32_t(-1);
            c = Take();
        }
        return c.size() == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c.front().unicode();
    }

    static QString Hex(char32_t u) { return QStringLiteral("\\x{%1}").arg(uint(u), 0, 16); }

    bool Class()
    {
        m_out += u'[';
        if (!AtEnd() && Peek() == u'^') {
            m_out += u'^';
            ++m_i;
            // A negated class may take CR and LF.
            m_mayTakeBreak = true;
        }
        bool empty = true;
        while (!AtEnd() && Peek() != u']') {
            const char32_t from = ClassChar();
            if (from == char32_t(-1))
                return false;
            char32_t to = from;
            // A - before ] is a member of its own: "[a-]" gives \x{61}\x{2d}. A reversed range
            // such as "[z-a]" fails.
            if (m_i + 1 < m_p.size() && Peek() == u'-' && m_p[m_i + 1] != u']') {
                ++m_i;
                to = ClassChar();
                if (to == char32_t(-1) || to < from)
                    return false;
            }
            // Ranges count too: one from tab to space takes both LF and CR.
            m_mayTakeBreak |= (from <= u'\r' && to >= u'\r') || (from <= u'\n' && to >= u'\n');
            m_out += Hex(from);
            if (to != from)
                m_out += u'-' + Hex(to);
            empty = false;
        }
        // An empty class "[]" fails, and so does one with no closing ].
        if (AtEnd() || empty)
            return false;
        ++m_i;
        m_out += u']';
        return true;
    }

    QStringView m_p;
    qsizetype m_i = 0;
    QString m_out;
    bool m_lineEnd = false;
    bool m_newline = false;
    bool m_mayTakeBreak = false;
};

} // namespace

AtlRegex::Translation AtlRegex::Translate(QStringView pattern)
{
    return Parser(pattern).Run();
}
