#pragma once

// The box the capture station saves into is named by its id in the shared
// settings: Setting/GetTray while Setting/FixTray is on, else
// Setting/LastFolderID, the box of the last capture. Until either is
// written both name the standard box, the first box of a fresh home, and
// every program that reads them takes this one default.
inline constexpr int kDefaultCaptureBoxId = 1000;
