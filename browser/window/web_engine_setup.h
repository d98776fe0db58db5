#pragma once

namespace vornel::browser {

// Prepares the process for Qt WebEngine; call before the QApplication is created.
// Chromium refuses to start as root with its sandbox on, so for root (and only for root)
// the sandbox is turned off; a normal user always keeps it.
void PrepareWebEngineProcess();

// The sandbox part of PrepareWebEngineProcess, for a given effective user: sets
// QTWEBENGINE_DISABLE_SANDBOX=1 when runningAsRoot, and touches nothing otherwise.
void ConfigureChromiumSandbox(bool runningAsRoot);

// Makes the program's resources (script, icon, home page) available. Needed once per
// process before the first window, because they live in a static library.
void LoadBrowserResources();

}  // namespace vornel::browser
