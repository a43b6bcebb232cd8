#pragma once
// The lookup combos of the lookup forms: editable, an ellipsis button in
// place of the arrow, no list of their own (opening it fires OnPopup, where
// the application opens its lookup form), no arrow-key stepping, no
// incremental search, and BeforeExit fired when entered. Main thread only.
#include <QComboBox>

#include <functional>

class TQvLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TQvLookupComboBox(QWidget *AOwner = nullptr);

    std::function<void(QWidget *)> BeforeExit;
    // Where the list would open.
    std::function<void(TQvLookupComboBox *)> OnPopup;

    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
};

// The data-aware variant, a class of its own for the stylers.
class TQvDBLookupComboBox : public TQvLookupComboBox
{
    Q_OBJECT
public:
    explicit TQvDBLookupComboBox(QWidget *AOwner = nullptr);
};
