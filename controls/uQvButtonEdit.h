#pragma once
// The button edit of the lookup forms: an ellipsis button, no arrow-key
// stepping, and BeforeExit fired when it is entered (the lookup form reads
// the previous value there). The editor kinds register their description
// with TQvEditProperties. Main thread only.
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QAction;

// The registry of editor kinds a lookup form can choose from: class name and description.
class TQvEditProperties
{
public:
    static void Register(const QString &AClassName, const QString &ADescription);
    static QString Description(const QString &AClassName);
    static QList<QPair<QString, QString>> Registered();
};

class TQvButtonEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TQvButtonEdit(QWidget *AOwner = nullptr);

    std::function<void(QWidget *)> BeforeExit;
    std::function<void(TQvButtonEdit *)> OnButtonClick;
    // The ellipsis button.
    QAction *Button() const { return FButton; }

    // Three dots, the face of the editors' ellipsis buttons.
    static QIcon EllipsisIcon();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QAction *FButton;
};
