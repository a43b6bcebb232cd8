#pragma once
// A customers' classifier in a temporary folder: the system database with
// its metadata row and the company database with folders, items and
// relations, a log-on server that hands out both connection strings
// enciphered, and recorded message boxes.
//
//   Mayoristas (01)              V, one folder per item in the branch
//     Almacenes (0101)           C1, C2
//     Barracas (0105)            C3
//     Distribuidoras (0107)
//       Norte (010701)           C4
//       Sur (010702)
//   Minoristas (02)              V, several folders per item allowed
//     Kioscos (0201)             C5
//     Supermercados (0202)
//       Cadenas (020201)
//       Independientes (020202)
//   O'Higgins (0'5)              V; C6
//   Potenciales (03)             Z only
//   Rubros de stock (04)         K only
// The suppliers' classifier (CPA01) names tables that do not exist; the
// articles' classifier has no metadata.
#include "forms/uFrameArbolClasificador.h"

#include "app/MessageBoxPresenter.h"
#include "data/ErpSchema.h"
#include "foundation/UQvTextHelpers.h"
#include "support/FakeLogOn.h"
#include "support/TempDir.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

class ClasificadorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        systemFile = dir.file(QStringLiteral("sistema.db"));
        companyFile = dir.file(QStringLiteral("empresa.db"));
        ErpSchema::Create(systemFile, ErpSchema::Options{}, ErpSchema::SystemTables());
        QList<ErpTable> tables;
        for (const ErpTable &t : ErpSchema::Tables())
            if (t.name.startsWith(QLatin1String("GVA14")) && t.name != QLatin1String("GVA14"))
                tables << t;
        ErpSchema::Create(companyFile, ErpSchema::Options{}, tables);
        Run(systemFile, "INSERT INTO ada20 (ID_ada20, MASTER, TblFolder, TblItClasi, TblRelat) VALUES "
                        "(1, 'GVV14C', 'GVA14FLD', 'GVA14ITC', 'GVA14REL'), (2, 'CPA01', 'CPA01FLD', 'CPA01ITC', "
                        "'CPA01REL')");
        Run(companyFile, "INSERT INTO GVA14FLD (ID_GVA14FLD, IDFOLDER, IDPARENT, DESCRIP, MODULES, CLASIFMU) VALUES "
                         "(1, '01', '(', 'Mayoristas', 'V', 0), (2, '0101', '01', 'Almacenes', 'V', 0), "
                         "(3, '0105', '01', 'Barracas', 'V', 0), (4, '0107', '01', 'Distribuidoras', 'V', 0), "
                         "(5, '010701', '0107', 'Norte', 'V', 0), (6, '010702', '0107', 'Sur', 'V', 0), "
                         "(7, '02', '(', 'Minoristas', 'V', 1), (8, '0201', '02', 'Kioscos', 'V', 1), "
                         "(9, '0''5', '(', 'O''Higgins', 'V', 0), (10, '03', '(', 'Potenciales', 'Z', 0), "
                         "(11, '04', '(', 'Rubros de stock', 'K', 0), (12, '0202', '02', 'Supermercados', 'V', 1), "
                         "(13, '020201', '0202', 'Cadenas', 'V', 1), (14, '020202', '0202', 'Independientes', 'V', 1)");
        Run(companyFile, "INSERT INTO GVA14ITC (ID_GVA14ITC, CODE, IDFOLDER) VALUES (1, 'C1', '0101'), "
                         "(2, 'C2', '0101'), (3, 'C3', '0105'), (4, 'C4', '010701'), (5, 'C5', '0201'), "
                         "(6, 'C6', '0''5')");
        Run(companyFile, "INSERT INTO GVA14REL (ID_GVA14REL, IDRELATION, DESCRIP) VALUES (1, 1, 'Principal')");

        logOn = std::make_shared<testsupport::FakeLogOn>();
        logOn->company = std::make_shared<testsupport::FakeCompany>(
            QStringLiteral("Empresa"), QStringLiteral("3"), QStringLiteral("C:\\Datos\\Empresa1"),
            RsaEncryptHexText(Connection(companyFile)));
        logOn->user = std::make_shared<testsupport::FakeUser>(QStringLiteral("ANA"), QStringLiteral("7"));
        logOn->systemConnectionString = RsaEncryptHexText(Connection(systemFile));
    }

    static QString Connection(const QString &file) { return QStringLiteral("Provider=SQLite;Data Source=") + file; }

    static void Run(const QString &file, const char *sql)
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(Connection(file));
        db.Open();
        db.Execute(QString::fromUtf8(sql));
        db.Close();
    }

    // A frame over the fixture's classifier, loaded for the module letters.
    std::unique_ptr<TFrameArbolClasificador> Frame(const QString &modules, bool multiSelect = true)
    {
        if (!company) {
            company = std::make_unique<TCB4DataBaseMV>();
            company->SetConnectionString(Connection(companyFile));
            company->Open();
            system = std::make_unique<TCB4DataBaseMV>();
            system->SetConnectionString(Connection(systemFile));
            system->Open();
        }
        auto frame = std::make_unique<TFrameArbolClasificador>();
        frame->SetCurrentDatabase(company.get());
        frame->SetSystemDatabase(system.get());
        frame->SetMultiSelect(multiSelect);
        frame->InitializeFolders(QStringLiteral("GVV14C"), QStringLiteral("MASTER"), modules,
                                 QStringLiteral("IDFOLDER"));
        return frame;
    }

    static QTreeWidgetItem *Node(TFrameArbolClasificador *frame, const QString &key)
    {
        for (QTreeWidgetItem *n : frame->Nodes())
            if (n->data(0, TFrameArbolClasificador::KeyRole).toString() == key)
                return n;
        ADD_FAILURE() << "no folder " << key.toStdString();
        return nullptr;
    }

    // The keys of the marked folders, in the tree's order.
    static QStringList MarkedKeys(TFrameArbolClasificador *frame)
    {
        QStringList keys;
        for (QTreeWidgetItem *n : frame->Nodes())
            if (TFrameArbolClasificador::Marked(n))
                keys << n->data(0, TFrameArbolClasificador::KeyRole).toString();
        return keys;
    }

    static void Mark(TFrameArbolClasificador *frame, const QString &key, QAction *action)
    {
        frame->dxArbolClasificador->setCurrentItem(Node(frame, key));
        frame->DoActionSeleccion(action);
    }

    testsupport::TempDir dir;
    QString systemFile, companyFile;
    std::shared_ptr<testsupport::FakeLogOn> logOn;
    std::unique_ptr<TCB4DataBaseMV> company, system;
    TRecordingMessageBox messages;
};
