#pragma once

#include "common/WinTypes.h"
#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>

// A paper's label as the settings keep it beside the label stream (for a
// file system that keeps no stream, or a paper whose stream was lost): in
// the section "LabelForOldWin", under the key of the paper's creation time
// (local). Where nothing keeps a creation time (exFAT), the last write
// stands in for it, so every rewrite of a paper gives it another key: each
// program that rewrites a paper in place carries the label over to the new
// one.
struct KeyedLabel
{
    static constexpr const char *kSection = "LabelForOldWin";

    QString key; // empty for a paper without a time
    int label = 0;

    // A local FILETIME as the settings name it: the high word and the low
    // word shifted right by four, each in base 32.
    static QString KeyOf(const FILETIME &local);
    // The paper's key now, and the label kept under it.
    static KeyedLabel Of(const QString &path);
    // After path was written anew: where that gave it another key, the
    // label kept under this one goes to the new one.
    void CarryTo(const QString &path) const;
    // Drops the label kept under key.
    static void Forget(const QString &key);

    // Writes bytes in place of the paper at path through the atomic writer
    // (which keeps the paper's stream, creation time and marks), its
    // last-write time kept when asked, and its label carried. landing,
    // where given: where the paper was read (AtomicFile::writeAsRead).
    static bool RewritePaper(const QString &path, const QByteArray &bytes, bool keepLastWrite = false,
                             const QString &landing = {});
    // The same for a paper read to be written back (AtomicFile::readToRewrite):
    // the bytes go into the very file read, or nowhere.
    static bool RewritePaper(const AtomicFile::Held &held, const QByteArray &bytes, bool keepLastWrite = false);
};
