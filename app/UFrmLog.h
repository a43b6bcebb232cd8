#pragma once
// The message-list window: a list of texts, one per row, which the user can
// send to a text file. The list stays the caller's. Main thread only.
#include <QColor>
#include <QDialog>
#include <QStringList>

class QAction;
class QFileDialog;
class QFrame;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TFrmLogRepos : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLogRepos(QWidget *parent = nullptr);

    // Shows ErrorList modally, titled with GridTitle.
    int ShowLog(const QStringList &ErrorList);

    // Writes the shown list to FileName, one text per line; false when the file cannot be written.
    bool GuardarEn(const QString &FileName) const;

    QString GridTitle;

    QFrame *Grid = nullptr;
    QTableView *TableView = nullptr;
    static constexpr int TableViewDescripcion = 0;
    QMenu *pmnLog = nullptr;
    QAction *Enviaraarchivo1 = nullptr;
    QFileDialog *SaveDlg = nullptr;
    QFrame *cxTabCtrlMain = nullptr;
    QPushButton *btnCerrar = nullptr;
    const QColor ContentEven = QColor(0xFF, 0xFF, 0xFF);
    const QColor ContentOdd = QColor(0xFF, 0xFB, 0xF0);

public slots:
    void btnCerrarClick();
    void Enviaraarchivo1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void Centrar();

    QStringList fErrorList;
    QStandardItemModel *m_model = nullptr;
};
