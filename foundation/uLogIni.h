#pragma once
// "Log.Ini": the settings of the managed log, shared by every program of the
// suite on the machine, in the maker's folder under common application data.
// The first reader creates it with a help block and a default [GLOBAL]
// section; a reader that finds one of them missing puts it back. Creation and
// completion are atomic and serialised between processes, so concurrent
// first users never see or leave a half-written file. Nothing raises.
#include <QString>
#include <QStringList>

#include <functional>

class TLogIni
{
public:
    TLogIni(const QString &aProcessName, const QString &aProcessID);

    // Returns the default settings (key=value lines) written into [GLOBAL].
    std::function<QString()> OnGetDefaultConfiguration;

    // Makes sure the file exists and is complete; returns the key=value lines
    // (CR LF ended) of [GLOBAL], [<process>] and [<process>_<id>], in that order.
    QString ReadIni();

    QString ConfigFile() const { return FConfigFile; }

    // The help block, "[LogFileHelp]" first.
    static QStringList HelpBlock();
    QStringList DefaultGlobalSection() const;

private:
    QString FProcessName;
    QString FProcessID;
    QString FConfigFile;
};
