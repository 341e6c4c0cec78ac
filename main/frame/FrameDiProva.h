#pragma once
// Test fixture of the frame: an installation folder with a database at the current schema.
#include "testsupport/SchemaTest.h"

#include "main/frame/Contesto.h"
#include "platform/db/Connection.h"
#include "testsupport/TempInstall.h"

#include <gtest/gtest.h>
#include <memory>

namespace fx::test {

class FrameDiProva : public ::testing::Test {
protected:
    FrameDiProva() : strConn(db::ConnectionString::sqlite(install.databasePath()))
    {
        ReporterDiProva reporter;
        schema::creaDatabase(strConn, schema::VersioneCorrente, reporter);
        EXPECT_TRUE(reporter.errori.isEmpty()) << reporter.errori.join(u'\n').toStdString();
        cn = db::Connection::open(strConn);
    }

    // The program's context on this installation: its folder, its database and its connection.
    frame::Contesto& contestoDellInstallazione()
    {
        frame::Contesto& contesto = frame::ContestoProgramma();
        contesto.CartellaProgramma = install.root();
        contesto.PercorsoDatabase = install.databasePath();
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = strConn;
        return contesto;
    }

    TempInstall install;
    QString strConn;
    std::unique_ptr<db::Connection> cn;
};

} // namespace fx::test
