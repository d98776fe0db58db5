#pragma once

#include <string>
#include <vector>

namespace vornel::browser {

// Prepares the process for Qt WebEngine; call before the QApplication is created.
// Chromium refuses to start as root with its sandbox on, so for root (and only for root)
// the sandbox is turned off; a normal user always keeps it.
void PrepareWebEngineProcess();

// The sandbox part of PrepareWebEngineProcess, for a given effective user: sets
// QTWEBENGINE_DISABLE_SANDBOX=1 when runningAsRoot, and touches nothing otherwise.
void ConfigureChromiumSandbox(bool runningAsRoot);

// The arguments to create the QApplication with: arguments, then the web engine's own
// switches after "--webEngineArgs" (added unless arguments already hold it): --lang=ja
// (unless the engine's switches already name a language), so that the engine's own pages
// (a page that cannot be reached) speak Japanese like the window, whatever the locale; then
// extraSwitches.
// Example: {"vornelnav"} gives {"vornelnav", "--webEngineArgs", "--lang=ja"}.
std::vector<std::string> WebEngineArguments(std::vector<std::string> arguments,
                                            const std::vector<std::string>& extraSwitches = {});

// Makes the program's resources (script, icon, home page) available. Needed once per
// process before the first window, because they live in a static library.
void LoadBrowserResources();

}  // namespace vornel::browser
