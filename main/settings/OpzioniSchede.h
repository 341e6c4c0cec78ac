/*
 * Exposes the settings window's controls, grouped by tab, as public pointers that the window
 * reaches into directly. The tabs declare no method besides their constructor, so loading,
 * checking and saving values happen outside them. The pointers have no initialiser, so a control
 * added here must be created in its tab's constructor before anything reads it. The control
 * classes are only forward declared, so code that calls one must include its header.
 */
#pragma once
// The nine tabs of the settings window, one small widget each: they build their controls
// (named as the window's handlers and the tests know them) and lay them out; the window
// frmOpzioni fills them, wires their handlers and reads them back.
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace fx::ui {
class Grid;
}

namespace fx::settings {

class SchedaGenerale : public QWidget {
    Q_OBJECT
public:
    // Qt deletes a child widget together with its parent, so a tab given a parent must not be
    // deleted a second time by whoever keeps a pointer to it.
    explicit SchedaGenerale(QWidget* parent = nullptr);
    QGroupBox* Frame1;
    QLineEdit* txtGiorniConsegnaPrevista;
    QLabel* LabelDataPredefConsegna;
    QComboBox* cboStatoRipPredefinito;
    QLineEdit* txtID_StatoPerRiconsegna;
    QPushButton* cmdCercaStatoRiconsegna;
    QPlainTextEdit* txtInfoSchedaManut;
    QGroupBox* FrameIvaPredefinita;
    QLineEdit* txtAliqIvaAcquistoPredef;
    QLineEdit* txtAliqIvaVenditaPredef;
};

class SchedaLogo : public QWidget {
    Q_OBJECT
public:
    explicit SchedaLogo(QWidget* parent = nullptr);
    QLineEdit* txtFileImmagine;
    QPushButton* cmdSfoglia;
    QPushButton* cmdNessunFileImmagine;
    QLabel* imgFileLogo;
    QPlainTextEdit* txtIndirizzoTelScheda;
    QGroupBox* FrameTipoRicevuta;
    // A stored receipt type may be Null, which loads as -1, so code reading this pair must allow
    // for neither button being on.
    std::array<QRadioButton*, 2> OptionTipoRicevuta;
    QCheckBox* chkAttivaRicevutaAccettazione;
    QComboBox* cboRicevutaAccettazione;
    QCheckBox* chkAttivaRicevutaRiconsegna;
    QComboBox* cboRicevutaRiconsegna;
};

class SchedaWebSync : public QWidget {
    Q_OBJECT
public:
    explicit SchedaWebSync(QWidget* parent = nullptr);
    QGroupBox* FramePrestashopWebService;
    QLineEdit* txtPSWSAddress;
    QLineEdit* txtPSWSKey;
    QCheckBox* chkPSWSAggiornaGiacenza;
    QGroupBox* FrameSincroOrdini;
    QCheckBox* chkSincroOrdiniWeb;
    QCheckBox* chkSincroInvioFatture;
    QCheckBox* chkSerialeSoloIMEIValido;
    QLineEdit* txtScriptDownloadOrdini;
    QLineEdit* txtScriptConfermaDownloadOrdini;
    QLineEdit* txtScriptInvioRiparazioniFattura;
    QLineEdit* txtPasswordScripts;
    QGroupBox* FrameFixoraWeb;
    QLineEdit* txtOnLineWebBaseAddress;
    QCheckBox* chkStampaCheckOnLine;
    QLineEdit* txtAvvisoControllaStatoRiparazione;
    QLineEdit* txtOnLineIntervalloMinuti;
    QLineEdit* txtOnLineUltimiMesi;
};

// Changing the master password takes a path of its own, CambiaPasswordMaster, with the old
// password checked first and the confirmation after it. The general save does not write that
// password.
class SchedaPassword : public QWidget {
    Q_OBJECT
public:
    explicit SchedaPassword(QWidget* parent = nullptr);
    QLineEdit* txtVecchiaPwd;
    QLineEdit* txtNuovaPwd;
    QLineEdit* txtConfermaPwd;
    QPushButton* cmdCambia;
    QCheckBox* chkGestioneOperatori;
    QCheckBox* chkAuthUserPerAction;
};

class SchedaColonne : public QWidget {
    Q_OBJECT
public:
    explicit SchedaColonne(QWidget* parent = nullptr);
    ui::Grid* FGC;
    QPushButton* cmdRowUp;
    QPushButton* cmdRowDown;
    // Takes decimals, with a comma: 10,5 is stored as 10.5. The day limits below are whole
    // numbers, and 12,5 typed in the first of them is stored as 12.
    QLineEdit* txtDimFontElencoSchede;
    QGroupBox* Frame2;
    QLineEdit* txtEvidEntrataGG1;
    QPushButton* cmdSelColEvidEntrataGG1;
    QLineEdit* txtEvidEntrataGG2;
    QPushButton* cmdSelColEvidEntrataGG2;
};

class SchedaSms : public QWidget {
    Q_OBJECT
public:
    explicit SchedaSms(QWidget* parent = nullptr);
    QGroupBox* Frame3;
    QCheckBox* chkSMSUsaInfoBip;
    QLineEdit* txtMittenteInfoBip;
    QLineEdit* txtUsernameInfoBip;
    QLineEdit* txtPasswordInfoBip;
    QPushButton* cmdControllaCreditiInfoBip;
    QLabel* lblCreditiDisponibiliInfoBip;
    QLabel* lblAcquistoSMS;
    QGroupBox* FrameClickatell;
    QCheckBox* chkClickatell;
    QLineEdit* txtsmsUserName;
    // Stored sealed. If the stored text does not open with the current key the box loads empty,
    // and saving it empty keeps the stored text instead of erasing it.
    QLineEdit* txtsmsPassword;
    QLineEdit* txtsmsAPIID;
    QLineEdit* txtsmsFromNumber;
    QPushButton* cmdCheckBalance;
    QLabel* lblNumeroCrediti;
    QLabel* LabelAvvisoUtilizzoMittente;
};

class SchedaDdt : public QWidget {
    Q_OBJECT
public:
    explicit SchedaDdt(QWidget* parent = nullptr);
    QLineEdit* txtSiglaDDT;
    // A counter that other workstations also advance. The save writes it only if it was changed
    // here, and refuses if the stored number has moved since loading.
    QLineEdit* txtUltNumDDT;
    QLineEdit* txtFileIntestazioneDDT;
    QPushButton* cmdCercaIntDDT;
    QPushButton* cmdNoIntestazione;
};

class SchedaMessaggi : public QWidget {
    Q_OBJECT
public:
    explicit SchedaMessaggi(QWidget* parent = nullptr);
    QPlainTextEdit* txtMessaggioPredefSMS;
    QPlainTextEdit* txtDefaultEmailCliente;
    QPlainTextEdit* txtDefaultEmailCommittente;
    QPlainTextEdit* txtDefaultEmailCentroAss;
    QPushButton* cmdHelp1;
};

class SchedaEtichette : public QWidget {
    Q_OBJECT
public:
    explicit SchedaEtichette(QWidget* parent = nullptr);
    QGroupBox* FrameMisuraEtichette;
    QLineEdit* txtEtichLarghezza;
    QLineEdit* txtEtichAltezza;
    QComboBox* cboOrientamento;
    QGroupBox* FrameEtichStampante;
    QComboBox* cboBarcodePrinter;
    QGroupBox* FrameEtichTestoDefault;
    QLineEdit* txtEtichTestoPredefinito;
    QGroupBox* FrameMatriceBarCode;
    QLineEdit* txtMatriceBarCode;
    // Follows the same rule as the transport document counter. It stays empty, and is not refused
    // for that, when the database has no label row.
    QLineEdit* txtContatoreBarCode;
};

} // namespace fx::settings
