#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// Finds the image links of a saved page in its own bytes: the values of the
// "src" and "background" attributes of its tags. The bytes are walked in
// the page's code, character by character, without decoding the page, so a
// rewrite can replace the link values and leave every other byte as it was.
class ImageLinkScanner
{
public:
    // A link value's bytes (quotes excluded).
    struct Link
    {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    struct Result
    {
        std::vector<Link> links;
        bool htmlTag = false; // an "html" tag was met
        bool utf16 = false;
        bool bigEndian = false; // UTF-16 as the byte-order mark or the code says

        // An ASCII text (a new link value) as bytes of the page's code.
        QByteArray Encode(const QByteArray &ascii) const;
    };

    // The scanner for a code; none for a code whose byte layout it does not
    // know (it then cannot tell markup from the bytes of other characters).
    static std::optional<ImageLinkScanner> ForCharset(const QString &charset);

    Result Scan(QByteArrayView bytes) const;

    enum class Layout {
        Ascii,    // ASCII bytes are always ASCII characters (UTF-8, EUC, single-byte codes)
        LeadByte, // a lead byte takes the next byte with it (Shift_JIS, GBK, Big5, UHC, Johab)
        Iso2022,  // escape sequences switch between ASCII and other sets
        Utf16,    // 16-bit units
    };

private:
    struct LeadRange
    {
        int low;
        int high;
    };

    ImageLinkScanner(Layout layout, std::vector<LeadRange> leads = {}, bool bigEndian = false)
        : m_layout(layout), m_leads(std::move(leads)), m_bigEndian(bigEndian)
    {
    }

    // Steps through the bytes one character at a time.
    class Walker;

    Layout m_layout;
    std::vector<LeadRange> m_leads;
    bool m_bigEndian;
};
