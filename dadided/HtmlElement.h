#pragma once

#include <QStringView>

#include <array>

// The element names that a browser's tree builder treats apart, with what
// it makes of them (as HTML elements), for the capture's clean-up.
namespace HtmlElement {

enum class Name : quint8 {
    Other,
    A, Address, Animate, AnimateMotion, AnimateTransform, AnnotationXml, Applet, Area, Article, Aside, Audio,
    B, Base, BaseFont, BgSound, Big, BlockQuote, Body, Br, Button,
    Caption, Center, Code, Col, ColGroup,
    Dd, Desc, Details, Dialog, Dir, Div, Dl, Dt,
    Em, Embed,
    FieldSet, FigCaption, Figure, Font, Footer, ForeignObject, Form, Frame, FrameSet,
    H1, H2, H3, H4, H5, H6, Head, Header, HGroup, Hr, Html,
    I, IFrame, Image, Img, Input,
    KeyGen,
    Li, Link, Listing,
    Main, MAlignMark, Marquee, Math, Menu, Meta, MGlyph, Mi, Mn, Mo, Ms, MText,
    Nav, NoBr, NoEmbed, NoFrames, NoScript,
    Object, Ol, OptGroup, Option,
    P, Param, PlainText, Pre,
    Ruby,
    S, Script, Search, Section, Select, Set, Small, Source, Span, Strike, Strong, Style, Sub, Summary, Sup, Svg,
    Table, TBody, Td, Template, TextArea, TFoot, Th, THead, Title, Tr, Track, Tt,
    U, Ul,
    Var, Video,
    Wbr,
    Xmp,
    Count
};

enum Flag : quint32 {
    Void = 1 << 0,        // never holds anything
    Special = 1 << 1,     // an end tag of another name stops here
    Scope = 1 << 2,       // "in scope" looks no further
    TableScope = 1 << 3,  // "in table scope" looks no further
    Formatting = 1 << 4,  // a, b, i, ...
    Breakout = 1 << 5,    // leaves foreign content (SVG, MathML)
    InScopeEnd = 1 << 6,  // its end tag closes it when it is in scope
    TablePart = 1 << 7,   // its end tag closes it within its table
    Heading = 1 << 8,
    ClosesP = 1 << 9,     // its start tag closes an open p first
};

// The name of an element, as written (any ASCII case).
Name Lookup(QStringView name);

extern const std::array<quint32, size_t(Name::Count)> kFlags;
inline quint32 Flags(Name name)
{
    return kFlags[size_t(name)];
}
inline bool Is(Name name, Flag flag)
{
    return (Flags(name) & flag) != 0;
}

} // namespace HtmlElement
