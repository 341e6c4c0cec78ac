#pragma once
// For the opener's tests: the database with the whole schema on each engine, the opener's
// command line as the transport documents program writes it, and its card opened from it.
#include "card_opener/VistaPratica.h"

#include "main/frame/Finestre.h"
#include "main/jobcard/SchedaDiProva.h"
#include "platform/ui/DialogScript.h"
#include "shared/LogComandi.h"
#include "testsupport/RigaAvvio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace fx::vista::prova {

class Vista : public jobcard::prova::DatabaseScheda {
protected:
    void SetUp() override
    {
        DatabaseScheda::SetUp();
        if (HasFatalFailure())
            return;
        // The program writes its log beside the main program, as its start sets it.
        shared::impostaCartellaProgramma(cartella());
    }
    void TearDown() override { frame::Finestre::azzera(); }

    QString cartella() { return database().install().root(); }
    // The line of the opener installed in SP below the main program folder.
    frame::RigaAvvio riga(const QString& campo2)
    {
        const auto r = frame::leggiRigaAvvio(
            test::rigaAvvio(cartella() + QStringLiteral("/SP/VistaPratica"), {database().connectionString(), campo2}));
        EXPECT_TRUE(r.has_value());
        return *r;
    }
    std::unique_ptr<jobcard::frmScheda> apri(long long id)
    {
        auto f = apriScheda(riga(QString::number(id)));
        EXPECT_TRUE(f);
        if (!f)
            return f;
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        f->activateWindow();
        QCoreApplication::processEvents();
        return f;
    }
    template <class T> static T* c(const QObject& f, const char* nome)
    {
        return jobcard::prova::controllo<T>(f, QString::fromLatin1(nome));
    }
    QString logComandi()
    {
        QFile f(cartella() + QStringLiteral("/logcmd.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    long long conta(const QString& sql) { return db().scalar(sql).toInt(); }

    ui::DialogScript dialoghi_;
};

} // namespace fx::vista::prova
