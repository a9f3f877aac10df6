#pragma once

#include "dadided/HtmlTokenizer.h"

#include <QStringView>

// Where a place of a page stands as a browser reads the page: in its text
// (a style element's rules among it), or in a tag, and there perhaps in an
// attribute's value, with the quote that value stands in. The clean-up's
// link scan finds its words wherever they stand; what it writes must leave
// the value it writes into whole (a style attribute's url( among them).
// Read once, from the start on, as the places are asked for in order.
class ValuePlaces
{
public:
    struct Place
    {
        bool inTag = false;
        bool inValue = false;
        char16_t quote = 0; // the value's quote; 0 for a value without one
        qsizetype valueStart = 0;
        qsizetype valueEnd = 0;
    };

    explicit ValuePlaces(QStringView text);

    // The place at pos; pos never goes back from one call to the next.
    Place At(qsizetype pos);

private:
    // The token that holds pos read: false when the page ended before it.
    bool ReadTo(qsizetype pos);
    void AfterStartTag();

    QStringView m_text;
    HtmlTokenizer m_tokenizer;
    HtmlTokenizer::Token m_token;
    bool m_read = false;
    bool m_ended = false;
};
