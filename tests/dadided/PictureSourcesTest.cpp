#include "dadided/PictureSources.h"
#include "tests/dadided/CaptureTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString kBase = QStringLiteral("http://h.example/dir/page.html");

} // namespace

TEST(PictureSourcesTest, RelativePictureAddressesResolveAsABrowserResolvesThem)
{
    const struct
    {
        const char *page;
        const char *resolved;
        const char *base = nullptr; // kBase when none
    } cases[] = {
        // As both browsers copy a picture with a srcset.
        {R"(<img src="http://h.example/dir/img/set1.png" srcset="img/set1.png 1x, img/set2.png 2x">)",
         R"(<img src="http://h.example/dir/img/set1.png" srcset="http://h.example/dir/img/set1.png 1x, http://h.example/dir/img/set2.png 2x">)"},
        // A picture's sources, widths, an address ending in its comma, a
        // descriptor holding one, references and a scheme-relative address.
        {R"(<picture><source srcset="a.webp 480w,/b.webp 960w" type="image/webp"><img src="c.png"></picture>)",
         R"(<picture><source srcset="http://h.example/dir/a.webp 480w, http://h.example/b.webp 960w" type="image/webp"><img src="http://h.example/dir/c.png"></picture>)"},
        {"<img srcset=\"x.png, y.png 2x,\" src=\"data:image/png;base64,AA\">",
         R"(<img srcset="http://h.example/dir/x.png, http://h.example/dir/y.png 2x" src="data:image/png;base64,AA">)"},
        {R"(<img srcset="p.png?a=1&amp;b=2 1x, //cdn.example/q.png 2x">)",
         R"(<img srcset="http://h.example/dir/p.png?a=1&amp;b=2 1x, http://cdn.example/q.png 2x">)"},
        // A src behind another value the link scan took (data-src).
        {"<img data-src=\"http://h.example/dir/late.png\" src=late.png alt=x>",
         "<img data-src=\"http://h.example/dir/late.png\" src=\"http://h.example/dir/late.png\" alt=x>"},
        // An origin alone is its site's root, never a host of the path.
        {R"(<img srcset="img/set2.png 2x">)", R"(<img srcset="http://127.0.0.1:18712/img/set2.png 2x">)",
         "http://127.0.0.1:18712"},
        // Absolute, data and script addresses, text and comments stay.
        {R"(<img src="https://o.example/a.png" srcset="https://o.example/b.png 2x, data:image/gif;base64,R0 3x">)",
         R"(<img src="https://o.example/a.png" srcset="https://o.example/b.png 2x, data:image/gif;base64,R0 3x">)"},
        {R"(<!-- <img src="c.png"> --><p>srcset="d.png"</p><textarea><img src=e.png></textarea>)",
         R"(<!-- <img src="c.png"> --><p>srcset="d.png"</p><textarea><img src=e.png></textarea>)"},
        // Past foreign content the page is read as a browser's tree reads it:
        // an img leaves an svg, a textarea's text is still text.
        {R"(<svg><style><img src="f.png"></style></svg><textarea><img src=g.png></textarea>)",
         R"(<svg><style><img src="http://h.example/dir/f.png"></style></svg><textarea><img src=g.png></textarea>)"},
        // Without a base there is nothing to resolve against.
        {R"(<img src="c.png">)", R"(<img src="c.png">)", ""},
    };
    for (const auto &c : cases) {
        const QString base = c.base ? QString::fromUtf8(c.base) : kBase;
        EXPECT_EQ(PictureSources::Resolve(QString::fromUtf8(c.page), base), QString::fromUtf8(c.resolved)) << c.page;
    }
}

TEST(PictureSourcesTest, AnImgWhosePictureWasKeptShowsOnlyThatOne)
{
    const QMap<QString, QString> kept{{QStringLiteral("http://h.example/a.png"), QStringLiteral("p.files/a.png")}};
    const struct
    {
        const char *page;
        const char *kept;
    } cases[] = {
        {R"(<img src="http://h.example/a.png" srcset="http://h.example/a.png 1x, http://h.example/a2.png 2x" alt="a">)",
         R"(<img src="p.files/a.png"  alt="a">)"},
        // Every srcset goes: a second one would count once the first went.
        {R"(<img srcset=x.png src=http://h.example/a.png SRCSET="y.png 2x">)", R"(<img  src="p.files/a.png" >)"},
        // The sources of its picture go with it; another picture's stay.
        {R"x(<picture><source srcset="http://h.example/a.webp" type="image/webp"><source media="(min-width: 9em)" srcset="b.png"><img src="http://h.example/a.png"></picture>)x"
         R"(<picture><source srcset="http://h.example/c.webp"><img src="http://h.example/c.png"></picture>)",
         R"x(<picture><source  type="image/webp"><source media="(min-width: 9em)" ><img src="p.files/a.png"></picture>)x"
         R"(<picture><source srcset="http://h.example/c.webp"><img src="http://h.example/c.png"></picture>)"},
        // A picture that was not kept keeps every address.
        {R"(<img src="http://h.example/c.png" srcset="http://h.example/c2.png 2x">)",
         R"(<img src="http://h.example/c.png" srcset="http://h.example/c2.png 2x">)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PictureSources::KeepOnly(QString::fromUtf8(c.page), kept), QString::fromUtf8(c.kept)) << c.page;
}
