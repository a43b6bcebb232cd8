#pragma once
// Keeps one window's bounds and state in "Form.ini" below the machine-wide
// settings root, in the folder <InitialID>/<class name>/ and the section
// SectionId, and puts the window back there. The class name is the Qt
// meta-object class name, so a window class needs Q_OBJECT to be told apart.
// Main thread only.
#include <QString>

class QWidget;

// How a window places itself when nothing else does, read from the window's
// "Position" property (an int; poDesigned when absent).
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

TPosition FormPosition(const QWidget *form);

class TMgrFormPosition
{
public:
    QWidget *Sender() const { return FSender; }
    void SetSender(QWidget *value) { FSender = value; }
    QString InitialID() const { return FInitialId; }
    void SetInitialID(const QString &value) { FInitialId = value; }
    QString SectionId() const { return FSectionId; }
    void SetSectionId(const QString &value) { FSectionId = value; }
    bool Exists() const;

    bool LoadPosition();
    void SavePosition();
    void CenterForm();

private:
    QString folder() const;

    QWidget *FSender = nullptr;
    QString FInitialId;
    QString FSectionId;
};
