#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A page as an HTML5 parser of its own (gumbo) reads it: the elements that
// its tags made, where they start and in which namespace, and what of them
// would run in a browser.
struct GumboReading
{
    enum Space { Html, Svg, MathMl };

    struct Element
    {
        qsizetype at = 0; // where its start tag stands, in the page's characters
        QString name;
        Space space = Html;
    };

    QList<Element> elements;
    // One line for each thing that would run: "script", "onerror=...", ...
    QStringList active;
};

GumboReading ReadWithGumbo(const QString &page);

// Whether an address (decoded, as an attribute holds it) runs script, as a
// browser's address parser reads its scheme.
bool RunsScript(const QString &address);
