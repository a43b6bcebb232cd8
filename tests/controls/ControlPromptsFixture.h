#pragma once
// A test whose controls beep, ask and tell through recorders; the log goes
// to a temporary folder.
#include "controls/UQvControlPrompts.h"
#include "foundation/LogFixture.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class ControlPromptsFixture : public LogFixture
{
protected:
    ControlPromptsFixture()
    {
        QvControlPrompts::SetBeep([this] { ++beeps; });
        QvControlPrompts::SetConfirm([this](const QString &text, const QString &caption) {
            questions.append(caption + QStringLiteral(" | ") + text);
            return answerYes;
        });
        QvControlPrompts::SetShowMessage([this](const QString &text) { messages.append(text); });
    }
    ~ControlPromptsFixture() override
    {
        QvControlPrompts::SetBeep({});
        QvControlPrompts::SetConfirm({});
        QvControlPrompts::SetShowMessage({});
    }

    int beeps = 0;
    bool answerYes = true;
    QStringList questions; // "caption | text"
    QStringList messages;
};

} // namespace testsupport
