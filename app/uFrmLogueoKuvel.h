/*
 * Declares a dialog that stands as the view in front of its presenter. The presenter pushes user,
 * password, companies and page changes in through the ILogueoKuvelView methods, and the user's
 * actions go back through four stored callbacks. The companies are owned by FCompanyList, while a
 * card grid, a data source and a table serve the company page. FView and FEnableUserLog are plain
 * state that can be read back at once.
 */
#pragma once
// The touch screen of the restaurant log-on: borderless and maximised, a
// user page (name and password, typed on the touch keyboard or a real one)
// and a company page (one card per company), with a function bar along the
// bottom. It knows nothing of the log-on: its presenter tells it what to show
// and hears the user's actions through four events. Main thread only.
#include "uILogueoKuvelView.h"
#include "uISelectableItemListView.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class TContextualActions;
class TContextualFunctionBar;
class TCustomGridScrollWrapper;
class TCustomMemDataMv;
class TQvTouchKeyboard;
class TSelectableCardListView;
namespace platform::db {
class TDataSource;
}

// QDialog has to stay first among the bases: Qt's moc expects the QObject-derived class there, and
// the plain interface after it.
class TfrmLogueoKuvel : public QDialog, public ILogueoKuvelView
{
    Q_OBJECT
public:
    static constexpr quint32 FormColor = 0x4C4C4Cu;
    // Room left between the error line and the on-screen keyboard.
    static constexpr int kKeyboardGap = 10;
    static const QString InvalidUserMessage;

    explicit TfrmLogueoKuvel(QWidget *parent = nullptr);
    // Must be defined where the types held by unique_ptr are complete. They are only
    // forward-declared here, so a defaulted destructor in this header would not compile.
    ~TfrmLogueoKuvel() override;

    // ---- ILogueoKuvelView ----
    QString User() const override;
    void SetUser(const QString &Value) override;
    QString Password() const override;
    void SetPassword(const QString &Value) override;
    const TCompany *Company() const override;
    void SetCompany(std::unique_ptr<TCompany> Value) override;
    void SetOnLogUser(TViewEvent Value) override { FOnLogUser = std::move(Value); }
    void SetOnLogCompany(TViewEvent Value) override;
    void SetOnExitLog(TViewEvent Value) override { FOnExitLog = std::move(Value); }
    void SetOnPreview(TViewEvent Value) override { FOnPreview = std::move(Value); }
    bool ShowView() override;
    void InvalidUser(const QString &AError) override;
    void ShowViewCompanyLog() override;
    void ShowViewUserLog() override;
    void ClearCompanyList() override;
    void SuccessfulLog(bool Value) override;
    void SelectCompany(const QString &ACompany) override;
    void DeselectCompany() override;
    void SetNameUserLogued(const QString &Value) override;
    void EnableUserLog(bool Value) override;
    TipoDeVista InicializeView() const override { return FView; }
    // Only records the page. No widget is touched, so a call while the window is open does not by
    // itself switch pages; ShowViewCompanyLog and ShowViewUserLog are there for that.
    void SetInicializeView(TipoDeVista Value) override { FView = Value; }
    void Inicializando(bool Value) override;
    void OcultarLogueo() override;

    void ArrangeControls();
    void FreeCompanies();
    TQvTouchKeyboard *KeyBoard() const { return FKeyBoard.get(); }
    TContextualFunctionBar *FunctionBar() const { return FContextualFunctionBar; }
    // Defined out of line because turning a TSelectableCardListView pointer into an ICardGrid
    // pointer needs the full class, which is only forward-declared here.
    ICardGrid *CompanyGrid() const;
    TCustomGridScrollWrapper *Scroll() const { return FScroll.get(); }
    TCustomMemDataMv *tblCompany() const { return FtblCompany.get(); }
    bool UserLogEnabled() const { return FEnableUserLog; }

    // The widgets and actions from here down are plain pointers that start null, so code that may
    // run early in construction, such as an event handler, has to allow for that.
    QLabel *TexturedBackground = nullptr;
    QLabel *imgEnterpriseLogo = nullptr;
    QLabel *imgProductLogo = nullptr;
    QFrame *grpContainerCompanies = nullptr;
    QLabel *lblUserLogued = nullptr;
    QFrame *grpCompanyGrid = nullptr;
    QFrame *grpContainerUser = nullptr;
    QLabel *lblUser = nullptr;
    QLineEdit *edtUser = nullptr;
    QLabel *lblPass = nullptr;
    QLineEdit *edtPass = nullptr;
    QLabel *lblErrorUser = nullptr;
    platform::db::TDataSource *dsCompany = nullptr;
    QAction *actTeclado = nullptr;
    QAction *actPreview = nullptr;
    QAction *actExit = nullptr;
    QAction *actUpScroll = nullptr;
    QAction *actDownScroll = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // QDialog sends both Escape and the closing of a visible window through reject(), so this one
    // override decides what either of them does.
    void reject() override;

private:
    void FormCreate();
    void ConfigureCompanyGrid();
    void CreateFunctionBar();
    void actTecladoExecute();
    void ShowUserKeyboard();
    void Run(const TViewEvent &event);

    bool FEnableUserLog = true;
    TContextualFunctionBar *FContextualFunctionBar = nullptr;
    std::unique_ptr<TQvTouchKeyboard> FKeyBoard;
    std::shared_ptr<TSelectableCardListView> FCompanyGrid;
    std::vector<std::unique_ptr<TCompany>> FCompanyList;
    std::unique_ptr<TContextualActions> FContextualActions;
    // Declared after FCompanyGrid, so by default it is destroyed before it: the scroll wrapper and
    // its check timer are gone before this form lets go of the grid.
    std::unique_ptr<TCustomGridScrollWrapper> FScroll;
    std::unique_ptr<TCustomMemDataMv> FtblCompany;
    // A callback that was not set is an empty std::function, and calling one throws
    // std::bad_function_call; test it before the call.
    TViewEvent FOnLogUser, FOnLogCompany, FOnExitLog, FOnPreview;
    TipoDeVista FView = tvUser;
};
