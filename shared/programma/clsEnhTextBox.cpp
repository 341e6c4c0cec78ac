#include "shared/programma/clsEnhTextBox.h"

#include "platform/types/ItalianFormat.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace fx::frame {

namespace {

const QString kData = QStringLiteral("Data");
const QString kNumero = QStringLiteral("Numero");
const QString kDefaultMask = QStringLiteral("#,##0.00");
constexpr std::uint32_t kFocusColour = 0xC0FFFF;

void setBackground(QLineEdit* box, std::uint32_t colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, fx::ui::fromOleColor(colour));
    box->setPalette(p);
}

// Focus moves caused by another window (a message box, another program) are no entry
// into or exit from the field.
bool windowSwitch(const QEvent* e)
{
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(e)->reason();
    return r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
}

// The mask with room for every decimal an amount holds (four), those past its own optional.
QString withEveryDecimal(const QString& mask)
{
    qsizetype end = -1;
    for (qsizetype i = 0; i < mask.size(); ++i)
        if (mask[i] == u'#' || mask[i] == u'0' || mask[i] == u'.' || mask[i] == u',')
            end = i + 1;
    if (end < 0)
        return mask;
    const QString more = mask.left(end).contains(u'.') ? QStringLiteral("####") : QStringLiteral(".####");
    return mask.left(end) + more + mask.mid(end);
}

} // namespace

EnhTextLeave enhTextOnLeave(const QString& datiValidi, const QString& text, bool obbligo, bool formatta, const QString& oldVal,
    const QString& maskFormatCurrency, bool edited)
{
    EnhTextLeave r;
    r.text = text;
    r.oldVal = oldVal;
    r.maskFormatCurrency = maskFormatCurrency;
    if (text.isEmpty() && obbligo) {
        r.message = QStringLiteral("L'inserimento \u00e8 obbligatorio.");
        r.title = QStringLiteral("Attenzione!");
        r.text = datiValidi == kData ? QStringLiteral("01/01/2000")
            : datiValidi == kNumero  ? QStringLiteral("0")
                                     : QStringLiteral("-");
        return r;
    }
    if (datiValidi == kData) {
        if (!text.isEmpty() && !fx::italian::isDate(text)) {
            r.message = QStringLiteral("Data errata!");
            r.title = QStringLiteral("Errore");
            r.text = oldVal;
            r.refocus = true;
            return r;
        }
    } else if (datiValidi == kNumero) {
        if (!fx::italian::isNumber(text)) {
            r.message = QStringLiteral("Il dato immesso non \u00e8 un numero. Immettere solo numeri!");
            r.title = QStringLiteral("Errore");
            if (r.oldVal.isEmpty())
                r.oldVal = QStringLiteral("0");
            r.text = r.oldVal;
            r.refocus = true;
            return r;
        }
        if (formatta) {
            QString t = text;
            if (!t.contains(u','))
                t.replace(u'.', u',');
            if (r.maskFormatCurrency.isEmpty())
                r.maskFormatCurrency = kDefaultMask;
            if (const auto amount = fx::italian::parseAmount(t)) {
                r.text = fx::italian::format(*amount, r.maskFormatCurrency);
                // Passed through unedited, an amount keeps every decimal it holds: rounded to
                // the mask, a stored 12,3456 would come back 12,35 and be saved so.
                if (!edited && fx::italian::parseAmount(r.text) != amount)
                    r.text = fx::italian::format(*amount, withEveryDecimal(r.maskFormatCurrency));
            } else
                r.text = fx::italian::format(fx::italian::parseNumber(t).value_or(0), r.maskFormatCurrency);
        }
    }
    r.changed = r.text != r.oldVal;
    return r;
}

clsEnhTextBox::clsEnhTextBox(QObject* parent) : QObject(parent) { }

void clsEnhTextBox::setCtl(QLineEdit* box)
{
    if (m_ctl)
        m_ctl->removeEventFilter(this);
    m_ctl = box;
    if (!m_ctl)
        return;
    // The formatted text is longer than the typed one ("12345,67" becomes "12.345,67"): the
    // box's limit bounds what is typed, so a limit Qt keeps (which cuts what is set) becomes
    // the kit's.
    if (fx::ui::maxLength(m_ctl) == m_ctl->maxLength())
        fx::ui::setMaxLength(m_ctl, m_ctl->maxLength());
    m_ctl->installEventFilter(this);
}

QString clsEnhTextBox::Text() const
{
    return m_ctl ? m_ctl->text() : QString();
}

void clsEnhTextBox::setText(const QString& text)
{
    if (m_ctl)
        m_ctl->setText(text);
}

void clsEnhTextBox::SetProp(QLineEdit* aCtl, const QString& aDatiValidi, bool bObbligo, bool bSel)
{
    setCtl(aCtl);
    datiValidi_ = aDatiValidi;
    obbligo_ = bObbligo;
    selAll_ = bSel;
}

bool clsEnhTextBox::isNumber(const QString& Data) const
{
    return fx::italian::isNumber(Data);
}

bool clsEnhTextBox::eventFilter(QObject* watched, QEvent* event)
{
    // A box being destroyed is no longer a QLineEdit (its own destructor has run) but still
    // sends the focus out: the wrapper leaves it alone, whichever of the two goes first, so
    // no window orders their teardown.
    // (The cast goes first: the box's pointer is not even read for a box being destroyed.)
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && box == m_ctl) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!windowSwitch(event))
                gotFocus();
            break;
        case QEvent::FocusOut:
            if (!windowSwitch(event))
                lostFocus();
            break;
        case QEvent::KeyPress: {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Enter is swallowed and becomes a Tab: the focus moves to the next field.
                QKeyEvent tab(QEvent::KeyPress, fx::ui::qtKeyFor(fx::ui::vbKeyTab), Qt::NoModifier);
                QCoreApplication::sendEvent(m_ctl, &tab);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void clsEnhTextBox::gotFocus()
{
    aOldVal = m_ctl->text();
    setBackground(m_ctl, kFocusColour);
    // The points go as the text is edited: a rewrite, which the box's limit takes as no new value.
    if (datiValidi_ == kNumero)
        fx::ui::rewriteText(m_ctl, m_ctl->text().remove(u'.'));
    entered_ = m_ctl->text();
    if (selAll_) {
        // After the click that brought the focus has placed the cursor.
        QTimer::singleShot(0, m_ctl.data(), [box = m_ctl]() {
            if (box && box->hasFocus())
                box->selectAll();
        });
        m_ctl->selectAll();
    }
}

void clsEnhTextBox::lostFocus()
{
    const QString text = m_ctl->text();
    setBackground(m_ctl, fx::ui::WindowBackground);
    const EnhTextLeave r = enhTextOnLeave(datiValidi_, text, obbligo_, formatta_, aOldVal, maskFormatCurrency, text != entered_);
    if (!r.message.isEmpty())
        fx::ui::MsgBox(r.message, fx::ui::OkOnly, r.title);
    aOldVal = r.oldVal;
    maskFormatCurrency = r.maskFormatCurrency;
    // The box's own value written again (formatted, or the text from entry put back): the
    // limit bounds the next edit as it did this one.
    if (r.text != m_ctl->text())
        fx::ui::rewriteText(m_ctl, r.text);
    if (r.refocus) {
        QTimer::singleShot(0, m_ctl.data(), [box = m_ctl]() {
            if (box)
                box->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    if (r.changed)
        emit Changed();
}

} // namespace fx::frame
