#pragma once

// What the web engine needs before the application object exists: a GL
// context shared with the application's, and, for a program run as root,
// Chromium's sandbox off (it refuses to start as root otherwise and takes
// the whole program down with it). Pages are shown with their scripts off.
void PrepareWebEngine();
