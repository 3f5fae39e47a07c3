#pragma once
// Start-up and shutdown of the program.
#include <QString>
#include <functional>

namespace MirtManage {

// The program's entry after the application home is set: shows the login window modally.
// Returns true when an operator logged in (the program goes on in the event loop).
bool Main();
void fnInitApp();
void fnReadCompanyInfo();
// Closes the connection, unloads the long-lived windows and ends the program.
void fnExitSystem();

// Shows the main window and the control panel after a login.
void fnShowMainWindows();
// Shows the login window modally; returns when it is hidden or unloaded.
void fnShowLogin();
// How fnExitSystem finally ends the program (tests put a recorder here); by default the event loop ends.
void fnSetEndProgram(std::function<void()> endProgram);

// Qt's own texts (file, print and preview dialogs, standard buttons) in Chinese, whatever the system's
// language. False when the translations are not installed: those dialogs then stay in English.
bool fnLoadQtTranslations();

// True while fnExitSystem runs: the code-table window then skips its map rebuild.
bool fnExiting();

// The application home: --home DIR, else MIRT_HOME, else the standard application data folder.
// An empty result with `error` set: "--home" was given without a folder.
QString fnResolveHome(const QStringList& arguments, QString* error = nullptr);
// Fills a new home from the delivered files without overwriting anything already there.
// Returns false (with a reason) when the home cannot be made.
// A home that was filled before (it has mdb/) but lost its database is not filled again: `warning`
// says so, and the program goes on (a server connection still works; the local one reports the file).
bool fnPrepareHome(const QString& home, const QString& deliveredDir, QString* error = nullptr,
                   QString* warning = nullptr);

} // namespace MirtManage
