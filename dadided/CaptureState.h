#pragma once

// What a capture carries from its start to its save: the members of the
// station window that the capture steps share.
struct CaptureState
{
    int captureKind = 0;          // 0 text only, 1 a document (HTML where there is one)
    bool wholePage = false;       // Ctrl+A went first; the save reads and clears it
    bool readAtOnce = false;      // the next ready clipboard is saved without a box choice
    bool waitingCapture = false;  // waiting for the clipboard to change
    bool noUsableFormat = false;  // it changed meanwhile, without text or HTML
    bool otherCopy = false;       // another program took the clipboard meanwhile
    bool lateCopy = false;        // the source holds a new selection: its copy may come late
    bool copyAgain = false;       // it holds the one captured last: its copy may come as late again
    bool firefoxTitle = false;    // the source's title names Firefox
    bool firefoxClass = false;    // the source's class is Firefox's
    bool rssCapture = false;      // a one-shot capture from the feed reader's log
    bool firefoxCapture = false;  // a one-shot capture from the browser extension's log

    // What a wait for the copy has learnt: gone with its start and its end.
    void ForgetCopyWait()
    {
        noUsableFormat = false;
        otherCopy = false;
        lateCopy = false;
        copyAgain = false;
    }
};
