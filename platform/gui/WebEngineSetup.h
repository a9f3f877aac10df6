#pragma once

// What the web engine needs before the application object exists: for a
// program run as root, Chromium's sandbox off (it refuses to start as root
// otherwise and takes the whole program down with it). The GL context the
// engine shares with the application is made later, with the engine
// (editors/WebModule): asked for here, Qt would make it at every start.
// Pages are shown with their scripts off.
void PrepareWebEngine();
