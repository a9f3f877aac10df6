#pragma once

// The options the main frame and its parts read (sections Option, Setting
// and Window\Attach), and the frame's states that the panes read.
struct FrameSettings
{
    int m_bF4Old = 1;
    int m_nAttachAline = 1; // 1 or 3
    int m_bAddCheck = 0;
    int m_bStatusBar = 0;
    int m_bEditLink = 0;
    int m_bNoBaseCharsetQuestion = 0;
    int m_bNoHtmlMhtQuestion = 0;
    int m_bNoReloadQuestion = 0;
    int m_bDisplayCharset = 0;
    int m_bIncTitle = 0;
    int m_bTopMost = 0;
    int m_bAttachShown = 0;
    // The link list stands in place of the paper list.
    int m_bLinkBoxMode = 0;
    // The date view stands in place of the paper list.
    int m_bDateView = 0;

    // The options as the settings hold them now (IncTitle and TopMost are
    // read when the window is made).
    static FrameSettings Load();
};
