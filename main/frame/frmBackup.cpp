#include "main/frame/frmBackup.h"

#include "main/frame/Errori.h"
#include "main/frame/Inizio.h"

#include "shared/Compattazione.h"
#include "shared/SuSchermo.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::frame {

frmBackup::frmBackup(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Copia di BackUp"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(new QLabel(QStringLiteral("Seleziona la destinazione del BackUp"), this));
    auto* riga = new QHBoxLayout;
    txtCartellaBackup = new QLineEdit(QDir::home().filePath(QStringLiteral("Desktop")), this);
    txtCartellaBackup->setObjectName(QStringLiteral("txtCartellaBackup"));
    cmdSfoglia = new QPushButton(QStringLiteral("Sfoglia"), this);
    cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
    riga->addWidget(txtCartellaBackup);
    riga->addWidget(cmdSfoglia);
    colonna->addLayout(riga);
    lblMessaggioAttesa = new QLabel(QStringLiteral("Attendere prego. Copia in corso ..."), this);
    lblMessaggioAttesa->setObjectName(QStringLiteral("lblMessaggioAttesa"));
    lblMessaggioAttesa->hide();
    colonna->addWidget(lblMessaggioAttesa);
    cmdEsegui = new QPushButton(QStringLiteral("Esegui copia"), this);
    cmdEsegui->setObjectName(QStringLiteral("cmdEsegui"));
    cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cmdEsegui);
    pulsanti->addWidget(cmdChiudi);
    colonna->addLayout(pulsanti);
    connect(cmdSfoglia, &QPushButton::clicked, this, &frmBackup::cmdSfoglia_Click);
    connect(cmdEsegui, &QPushButton::clicked, this, &frmBackup::cmdEsegui_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::close);
}

void frmBackup::cmdSfoglia_Click()
{
    const QString scelta =
        fx::ui::BrowseForFolder(this, QStringLiteral("Seleziona la destinazione"), txtCartellaBackup->text());
    if (!scelta.isEmpty())
        txtCartellaBackup->setText(scelta);
}

void frmBackup::cmdEsegui_Click()
{
    try {
        const QDateTime adesso = orologio();
        {
            auto cn = fx::db::Connection::open(Inizio::StrConnessioneCorrente);
            const QString destinazione =
                QDir(txtCartellaBackup->text()).filePath(NomeCopiaManuale(NomeFileDatabase(*cn), adesso));
            lblMessaggioAttesa->setText(QStringLiteral("Attendere prego. Copia in corso ..."));
            lblMessaggioAttesa->show();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QFile::remove(destinazione);
            cn->copyTo(destinazione);
            lblMessaggioAttesa->setText(QStringLiteral("Copia Completata"));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            cn->execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = ?"), {adesso.date()});
        }
        const bool compattato = fx::shared::CompattaDatabase(Inizio::StrConnessioneCorrente, fx::shared::avvisiFinestra());
        fx::ui::MsgBox(compattato ? QStringLiteral("Copia e compattazione eseguita!") : QStringLiteral("Compattazione non eseguita."),
                       fx::ui::OkOnly, QStringLiteral("Fine"));
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

} // namespace fx::frame
