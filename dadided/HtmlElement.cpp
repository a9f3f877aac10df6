/*
 * Maps element names, in any ASCII case, to HtmlElement::Name and gives each name its tree-builder
 * flags. kElements is the single source for both: flagsByName turns it into the kFlags array
 * indexed by Name, and NameTable packs each name into a two-word Key and places it in a 512-slot
 * open-addressed table with linear probing. Lookup builds that table once, on its first call, and
 * Find packs the asked name the same way and probes until it meets the key or an empty slot.
 */
#include "dadided/HtmlElement.h"

#include <array>

namespace HtmlElement {

namespace {

// One row per element the tree builder treats apart; Name::Other has no row, and that lets it mark
// an empty slot in NameTable.
struct Entry
{
    const char *name; // in lower case
    Name element;
    // Bits of HtmlElement::Flag, or 0 when the element only needs to be recognised by name.
    quint32 flags;
};

constexpr Entry kElements[] = {
    {"a", Name::A, Formatting | InScopeEnd},
    {"address", Name::Address, Special | InScopeEnd | ClosesP},
    {"animate", Name::Animate, 0},
    {"animatemotion", Name::AnimateMotion, 0},
    {"animatetransform", Name::AnimateTransform, 0},
    {"annotation-xml", Name::AnnotationXml, 0},
    {"applet", Name::Applet, Special | Scope | InScopeEnd},
    {"area", Name::Area, Void | Special},
    {"article", Name::Article, Special | InScopeEnd | ClosesP},
    {"aside", Name::Aside, Special | InScopeEnd | ClosesP},
    {"audio", Name::Audio, 0},
    {"b", Name::B, Formatting | Breakout | InScopeEnd},
    {"base", Name::Base, Void | Special},
    {"basefont", Name::BaseFont, Void | Special},
    {"bgsound", Name::BgSound, Void | Special},
    {"big", Name::Big, Formatting | Breakout | InScopeEnd},
    {"blockquote", Name::BlockQuote, Special | Breakout | InScopeEnd | ClosesP},
    {"body", Name::Body, Special | Breakout},
    {"br", Name::Br, Void | Special | Breakout},
    {"button", Name::Button, Special | InScopeEnd},
    {"caption", Name::Caption, Special | Scope | TablePart},
    {"center", Name::Center, Special | Breakout | InScopeEnd | ClosesP},
    {"code", Name::Code, Formatting | Breakout | InScopeEnd},
    {"col", Name::Col, Void | Special},
    {"colgroup", Name::ColGroup, Special | TablePart},
    {"dd", Name::Dd, Special | Breakout | InScopeEnd | ClosesP},
    {"desc", Name::Desc, 0},
    {"details", Name::Details, Special | InScopeEnd | ClosesP},
    {"dialog", Name::Dialog, InScopeEnd | ClosesP},
    {"dir", Name::Dir, Special | InScopeEnd | ClosesP},
    {"div", Name::Div, Special | Breakout | InScopeEnd | ClosesP},
    {"dl", Name::Dl, Special | Breakout | InScopeEnd | ClosesP},
    {"dt", Name::Dt, Special | Breakout | InScopeEnd | ClosesP},
    {"em", Name::Em, Formatting | Breakout | InScopeEnd},
    {"embed", Name::Embed, Void | Special | Breakout},
    {"fieldset", Name::FieldSet, Special | InScopeEnd | ClosesP},
    {"figcaption", Name::FigCaption, Special | InScopeEnd | ClosesP},
    {"figure", Name::Figure, Special | InScopeEnd | ClosesP},
    {"font", Name::Font, Formatting | InScopeEnd},
    {"footer", Name::Footer, Special | InScopeEnd | ClosesP},
    {"foreignobject", Name::ForeignObject, 0},
    {"form", Name::Form, Special | InScopeEnd | ClosesP},
    {"frame", Name::Frame, Void | Special},
    {"frameset", Name::FrameSet, Special},
    {"h1", Name::H1, Special | Breakout | Heading | ClosesP},
    {"h2", Name::H2, Special | Breakout | Heading | ClosesP},
    {"h3", Name::H3, Special | Breakout | Heading | ClosesP},
    {"h4", Name::H4, Special | Breakout | Heading | ClosesP},
    {"h5", Name::H5, Special | Breakout | Heading | ClosesP},
    {"h6", Name::H6, Special | Breakout | Heading | ClosesP},
    {"head", Name::Head, Special | Breakout},
    {"header", Name::Header, Special | InScopeEnd | ClosesP},
    {"hgroup", Name::HGroup, Special | InScopeEnd | ClosesP},
    {"hr", Name::Hr, Void | Special | Breakout | ClosesP},
    {"html", Name::Html, Special | Scope | TableScope},
    {"i", Name::I, Formatting | Breakout | InScopeEnd},
    {"iframe", Name::IFrame, Special},
    {"image", Name::Image, Void},
    {"img", Name::Img, Void | Special | Breakout},
    {"input", Name::Input, Void | Special},
    {"keygen", Name::KeyGen, Void | Special},
    {"li", Name::Li, Special | Breakout | ClosesP},
    {"link", Name::Link, Void | Special},
    {"listing", Name::Listing, Special | Breakout | InScopeEnd | ClosesP},
    {"main", Name::Main, Special | InScopeEnd | ClosesP},
    {"malignmark", Name::MAlignMark, 0},
    {"marquee", Name::Marquee, Special | Scope | InScopeEnd},
    {"math", Name::Math, 0},
    {"menu", Name::Menu, Special | Breakout | InScopeEnd | ClosesP},
    {"meta", Name::Meta, Void | Special | Breakout},
    {"mglyph", Name::MGlyph, 0},
    {"mi", Name::Mi, 0},
    {"mn", Name::Mn, 0},
    {"mo", Name::Mo, 0},
    {"ms", Name::Ms, 0},
    {"mtext", Name::MText, 0},
    {"nav", Name::Nav, Special | InScopeEnd | ClosesP},
    {"nobr", Name::NoBr, Formatting | Breakout | InScopeEnd},
    {"noembed", Name::NoEmbed, Special},
    {"noframes", Name::NoFrames, Special},
    {"noscript", Name::NoScript, Special},
    {"object", Name::Object, Special | Scope | InScopeEnd},
    {"ol", Name::Ol, Special | Breakout | InScopeEnd | ClosesP},
    {"optgroup", Name::OptGroup, 0},
    {"option", Name::Option, 0},
    {"p", Name::P, Special | Breakout | ClosesP},
    {"param", Name::Param, Void | Special},
    {"plaintext", Name::PlainText, Special | ClosesP},
    {"pre", Name::Pre, Special | Breakout | InScopeEnd | ClosesP},
    {"ruby", Name::Ruby, Breakout},
    {"s", Name::S, Formatting | Breakout | InScopeEnd},
    {"script", Name::Script, Special},
    {"search", Name::Search, Special | InScopeEnd | ClosesP},
    {"section", Name::Section, Special | InScopeEnd | ClosesP},
    {"select", Name::Select, Special | InScopeEnd},
    {"set", Name::Set, 0},
    {"small", Name::Small, Formatting | Breakout | InScopeEnd},
    {"source", Name::Source, Void | Special},
    {"span", Name::Span, Breakout},
    {"strike", Name::Strike, Formatting | Breakout | InScopeEnd},
    {"strong", Name::Strong, Formatting | Breakout | InScopeEnd},
    {"style", Name::Style, Special},
    {"sub", Name::Sub, Breakout},
    {"summary", Name::Summary, Special | InScopeEnd | ClosesP},
    {"sup", Name::Sup, Breakout},
    {"svg", Name::Svg, 0},
    {"table", Name::Table, Special | Scope | TableScope | Breakout | TablePart | ClosesP},
    {"tbody", Name::TBody, Special | TablePart},
    {"td", Name::Td, Special | Scope | TablePart},
    {"template", Name::Template, Special | Scope | TableScope},
    {"textarea", Name::TextArea, Special},
    {"tfoot", Name::TFoot, Special | TablePart},
    {"th", Name::Th, Special | Scope | TablePart},
    {"thead", Name::THead, Special | TablePart},
    {"title", Name::Title, Special},
    {"tr", Name::Tr, Special | TablePart},
    {"track", Name::Track, Void | Special},
    {"tt", Name::Tt, Formatting | Breakout | InScopeEnd},
    {"u", Name::U, Formatting | Breakout | InScopeEnd},
    {"ul", Name::Ul, Special | Breakout | InScopeEnd | ClosesP},
    {"var", Name::Var, Breakout},
    {"video", Name::Video, 0},
    {"wbr", Name::Wbr, Void | Special},
    {"xmp", Name::Xmp, Special | ClosesP},
};

// Indexed by the enum's value, so Flags(name) is one array read; any Name with no row, Other among
// them, keeps 0 and answers false to every Is().
constexpr std::array<quint32, size_t(Name::Count)> flagsByName()
{
    std::array<quint32, size_t(Name::Count)> flags = {};
    for (const Entry &entry : kElements)
        flags[size_t(entry.element)] = entry.flags;
    return flags;
}

// Sixteen characters fill both eight-byte words of a Key; "animatetransform" is exactly that long.
constexpr int kLongestName = 16;

// A name of up to 16 ASCII characters in lower case, as two numbers: names
// are compared and hashed without a loop.
struct Key
{
    quint64 low = 0;
    quint64 high = 0;
    bool operator==(const Key &) const = default;
};

// The names in a table of their own, found in one or two probes: most
// tags of a page are looked up.
class NameTable
{
public:
    // Packs each name one byte per character, low word for characters 0 to 7 and high word for 8
    // to 15. For example "h1" gives low 0x3168 ('h' in byte 0, '1' in byte 1) and high 0, and "H1"
    // packs to the same key because of the | 0x20.
    NameTable()
    {
        for (const Entry &entry : kElements) {
            Key key;
            for (size_t i = 0; entry.name[i]; ++i)
                (i < 8 ? key.low : key.high) |= quint64(quint8(entry.name[i]) | 0x20) << (8 * (i % 8));
            quint32 slot = Hash(key);
            // Linear probing: on a collision the entry takes the next free slot, wrapping at
            // kSlots, so Find must walk the same run.
            while (m_slots[slot].element != Name::Other)
                slot = (slot + 1) % kSlots;
            m_slots[slot] = {key, entry.element};
        }
    }

    Name Find(QStringView name) const
    {
        // A longer name cannot be packed into a Key, and no table name is empty or longer than 16
        // characters, so neither can match.
        if (name.isEmpty() || name.size() > kLongestName)
            return Name::Other;
        // Eight characters to a number, lower case by one bit: the names
        // are letters, digits and "-", which it leaves as they are, and
        // what it would turn into one of those (below "-" or beyond ASCII)
        // is in no name.
        Key key;
        // Reads the UTF-16 units directly; the packing below uses only their low byte after the
        // checks on them.
        const char16_t *p = reinterpret_cast<const char16_t *>(name.utf16());
        const qsizetype n = name.size();
        bool foreign = false;
        for (qsizetype i = 0; i < n; ++i) {
            // A unit of 0x80 or more would spread past its byte into the next one, and a control
            // character with 0x20 set could become a digit or "-". Either makes the key
            // meaningless, so the loop still finishes but the result is discarded.
            foreign = foreign || p[i] < u'-' || p[i] >= 0x80;
            (i < 8 ? key.low : key.high) |= quint64(p[i] | 0x20) << (8 * (i % 8));
        }
        if (foreign)
            return Name::Other;
        // The table holds far fewer names than slots, so every probe run ends at an empty slot and
        // the loop stops even for a name that is absent.
        for (quint32 slot = Hash(key); m_slots[slot].element != Name::Other; slot = (slot + 1) % kSlots) {
            // Comparing both words compares every character; unused bytes are zero in both keys,
            // so "h1" cannot match a longer name that starts with it.
            if (m_slots[slot].key == key)
                return m_slots[slot].element;
        }
        return Name::Other;
    }

private:
    // Must stay at 2 to the power of the bits Hash keeps; it is 9 bits for 512 slots.
    static constexpr quint32 kSlots = 512;

    struct Slot
    {
        Key key;
        Name element = Name::Other;
    };

    // Multiplies each word by an odd constant and mixes the two. The top bits of a product depend
    // on all bits of the word, so they become the slot.
    static quint32 Hash(const Key &key)
    {
        const quint64 mixed = (key.low * 0x9E3779B97F4A7C15ull) ^ (key.high * 0xC2B2AE3D27D4EB4Full);
        // Shifting a 64-bit value right by 55 leaves 9 bits, a slot from 0 to 511.
        return quint32(mixed >> 55); // 9 bits
    }

    // Value-initialised, so each slot starts with element Other, which means empty.
    std::array<Slot, kSlots> m_slots = {};
};

} // namespace

// Filled from a constexpr function, so the array has its values without running any code at
// start-up.
const std::array<quint32, size_t(Name::Count)> kFlags = flagsByName();

Name Lookup(QStringView name)
{
    // A function-local static, built on the first call and once only, with thread-safe
    // initialisation as C++ guarantees; every later call shares the same table.
    static const NameTable names;
    return names.Find(name);
}

} // namespace HtmlElement
