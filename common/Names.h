#pragma once

// Names by which the five programs find one another: window classes and
// titles of their endpoints, named blocks and single-instance guards, the
// programs themselves and the hand-off files.

#include <QString>

namespace VopaNames {

// Window classes and titles.
inline const QString kFrameClass = QStringLiteral("VOPA_FRAME");
inline const QString kFastStartTitle = QStringLiteral("Vopa-FastStart");
inline const QString kDadidedTitle = QStringLiteral("VOPA_DADIDED");
inline const QString kDadidedDropTitle = QStringLiteral("VOPA_DADIDED_DROP");
inline const QString kQorbinClass = QStringLiteral("QORBIN_CLASS");
inline const QString kMarliskClass = QStringLiteral("VOPA_MARLISK");
// The main program's end of the print hand-off, where Qorbin's replies go.
inline const QString kPrintCallerClass = QStringLiteral("VOPA_PRINTCALLER");
inline const QString kRennowClass = QStringLiteral("VOPA_RENNOWDATE");
inline const QString kTagClass = QStringLiteral("VopaTag"); // class and title of the tag program
inline const QString kAddOnSettingsTitle = QStringLiteral("ADD-ON設定");
// The hook program's window (one class at start and at exit).
inline const QString kHookerTitle = QStringLiteral("Zezuz_IzeVivir_Adiriz");
inline const QString kHookerClass = QStringLiteral("Vopadesk Vista Lowlevel Dodiver");
// A notice window of Dadided; the id in Setting/Message is trusted only for a
// window of this class.
inline const QString kNoticeClass = QStringLiteral("VOPA_DADIDED_NOTICE");
inline const QString kImgClipClass = QStringLiteral("VOPA_IMGCLIP");
inline const QString kDornTitle = QStringLiteral("DORN_DADIDED");

// Named blocks (files in the runtime folder) and guards.
inline const QString kDadidedMap = QStringLiteral("VOPA_DADIDED_MAP"); // 8 bytes: Dadided's window id
inline const QString kDadidedMutex = QStringLiteral("VOPA_DADIDED");
inline const QString kDadidedDropMutex = QStringLiteral("VOPA_DADIDED_DROP");
// Held while a one-shot capture or a drop window runs (the "Saving" guard).
inline const QString kCaptureGuard = QStringLiteral("VOPA_DADIDED_SAVING");
inline const QString kHookerMutex = QStringLiteral("Zezuz_IzeVivir_Adiriz");
inline const QString kDropDataFile = QStringLiteral("VOPA_DROPDATA_FILE");
inline const QString kDropDataText = QStringLiteral("VOPA_DROPDATA_TEXT");
inline const QString kUnicodeDropDataText = QStringLiteral("VOPA_UNICODE_DROPDATA_TEXT");
inline const QString kDropDataHtml = QStringLiteral("VOPA_DROPDATA_HTML");
inline const QString kDadidedMessage = QStringLiteral("DADIDED_MESSAGE");
inline const QString kMarliskMutex = QStringLiteral("Marlisk");

// Programs in the program folder.
inline const QString kVopaProgram = QStringLiteral("vopa");
inline const QString kDadidedProgram = QStringLiteral("dadided");
inline const QString kQorbinProgram = QStringLiteral("qorbin");
inline const QString kMarliskProgram = QStringLiteral("marlisk");
inline const QString kRennowProgram = QStringLiteral("rennow");
inline const QString kHarnwickProgram = QStringLiteral("Harnwick");
inline const QString kTagProgram = QStringLiteral("VopaTag");
inline const QString kHookerProgram = QStringLiteral("Zezuz_IzeVivir_Adiriz");
inline const QString kCleanerProgram = QStringLiteral("Cleaner");

// Hand-off files.
inline const QString kPrintFilePrefix = QStringLiteral("QORBIN");  // print file name starts with it
inline const QString kPrintCharsetMark = QStringLiteral("CHARSET:"); // the argument after the print file: its code
inline const QString kPrintTitleMark = QStringLiteral("TITLE:");     // the argument after the code: the paper's title
inline const QString kMarliskList = QStringLiteral("Marlisk.ini");    // UTF-16 list of HTML papers

// The edition the update tool is asked about.
inline const QString kEdition = QStringLiteral("Vopadesk");

} // namespace VopaNames
