#pragma once

#include "store/codec/CodeNames.h"
#include "store/codec/Iso2022Jp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QStringView>

#include <functional>

class CodeForms;

// What a paper's file held in a form other than the one its code writes,
// so that the file is written back as it was: the characters its code holds
// in more than one form (CodeForms), each with the form the file held, and
// ISO-2022-JP's escapes (Iso2022Jp::Style). A character the file held in
// more than one form is written in the code's own. The forms are of one
// code: written in another, the text takes that code's own forms.
class HeldForms
{
public:
    HeldForms() = default;

    // The forms of a paper's bytes in code, whose reading (strays marked) is
    // text.
    static HeldForms Find(const CodeNames::Code &code, QByteArrayView bytes, QStringView text);

    // For a reading that finds them itself (ISO-2022-JP's, in its EUC-JP
    // sequences): a character read from sequence.
    void Note(char16_t character, QByteArrayView sequence);
    void SetEscapes(const Iso2022Jp::Style &escapes) { m_escapes = escapes; }

    bool IsOf(const CodeNames::Code &code) const;
    const Iso2022Jp::Style &Escapes() const { return m_escapes; }
    // The bytes of text without marks: each character of a form held in that
    // form, the runs between them through encode (complete: as
    // Iconv::encode's).
    QByteArray Write(QStringView text, const std::function<QByteArray(QStringView, bool *)> &encode,
                     bool *complete) const;

    bool operator==(const HeldForms &other) const
    {
        return m_code == other.m_code && m_forms == other.m_forms && m_escapes == other.m_escapes;
    }

private:
    static QByteArray KeyOf(const CodeNames::Code &code);
    // Only the forms other than the code's own stay.
    void Finish();

    QByteArray m_code;
    const CodeForms *m_table = nullptr;
    QHash<char16_t, QByteArray> m_forms; // while reading, empty: the code's own form, or more than one
    Iso2022Jp::Style m_escapes;
};
