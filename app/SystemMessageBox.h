#pragma once
// The ordinary message box of the system: text, title, icon and the button
// set of the message-box flags, answered with the pressed button's code.
// Esc answers Cancel when the box has a Cancel button, OK when OK is its only
// button, and does nothing otherwise. A button's underlined letter answers
// with or without Alt ("s" for "Sí", "n" for "No"). Main thread only.
#include "MessageBoxFlags.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QAbstractButton;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TMessageCountdown;

class TSystemMessageBox : public QDialog
{
    Q_OBJECT
public:
    TSystemMessageBox(QWidget *owner, const QString &text, const QString &title, quint32 flags);
    ~TSystemMessageBox() override;

    // Shows the box modally; a Timeout above 0 counts that many seconds down
    // on the default button and then presses it.
    static int Execute(QWidget *owner, const QString &text, const QString &title, quint32 flags,
                       int timeout = 0);

    void StartCountdown(int seconds);

    TMessageIcon Icon() const { return m_icon; }
    // Left to right.
    QList<QPushButton *> Buttons() const { return m_buttons; }
    QPushButton *DefaultButton() const;
    QString Text() const;
    TMessageCountdown *Countdown() const { return m_countdown.get(); }

    static QString ButtonCaption(int answer);
    // A button answered by its Alt+letter answers at once, as its letter
    // alone does: the box is gone before the clerk's next key arrives (Qt
    // would release the button a tenth of a second later, and keys typed
    // meanwhile would reach the box and be lost).
    static void AnswerMnemonicAtOnce(QAbstractButton *button);

    // The widest the box grows before its text wraps.
    static constexpr int kMaxWidth = 640;

    void done(int result) override;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FitToTexts(QVBoxLayout *layout, QHBoxLayout *body);
    static constexpr int kTitleBarFurniture = 96;

    QList<QPushButton *> m_buttons;
    int m_default = 0;
    int m_escape = 0;
    TMessageIcon m_icon = TMessageIcon::None;
    QLabel *m_text = nullptr;
    std::unique_ptr<TMessageCountdown> m_countdown;
    QPointer<QWidget> m_returnTo; // the window active when the box came up
};
