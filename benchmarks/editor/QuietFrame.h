/*
 * A CEditFrame for benchmarks: each override returns a fixed answer or does nothing, so the editor
 * runs with no real frame behind it. It reports the open paper as ".txt", says it has no write
 * date, and turns off link editing and link-box mode.
 */
#pragma once

#include "editors/CEditFrame.h"

// A frame that answers the editor and does nothing else, for benchmarks.
class QuietFrame : public CEditFrame
{
public:
    QString GetOpenPaperExt() const override { return QStringLiteral(".txt"); }
    bool GetOpenPaperWriteDate(QDate &) const override { return false; }
    bool IsEditLink() const override { return false; }
    bool IsLinkBoxMode() const override { return false; }
    int GetViewMode() const override { return 2; }
    void MakeBackupCopy() override {}
    void ArmSaveTimer(int) override {}
    void StopLoaderThreads() override {}
    void UpdateStatusInfo(int) override {}
    void ShowStatusParts() override {}
    QString FormatDateString() const override { return {}; }
    QString GetDataRoot() const override { return {}; }
    // Reads every byte sequence as UTF-8, with no other encoding tried.
    QString DecodeText(const QByteArray &bytes) const override { return QString::fromUtf8(bytes); }
};
