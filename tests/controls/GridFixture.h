/*
 * Builds a zones table and an articles table in memory, then shows a grid bound to the articles
 * and puts the focus on its first cell. The zones are filled first, so the lookup field has its
 * descriptions by the time the articles are opened. Derived tests change the shared datasets and
 * the grid directly, and use the helpers to add rows, find a column by field name, move the
 * current cell, send keys or open the cell editor. On the way out the grid goes before the
 * datasets it reads.
 */
#pragma once
// A window with a data-aware grid over a small memory table of articles:
// CODIGO (integer), NOMBRE (text), IMPORTE (float shown "#,##0.00"), a
// calculated TOTAL, and a lookup ZONA_DESC through ZONA into a zones table.
#include "ControlPromptsFixture.h"

#include "controls/UCWDBGridMv.h"
#include "data/uControlesMirva.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace testsupport {

using platform::db::TField;

// Googletest builds a new object for each test, so changes to columns, fields or rows do not carry
// over to the next one.
class GridFixture : public ControlPromptsFixture
{
protected:
    GridFixture()
    {
        zonas->AddField(QStringLiteral("CODIGO"), platform::db::ftInteger);
        zonas->AddField(QStringLiteral("DESCRIP"), platform::db::ftString, 20);
        zonas->Open();
        // The codes share beginnings on purpose of the searches: 1 fits three of them, 12 fits
        // both 125 and 129. Among the names, "Ce" and "Co" tell Centro from Costa.
        const QList<std::pair<int, const char *>> zs = {{10, "Norte"}, {125, "Centro"}, {129, "Costa"}, {200, "Sur"}};
        for (const auto &[code, name] : zs)
            appendZona(code, QString::fromUtf8(name));
        zonas->First();

        ds->AddField(QStringLiteral("CODIGO"), platform::db::ftInteger);
        ds->AddField(QStringLiteral("NOMBRE"), platform::db::ftString, 20);
        TField *importe = ds->AddField(QStringLiteral("IMPORTE"), platform::db::ftFloat);
        importe->EditFormat = QStringLiteral("#,##0.00");
        ds->AddField(QStringLiteral("ZONA"), platform::db::ftInteger);
        TField *desc = ds->AddField(QStringLiteral("ZONA_DESC"), platform::db::ftString, 20, platform::db::fkLookup);
        desc->LookupDataSet = zonas.get();
        desc->KeyFields = QStringLiteral("ZONA");
        desc->LookupKeyFields = QStringLiteral("CODIGO");
        desc->LookupResultField = QStringLiteral("DESCRIP");
        ds->AddField(QStringLiteral("TOTAL"), platform::db::ftFloat, 0, platform::db::fkCalculated);
        ds->OnCalcFields = [](platform::db::TDataSet *d) {
            d->FieldByName(u"TOTAL")->SetAsFloat(d->FieldByName(u"IMPORTE")->AsFloat() * 2);
        };
        ds->Open();
        // Odd rows get zone 10, Norte, and even rows 200, Sur. Row 2 is "Art 2" with 21.0, which
        // makes its TOTAL 42.
        for (int i = 1; i <= 4; ++i)
            appendRow(i, QStringLiteral("Art %1").arg(i), i * 10.5, i % 2 ? 10 : 200);
        ds->First();

        grid = new TDBGridMv;
        grid->setObjectName(QStringLiteral("grdArticulos"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        window.resize(640, 240);
        grid->SetDataSet(ds.get());
        window.show();
        QApplication::setActiveWindow(&window);
        // EXPECT is used because a fatal ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        goTo(0, 0);
    }
    ~GridFixture() override
    {
        // The layout made the grid a child of window, which is declared before the datasets and so
        // destroyed after them. Deleting the grid here, before any member goes, keeps it from
        // outliving the data it shows.
        delete grid;
        grid = nullptr;
    }

    void appendZona(int code, const QString &name)
    {
        zonas->Append();
        zonas->FieldByName(u"CODIGO")->SetAsInteger(code);
        zonas->FieldByName(u"DESCRIP")->SetAsString(name);
        zonas->Post();
    }
    void appendRow(int code, const QString &name, double importe, int zona)
    {
        ds->Append();
        ds->FieldByName(u"CODIGO")->SetAsInteger(code);
        ds->FieldByName(u"NOMBRE")->SetAsString(name);
        ds->FieldByName(u"IMPORTE")->SetAsFloat(importe);
        ds->FieldByName(u"ZONA")->SetAsInteger(zona);
        ds->Post();
    }
    int col(const char *field) const
    {
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->ColumnField(c)->FieldName() == QString::fromLatin1(field))
                return c;
        return -1;
    }
    void goTo(int row, int column)
    {
        grid->setCurrentIndex(grid->Model()->index(row, column));
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(grid, Qt::Key(k), m);
    }
    // The editor of the current cell, opened with the text given.
    TDBGridInplaceEditMV *editWith(const QString &text)
    {
        // A failure here does not stop the test, and the result can be null, so callers check it
        // before use.
        EXPECT_TRUE(grid->ShowEditor());
        TDBGridInplaceEditMV *e = grid->InplaceEditor();
        if (e) {
            e->setText(text);
            // Setting a line edit's text clears its modified flag, so the flag is raised
            // afterwards to make the text count as typed.
            e->setModified(true);
            e->setCursorPosition(int(text.size()));
        }
        return e;
    }
    QPoint titlePoint(int column) const
    {
        return QPoint(grid->horizontalHeader()->sectionViewportPosition(column) + 4, 4);
    }

    QWidget window;
    std::unique_ptr<TCustomMemDataMv> zonas = std::make_unique<TCustomMemDataMv>();
    std::unique_ptr<TCustomMemDataMv> ds = std::make_unique<TCustomMemDataMv>();
    TDBGridMv *grid = nullptr;
};

} // namespace testsupport
