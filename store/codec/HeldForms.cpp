/*
 * Records, for one paper, the bytes its file used for characters its code can write in more than
 * one form, so that saving reproduces them. Find keys the record to the code and collects notes,
 * either by the table's walk or through the ISO-2022-JP reader calling Note and SetEscapes. Finish
 * then keeps only the forms other than the code's own. Write splices those held bytes between runs
 * written by the caller's encoder.
 */
#include "store/codec/HeldForms.h"

#include "store/codec/CodeForms.h"
#include "store/codec/EucJp.h"
#include "store/codec/SingleByte.h"

#include <bitset>
#include <memory>

HeldForms HeldForms::Find(const CodeNames::Code &code, QByteArrayView bytes, QStringView text)
{
    HeldForms held;
    held.m_code = KeyOf(code);
    // UTF-16, UTF-8, autodetected or unnamed codes hold one form for each character. Only the key
    // is kept for them.
    if (code.utf16 || code.autodetect || code.iconv == "UTF-8" || code.iconv.isEmpty())
        return held;
    if (code.isoJis) {
        held.m_table = CodeForms::Of(EucJp::kIconvCode);
        // The reader calls Note for its double-byte sequences, which the EUC-JP-MS table reads.
        Iso2022Jp::read(bytes, StrayRead::Mark, nullptr, &held);
    } else if (!SingleByte::Of(code.iconv)) {
        held.m_table = CodeForms::Of(code.iconv);
        // The byte walk runs only where AnyIn finds something in the text.
        if (held.m_table && held.m_table->AnyIn(text))
            held.m_table->ForEach(bytes, [&](char16_t c, QByteArrayView sequence) { held.Note(c, sequence); });
    }
    held.Finish();
    return held;
}

void HeldForms::Note(char16_t character, QByteArrayView sequence)
{
    if (!m_table)
        return;
    // Only a sequence the table reads as the same character counts, so a stray's mark is never
    // noted.
    const char16_t c = m_table->CharacterOf(sequence);
    if (c != character)
        return;
    const auto it = m_forms.find(c);
    // On first sight, the own form is stored empty and any other form is stored as is. A later
    // sequence that differs clears the entry, and an empty entry stays empty, so a file mixing
    // forms is written in the code's own.
    const bool own = sequence == m_table->OwnForm(c);
    if (it == m_forms.end())
        m_forms.insert(c, own ? QByteArray() : sequence.toByteArray());
    else if (*it != sequence)
        it->clear();
}

void HeldForms::Finish()
{
    // Leaves only held non-own forms, so an empty map makes Write a single encode.
    m_forms.removeIf([](const auto &form) { return form.value().isEmpty(); });
}

QByteArray HeldForms::KeyOf(const CodeNames::Code &code)
{
    // The same iconv name read as ISO-2022-JP gets a key of its own.
    return code.iconv + (code.isoJis ? "/jis" : "");
}

bool HeldForms::IsOf(const CodeNames::Code &code) const
{
    return m_code == KeyOf(code);
}

QByteArray HeldForms::Write(QStringView text, const std::function<QByteArray(QStringView, bool *)> &encode,
                            bool *complete) const
{
    if (m_forms.isEmpty())
        return encode(text, complete);
    if (complete)
        *complete = true;
    // A bit a character: the paper's text is looked through unit by unit.
    const auto held = std::make_unique<std::bitset<0x10000>>();
    for (auto it = m_forms.cbegin(); it != m_forms.cend(); ++it)
        held->set(it.key());
    QByteArray out;
    qsizetype start = 0;
    // Encodes the run from start to end, and any run that lacks a character clears *complete.
    const auto flush = [&](qsizetype end) {
        if (end == start)
            return;
        bool whole = true;
        out += encode(text.sliced(start, end - start), &whole);
        if (complete && !whole)
            *complete = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!held->test(text[i].unicode()))
            continue;
        flush(i);
        // Text "aXb" with X held as bytes S gives encode("a"), then S, then encode("b").
        out += m_forms.value(text[i].unicode());
        start = i + 1;
    }
    flush(text.size());
    return out;
}
