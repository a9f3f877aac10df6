#pragma once

#include <QString>

#include <vector>

// What of a captured page could run when it is shown: the last step of the
// clean-up takes it out. Papers are shown with script off anyway; this keeps
// a saved page harmless in any other viewer too.
//
// Removed: event-handler attributes (on...), attributes whose address runs
// script ("javascript:", "vbscript:"), script tags left without their end,
// object, embed, applet and param tags (their fallback content stays), and
// meta refreshes. Comments, the text and every other tag stay as they are.
// It works in place: the page only gets shorter.
class ActiveContent
{
public:
    static void Strip(QString &html);

private:
    explicit ActiveContent(QString &html);

    struct Attribute
    {
        qsizetype spanStart = 0; // the blank before the name
        qsizetype spanEnd = 0;
        QStringView name;
        QStringView value;
    };

    struct Tag
    {
        qsizetype end = 0; // behind the ">" (or the end of the text)
        bool closing = false;
        QStringView name;
        std::vector<Attribute> attributes; // cleared, never freed, between tags
    };

    void Run();
    void Step();
    void StepRawText();
    void Keep(qsizetype from, qsizetype to);
    void Flush();
    QStringView View() const;
    bool SuspectValue(qsizetype i) const;
    qsizetype QuickTagEnd(qsizetype lt, bool &suspect) const;
    static bool IsSpecialName(QStringView name);
    qsizetype SkipBlanks(qsizetype i) const;
    QStringView ReadValue(qsizetype &i) const;
    void ReadTag(qsizetype lt);
    bool IsPlugin() const;
    bool IsRefresh() const;
    static bool IsActive(const Attribute &attribute);
    bool IsRawText() const;
    void KeepTag(qsizetype lt);
    qsizetype RawTextEnd(qsizetype from) const;

    QString &m_html;
    QChar *m_p;
    const qsizetype m_n;
    qsizetype m_read = 0;    // what is read
    qsizetype m_written = 0; // what stays, at the front
    qsizetype m_keepStart = 0; // kept, not yet moved to the written end
    qsizetype m_keepEnd = 0;
    QString m_rawName;       // inside a raw-text element (style, textarea, ...)
    Tag m_tag;
};
