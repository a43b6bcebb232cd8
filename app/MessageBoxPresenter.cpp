/*
 * Sends message requests to the presenter in place: the one last set, or the one showing real
 * boxes when that is null. A recorder puts itself in place for its lifetime and answers from its
 * queue, then with the request's default answer.
 */
#include "MessageBoxPresenter.h"

#include "SystemMessageBox.h"
#include "ufrmMsjBox.h"

#include "foundation/uQvApplication.h"

#include <QApplication>

namespace {

class TScreenMessageBox : public IMessageBoxPresenter
{
public:
    int Present(const TMessageBoxRequest &r) override
    {
        // The caller may show a wait cursor; the box itself is worked with the arrow.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // The destructor pops the arrow on every return below, bringing the caller's cursor back.
        struct Restore
        {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        switch (r.Presentation) {
        case TMessagePresentation::Suite:
            return TfrmMsjBox::RadMessageBox(r.Owner, r.Text, r.Title, r.Flags, r.Timeout);
        case TMessagePresentation::Plain:
            return TSystemMessageBox::Execute(r.Owner, r.Text, TQvApplication::Title(), MB_OK);
        case TMessagePresentation::System:
        default:
            // The ordinary box has no countdown.
            return TSystemMessageBox::Execute(r.Owner, r.Text, r.Title, r.Flags);
        }
    }
};

TScreenMessageBox g_screen;
IMessageBoxPresenter *g_presenter = nullptr;

} // namespace

QList<int> TMessageBoxRequest::Buttons() const
{
    if (Presentation == TMessagePresentation::Plain)
        return {IDOK};
    if (Presentation == TMessagePresentation::Suite) {
        switch (Flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_YESNO:
        case MB_RETRYCANCEL:
            return MessageBoxButtons(Flags);
        // Abort/Retry/Ignore and Cancel/Try/Continue end here with OK alone, unlike in the System
        // presentation.
        default:
            return {IDOK};
        }
    }
    return MessageBoxButtons(Flags);
}

int TMessageBoxRequest::DefaultAnswer() const
{
    const QList<int> buttons = Buttons();
    int fallback = 0;
    // Index 1 of {IDRETRY, IDCANCEL} is Cancel; MB_DEFBUTTON1, being zero, does not bring Retry
    // back.
    if (Presentation == TMessagePresentation::Suite && (Flags & MB_TYPEMASK) == MB_RETRYCANCEL)
        fallback = 1;
    return buttons.at(MessageBoxDefaultIndex(Flags, buttons.size(), fallback));
}

IMessageBoxPresenter &MessageBoxPresenter()
{
    return g_presenter ? *g_presenter : g_screen;
}

// Null puts the screen presenter back. Ownership is not taken: the presenter must outlive its time
// in place.
IMessageBoxPresenter *SetMessageBoxPresenter(IMessageBoxPresenter *presenter)
{
    IMessageBoxPresenter *previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

TRecordingMessageBox::TRecordingMessageBox() : m_previous(SetMessageBoxPresenter(this)) {}

TRecordingMessageBox::~TRecordingMessageBox()
{
    // Nested recorders must go in reverse order, or this puts back one already destroyed.
    SetMessageBoxPresenter(m_previous);
}

int TRecordingMessageBox::Present(const TMessageBoxRequest &request)
{
    Requests.append(request);
    if (OnPresent)
        OnPresent(request);
    // Looked at after OnPresent, which may thus queue the answer to this very request.
    if (!Answers.isEmpty())
        return Answers.takeFirst();
    return request.DefaultAnswer();
}
