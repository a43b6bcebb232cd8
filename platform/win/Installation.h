#pragma once
// The installation the program runs in: one file, "installation.ini", found
// through the GENCOT_INSTALLATION variable (the file's path) or beside the
// program's file. It holds the installation's values in [Installation]
// (Number, Identification, Legislation, Edition, Country, Modules), and the
// read-only registry's keys as sections named "HKEY_...\...". Later layers
// (the log-on server) keep their own sections in the same file.
#include <QString>

namespace platform::win {

class Installation
{
public:
    // Path of the installation file (it may not exist).
    static QString fileName();
    // Tests point the program at a file of their own; empty restores the default.
    static void setFileName(const QString &path);
    // Folder that holds the installation file.
    static QString folder();

    static QString value(const QString &key, const QString &defaultValue = QString());
    static QString number();          // installation number
    static QString identification();  // installation identification text
    static QString legislation();     // "ARG" or "CHILE"
    static QString edition();
    static QString country();
    static QString installedModules(); // letters of the installed modules
};

} // namespace platform::win
