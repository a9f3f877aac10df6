/*
 * Finds the attributes through which an HTML page loads pictures and rewrites them in place by
 * position. readPictures walks the tags once, pairing each img with its own srcset values and
 * those of the source elements before it in its picture, and gathering the other source sets and
 * the links of SVG images. Resolve and KeepOnly turn these into edits, each replacing one span of
 * the page, which applied writes in a single pass; SplitSrcset and JoinSrcset read and write
 * srcset lists.
 */
#include "dadided/PictureSources.h"

#include "dadided/HtmlText.h"
#include "dadided/OpenElements.h"
#include "dadided/PageAddress.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

using Attribute = HtmlTokenizer::Attribute;
using Token = HtmlTokenizer::Token;

// One img of the page with the attributes that give its picture.
struct Img
{
    std::optional<Attribute> src;  // the first, as a browser takes it
    std::vector<Attribute> srcsets; // every one: the first counts, the others would once it went
    std::vector<Attribute> sourceSets; // of the source elements before it in its picture
};

struct Pictures
{
    std::vector<Img> imgs;
    std::vector<Attribute> otherSourceSets; // of source elements no img of a picture takes
    std::vector<Attribute> drawingLinks;    // every href and xlink:href of an SVG image
};

bool named(QStringView text, qsizetype start, qsizetype end, QLatin1String name)
{
    return end - start == name.size() && HtmlText::MatchAt(text, start, name);
}

std::vector<Attribute> attributesNamed(QStringView page, const Token &tag, QLatin1String name)
{
    std::vector<Attribute> found;
    for (const Attribute &attribute : tag.attributes) {
        if (named(page, attribute.nameStart, attribute.nameEnd, name))
            found.push_back(attribute);
    }
    return found;
}

// The img tags with their srcset and the source elements of their
// picture elements. A picture's img comes after its sources; a source
// that no img of its picture follows serves none.
Pictures readPictures(const QString &page)
{
    Pictures pictures;
    const QStringView text(page);
    bool inPicture = false;
    std::vector<Attribute> pending;
    // Sources still waiting when a picture starts or ends, or when the page ends, serve no img and
    // go to otherSourceSets.
    const auto leavePending = [&] {
        pictures.otherSourceSets.insert(pictures.otherSourceSets.end(), pending.begin(), pending.end());
        pending.clear();
    };
    OpenElements::ReadTags(text, [&](const Token &tag, HtmlElement::Name name) {
        const bool start = tag.kind == HtmlTokenizer::Kind::StartTag;
        // Start and end tags of a picture both flush what is pending; the start tag opens a
        // picture and the end tag closes it.
        if (name == HtmlElement::Name::Other && named(text, tag.nameStart, tag.nameEnd, QLatin1String("picture"))) {
            leavePending();
            inPicture = start;
            return;
        }
        if (!start)
            return;
        if (name == HtmlElement::Name::Image) {
            for (const QLatin1String link : {QLatin1String("href"), QLatin1String("xlink:href")}) {
                const std::vector<Attribute> links = attributesNamed(text, tag, link);
                pictures.drawingLinks.insert(pictures.drawingLinks.end(), links.begin(), links.end());
            }
            return;
        }
        if (name == HtmlElement::Name::Source) {
            const std::vector<Attribute> sets = attributesNamed(text, tag, QLatin1String("srcset"));
            // Inside a picture a source waits for the img that follows; outside one it serves
            // none.
            std::vector<Attribute> &into = inPicture ? pending : pictures.otherSourceSets;
            into.insert(into.end(), sets.begin(), sets.end());
            return;
        }
        if (name != HtmlElement::Name::Img)
            return;
        Img img;
        const std::vector<Attribute> sources = attributesNamed(text, tag, QLatin1String("src"));
        if (!sources.empty())
            img.src = sources.front();
        img.srcsets = attributesNamed(text, tag, QLatin1String("srcset"));
        // The img takes every source pending before it and pending starts over, so a second img of
        // the same picture gets none.
        img.sourceSets = std::move(pending);
        pending.clear();
        pictures.imgs.push_back(std::move(img));
    });
    leavePending();
    return pictures;
}

// A change of the page: the text from start to end becomes text.
struct Edit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

// The attribute's value written anew, whole, in double quotes.
Edit newValue(const Attribute &attribute, const QString &value)
{
    // A quoted value has its closing quote between valueEnd and end; the edit then starts one back
    // to cover the opening quote too, so src='a' and src=a both become src="...".
    const bool quoted = attribute.end > attribute.valueEnd;
    const qsizetype start = quoted ? attribute.valueStart - 1 : attribute.valueStart;
    return {start, attribute.end, QLatin1Char('"') + HtmlText::Escape(value) + QLatin1Char('"')};
}

// The attribute gone, the blank before it kept: nothing around it pairs anew.
Edit removal(const Attribute &attribute)
{
    // From the name to the value's end: the blank before the name stays, keeping the attributes on
    // either side apart.
    return {attribute.nameStart, attribute.end, {}};
}

QString applied(const QString &page, std::vector<Edit> edits)
{
    if (edits.empty())
        return page;
    // Edits are copied in order of start and must not overlap; the text between them is kept as it
    // stands.
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start < b.start; });
    QString out;
    out.reserve(page.size());
    qsizetype from = 0;
    for (const Edit &edit : edits) {
        out += QStringView(page).sliced(from, edit.start - from);
        out += edit.text;
        from = edit.end;
    }
    out += QStringView(page).sliced(from);
    return out;
}

QString valueOf(const QString &page, const Attribute &attribute)
{
    return page.mid(attribute.valueStart, attribute.valueEnd - attribute.valueStart);
}

// The value as a browser reads it (its character references decoded).
QString readValue(const QString &page, const Attribute &attribute)
{
    const QStringView value = QStringView(page).sliced(attribute.valueStart, attribute.valueEnd - attribute.valueStart);
    // A value without an ampersand holds no reference and is taken as it is.
    return value.contains(QLatin1Char('&')) ? HtmlText::Decode(value, true) : value.toString();
}

bool isAsciiBlank(QChar c)
{
    return c.unicode() < 0x80 && HtmlTokenizer::IsBlank(c.unicode());
}

// Only ASCII blanks are trimmed; other white space stays part of the address.
QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && isAsciiBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isAsciiBlank(text.back()))
        text.chop(1);
    return text;
}

// The src value resolved, where it is a relative address.
void resolveSource(const QString &page, const Attribute &attribute, const QUrl &base, std::vector<Edit> &edits)
{
    if (!attribute.hasValue)
        return;
    // A value with a scheme is left alone, and an edit is made only when resolving changes the
    // trimmed value.
    const QString address = trimmedBlanks(readValue(page, attribute)).toString();
    if (PageAddress::HasScheme(address))
        return;
    const QString resolved = PageAddress::Resolve(base, address);
    if (resolved != address)
        edits.push_back(newValue(attribute, resolved));
}

void resolveSrcset(const QString &page, const Attribute &attribute, const QUrl &base, std::vector<Edit> &edits)
{
    if (!attribute.hasValue)
        return;
    // Each candidate is resolved on its own; the attribute is rewritten, with its list joined
    // anew, only when any address changed.
    std::vector<PictureSources::Candidate> candidates = PictureSources::SplitSrcset(readValue(page, attribute));
    bool changed = false;
    for (PictureSources::Candidate &candidate : candidates) {
        const QString resolved = PageAddress::Resolve(base, candidate.address);
        changed = changed || resolved != candidate.address;
        candidate.address = resolved;
    }
    if (changed)
        edits.push_back(newValue(attribute, PictureSources::JoinSrcset(candidates)));
}

} // namespace

std::vector<HtmlTokenizer::Attribute> PictureSources::SourcesOf(const QString &page,
                                                               std::initializer_list<HtmlElement::Name> elements,
                                                               std::initializer_list<QLatin1String> names)
{
    std::vector<Attribute> sources;
    const QStringView text(page);
    // For each start tag of a listed element the names are tried in order, and the first attribute
    // with a name found decides: it is taken if it has a value and the tag is left either way, so
    // an href without a value hides an xlink:href.
    OpenElements::ReadStartTags(text, [&](const Token &tag, HtmlElement::Name name) {
        if (std::find(elements.begin(), elements.end(), name) == elements.end())
            return;
        for (const QLatin1String source : names) {
            for (const Attribute &attribute : tag.attributes) {
                if (!named(text, attribute.nameStart, attribute.nameEnd, source))
                    continue;
                if (attribute.hasValue)
                    sources.push_back(attribute);
                return;
            }
        }
    });
    return sources;
}

std::vector<HtmlTokenizer::Attribute> PictureSources::ImgSources(const QString &page)
{
    return SourcesOf(page, {HtmlElement::Name::Img}, {QLatin1String("src")});
}

QString PictureSources::Resolve(const QString &page, const QString &baseAddress)
{
    const QUrl base = PageAddress::BaseUrl(baseAddress);
    // An invalid base leaves the page as it is.
    if (!base.isValid())
        return page;
    const Pictures pictures = readPictures(page);
    std::vector<Edit> edits;
    for (const Img &img : pictures.imgs) {
        if (img.src)
            resolveSource(page, *img.src, base, edits);
        // Only an img's first srcset is resolved, since only it counts; its picture's sources and
        // the sources outside any picture are resolved as well.
        if (!img.srcsets.empty())
            resolveSrcset(page, img.srcsets.front(), base, edits);
        for (const Attribute &set : img.sourceSets)
            resolveSrcset(page, set, base, edits);
    }
    for (const Attribute &set : pictures.otherSourceSets)
        resolveSrcset(page, set, base, edits);
    for (const Attribute &link : pictures.drawingLinks)
        resolveSource(page, link, base, edits);
    return applied(page, std::move(edits));
}

std::vector<HtmlTokenizer::Attribute> PictureSources::DrawingSources(const QString &page)
{
    // SVG's href before the xlink:href of old, as a browser takes them.
    return SourcesOf(page, {HtmlElement::Name::Image}, {QLatin1String("href"), QLatin1String("xlink:href")});
}

QString PictureSources::KeepOnly(const QString &page, const QMap<QString, QString> &kept)
{
    if (kept.isEmpty())
        return page;
    std::vector<Edit> edits;
    for (const Img &img : readPictures(page).imgs) {
        if (!img.src)
            continue;
        // The map is looked up by the src value as written in the page, before its references are
        // decoded.
        const auto value = kept.constFind(valueOf(page, *img.src));
        if (value == kept.cend())
            continue;
        // A value that reads as it stood is left as written.
        if (*value != HtmlText::Decode(valueOf(page, *img.src), true))
            edits.push_back(newValue(*img.src, *value));
        // Once its picture is kept, every srcset of the img and every source of its picture goes,
        // so the view can load nothing else in its place.
        for (const Attribute &set : img.srcsets)
            edits.push_back(removal(set));
        for (const Attribute &set : img.sourceSets)
            edits.push_back(removal(set));
    }
    return applied(page, std::move(edits));
}

std::vector<PictureSources::Candidate> PictureSources::SplitSrcset(QStringView srcset)
{
    std::vector<Candidate> candidates;
    qsizetype pos = 0;
    const qsizetype n = srcset.size();
    while (true) {
        // Blanks and commas between candidates are skipped.
        while (pos < n && (isAsciiBlank(srcset[pos]) || srcset[pos] == QLatin1Char(',')))
            ++pos;
        if (pos >= n)
            break;
        const qsizetype start = pos;
        // An address runs to the next blank, so "a.png,b.png" is one address, while "a.png, b.png"
        // gives two candidates without descriptors.
        while (pos < n && !isAsciiBlank(srcset[pos]))
            ++pos;
        QStringView address = srcset.sliced(start, pos - start);
        Candidate candidate;
        if (address.endsWith(QLatin1Char(','))) {
            // "a.png," has no descriptors.
            while (address.endsWith(QLatin1Char(',')))
                address.chop(1);
        } else {
            // The descriptors run to the next comma outside parentheses.
            const qsizetype from = pos;
            int depth = 0;
            // Commas inside parentheses belong to the descriptors: in "a.png (x, y), b.png" the
            // first candidate's descriptors are "(x, y)".
            for (; pos < n; ++pos) {
                const QChar c = srcset[pos];
                if (c == QLatin1Char('('))
                    ++depth;
                else if (c == QLatin1Char(')') && depth > 0)
                    --depth;
                else if (c == QLatin1Char(',') && depth == 0)
                    break;
            }
            candidate.descriptors = trimmedBlanks(srcset.sliced(from, pos - from)).toString();
        }
        candidate.address = address.toString();
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

QString PictureSources::JoinSrcset(const std::vector<Candidate> &candidates)
{
    QStringList parts;
    for (const Candidate &candidate : candidates)
        parts.append(candidate.descriptors.isEmpty() ? candidate.address
                                                     : candidate.address + QLatin1Char(' ') + candidate.descriptors);
    // Each candidate is its address alone or its address, a blank and its descriptors, and they
    // are joined with a comma and a blank.
    return parts.join(QLatin1String(", "));
}
