#include "store/CompiledRegex.h"

#include "store/codec/StrayBytes.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// The JIT's stack of this thread: from 32 KB up to 512 KB, as deep as
// QRegularExpression lets a match go.
pcre2_jit_stack *threadJitStack(void *)
{
    thread_local const std::unique_ptr<pcre2_jit_stack, decltype(&pcre2_jit_stack_free)> stack(
        pcre2_jit_stack_create(32 * 1024, 512 * 1024, nullptr), &pcre2_jit_stack_free);
    return stack.get();
}

// One match context for every match: it only names the stack above.
pcre2_match_context *matchContext()
{
    static const std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context = [] {
        std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> c(
            pcre2_match_context_create(nullptr), &pcre2_match_context_free);
        pcre2_jit_stack_assign(c.get(), &threadJitStack, nullptr);
        return c;
    }();
    return context.get();
}

} // namespace

CompiledRegex::CompiledRegex(const QString &pattern, int options)
{
    uint32_t flags = PCRE2_UTF | PCRE2_MULTILINE;
    if (options & Caseless)
        flags |= PCRE2_CASELESS;
    if (options & DotAll)
        flags |= PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), flags,
                                     &error, &errorOffset, nullptr);
    if (!code)
        return;
    // Without JIT (not built for this machine) the engine interprets.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    m_code.reset(code, &pcre2_code_free);
}

CompiledRegex::Subject::Subject(const CompiledRegex &regex, QStringView text)
    : m_code(regex.m_code)
    , m_text(text)
{
    if (!m_code)
        return;
    // The engine takes only well-formed UTF-16.
    if (StrayBytes::FindLone(text) >= 0) {
        m_repaired = StrayBytes::LoneAs(text.toString(), QChar::ReplacementCharacter);
        m_text = m_repaired;
    }
    m_data = pcre2_match_data_create_from_pattern(m_code.get(), nullptr);
}

CompiledRegex::Subject::~Subject()
{
    pcre2_match_data_free(m_data);
}

bool CompiledRegex::IsPairAt(QStringView text, qsizetype i)
{
    return i >= 0 && i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

CompiledRegex::Match CompiledRegex::Subject::First(qsizetype begin, qsizetype end, qsizetype at)
{
    if (!m_data || begin < 0 || end > m_text.size() || at < begin || at > end)
        return {};
    // A start inside a surrogate pair finds nothing, as the engine's own
    // check of the start says.
    if (at > begin && at < end && IsPairAt(m_text, at - 1))
        return {};
    const int rc = pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(m_text.utf16() + begin),
                               PCRE2_SIZE(end - begin), PCRE2_SIZE(at - begin), PCRE2_NO_UTF_CHECK, m_data,
                               matchContext());
    if (rc == PCRE2_ERROR_NOMATCH)
        return {};
    if (rc < 0)
        return {-1, 0, true};
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(m_data);
    return {begin + qsizetype(ovector[0]), qsizetype(ovector[1] - ovector[0]), false};
}
