#pragma once

#include <QString>

// Page shapes whose script a browser runs on its own (no click), each
// telling that it ran: the title becomes "ran" and "ran" is logged.
struct PageShape
{
    const char *name;
    const char *html; // "RUN" stands for the script
};

inline constexpr PageShape kPageShapes[] = {
    // Comments a browser ends where they begin, or at "--!>".
    {"the shortest comment", "<p>a</p><!--><img src=x onerror=\"RUN\">-->"},
    {"a comment of three dashes", "<p>a</p><!---><img src=x onerror=\"RUN\">-->"},
    {"a comment ended by --!>", "<!-- a --!><img src=x onerror=\"RUN\"> -->"},
    // Foreign content: style and title hold tags there, and img leaves it.
    {"an SVG style", "<svg><style><img src=x onerror=\"RUN\"></style></svg>"},
    {"an SVG title", "<svg><title><img src=x onerror=\"RUN\"></title></svg>"},
    {"a MathML title", "<math><title><img src=x onerror=\"RUN\"></title></math>"},
    // Quotes that are no quoting.
    {"a title holding a quote", "<img title=it's src=x onerror=\"RUN\">"},
    {"a stray quote before an attribute", "<img src=x\" onerror=\"RUN\">"},
    {"a value followed by a quote", "<img title=\"a\"\" src=x onerror=\"RUN\">"},
    // "&#106" is "j" without its ";".
    {"a reference without its semicolon", "<iframe src=\"&#106avascript:parent.RUN\"></iframe>"},
    {"an attribute glued to a value", "<img src=\"x\"onerror=\"RUN\">"},
    {"a srcdoc with a script", "<iframe srcdoc=\"<script>parent.RUN</script>\"></iframe>"},
    {"a data page", "<iframe src=\"data:text/html,<script>RUN</script>\"></iframe>"},
    // And their kin.
    {"an SVG that loads", "<svg onload=\"RUN\"></svg>"},
    {"an SVG script", "<svg><script>RUN</script></svg>"},
    {"a noscript read with script on", "<noscript><p title=\"</noscript><img src=x onerror=RUN>\"></noscript>"},
    {"raw text in a select", "<select><style></select><img src=x onerror=RUN></style>"},
    {"a script address", "<iframe src=\"java&#x09;script:parent.RUN\"></iframe>"},
};

// The script of the shapes: in an unquoted value too (no blank, no ">").
inline QString withScript(const char *html)
{
    return QString::fromUtf8(html).replace(QLatin1String("RUN"),
                                           QLatin1String("document.title='ran',console.log('ran')"));
}
