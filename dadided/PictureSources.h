#pragma once

#include "dadided/HtmlElement.h"
#include "dadided/HtmlTokenizer.h"

#include <QMap>
#include <QString>

#include <initializer_list>
#include <vector>

// The addresses a browser may load for the pictures of a page, as it reads
// the page: an img element's src and the candidates of its srcset, which it
// prefers, and the srcset of the source elements before the img in its
// picture element, which it prefers to both. A paper shows the picture the
// station kept only when none of the others can be taken instead.
class PictureSources
{
public:
    // The src attribute of each img tag (the first of a tag, as a browser
    // takes it), in the page's order.
    static std::vector<HtmlTokenizer::Attribute> ImgSources(const QString &page);
    // The address of each start tag of the elements, as a browser reads the
    // page: the first attribute of the first of the names the tag has (one
    // without a value gives none).
    static std::vector<HtmlTokenizer::Attribute> SourcesOf(const QString &page,
                                                           std::initializer_list<HtmlElement::Name> elements,
                                                           std::initializer_list<QLatin1String> names);

    // The page with every relative picture address resolved against base
    // (PageAddress::Resolve): the src of img tags, the candidates of the
    // srcset of img and source tags, and the href (and xlink:href) of the
    // image elements of SVG drawings. Inside a paper a relative address
    // would name a file beside the paper, never the page's picture.
    static QString Resolve(const QString &page, const QString &base);

    // The picture of each image element of an SVG drawing: its href, else
    // its xlink:href, as a browser takes it. The station keeps none of
    // them: a drawing's pictures stay on the web.
    static std::vector<HtmlTokenizer::Attribute> DrawingSources(const QString &page);

    // The page with the src value of every img tag that is a key of kept
    // replaced by its value (written whole in double quotes, unless the
    // value reads as the page's does). Such an img
    // loses its srcset, and the source elements before it in its picture
    // theirs: the picture kept is the one shown.
    static QString KeepOnly(const QString &page, const QMap<QString, QString> &kept);

    // A srcset's candidates: each address with its descriptors ("2x",
    // "480w"), as a browser splits the list.
    struct Candidate
    {
        QString address;
        QString descriptors;
    };
    static std::vector<Candidate> SplitSrcset(QStringView srcset);
    static QString JoinSrcset(const std::vector<Candidate> &candidates);
};
