// The marks of stray bytes that enter the open paper from elsewhere: a mark
// is the byte of a paper of one code, and stays one only where the paper's
// next opening reads it back as it stands.

#include "app/papers/PaperRoad.h"

#include "store/CFileSet.h"
#include "store/PaperText.h"
#include "store/codec/PaperCharset.h"

QString PaperRoad::OpenCharset() const
{
    // As the pause writes it.
    QString charset = m_loader.m_strOpenCharset;
    if (charset.isEmpty())
        m_frame.files.GetCurrentCharset(charset);
    return charset;
}

bool PaperRoad::OpensAsShown(const QString &text) const
{
    const QString charset = OpenCharset();
    const std::optional<QByteArray> bytes =
        PaperText::Encode(m_frame.converter, TextForSave(text, QString(), TRUE), charset, m_loader.OpenFormat());
    return bytes && OpensAsWritten(*bytes, charset);
}

bool PaperRoad::OpensAsWritten(const QByteArray &bytes, const QString &charset) const
{
    QString defaultCharset, forced;
    m_frame.files.GetDefaultCharset(defaultCharset);
    if (m_frame.files.IsTextExt(OpenPaperExt()))
        m_loader.GetTextOpenCharset(forced);
    const QString path = m_frame.files.IsNewPaper() ? QString() : m_frame.files.GetPaperPath(CFileSet::kCurrent);
    return PaperCharset::OpensAsWritten(m_frame.converter, path, PaperText::WithCrLf(bytes), charset, defaultCharset,
                                        forced);
}
