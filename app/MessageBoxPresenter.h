#pragma once
// Where the message box meets the screen. The program shows real dialogs;
// tests install a presenter that records what would be shown and answers at
// once, so no test ever blocks on a modal box.
#include "MessageBoxFlags.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Which dialog is asked for.
enum class TMessagePresentation {
    System, // the ordinary message box
    Suite,  // the suite's large box for touch screens (TfrmMsjBox)
    Plain   // a bare message with an OK button, for failures of the box itself
};

struct TMessageBoxRequest
{
    TMessagePresentation Presentation = TMessagePresentation::System;
    QPointer<QWidget> Owner;
    QString Text;
    QString Title;
    quint32 Flags = MB_OK;
    int Timeout = 0;

    TMessageIcon Icon() const { return MessageBoxIcon(Flags); }
    QList<int> Buttons() const;
    // The answer of the button the box offers by default.
    int DefaultAnswer() const;
};

class IMessageBoxPresenter
{
public:
    virtual ~IMessageBoxPresenter() = default;
    // Shows the request modally; answers the pressed button's code.
    virtual int Present(const TMessageBoxRequest &request) = 0;
};

// The installed presenter; the one that shows real dialogs when none is installed.
IMessageBoxPresenter &MessageBoxPresenter();
// Installs a presenter (not owned) and answers the previous one; null restores the real one.
IMessageBoxPresenter *SetMessageBoxPresenter(IMessageBoxPresenter *presenter);

// A presenter for tests: keeps every request and answers from a queue of
// answers, or with the request's default answer when the queue is empty.
// Installs itself for its lifetime.
class TRecordingMessageBox : public IMessageBoxPresenter
{
public:
    TRecordingMessageBox();
    ~TRecordingMessageBox() override;
    TRecordingMessageBox(const TRecordingMessageBox &) = delete;
    TRecordingMessageBox &operator=(const TRecordingMessageBox &) = delete;

    int Present(const TMessageBoxRequest &request) override;

    QList<TMessageBoxRequest> Requests;
    QList<int> Answers;
    // Runs inside Present, before the answer is given; may throw.
    std::function<void(const TMessageBoxRequest &)> OnPresent;

private:
    IMessageBoxPresenter *m_previous;
};
