#include "platform/ui/BoxLimit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QValidator>
#include <algorithm>

namespace fx::ui {

namespace {

constexpr int kQtNoLimit = 32767;

QString avvisoTaglio(int limite)
{
    return QStringLiteral("Testo incollato tagliato a %1 caratteri").arg(limite);
}

// The notice of a cut paste: the control's tooltip while the cut text stands, shown at once
// beside it. Shown again by show() at the next key released or focus taken back in the
// control, which hide a tooltip shown before them (the paste's own key, the closed menu).
class Avviso {
public:
    explicit Avviso(QWidget* control) : control_(control) { }

    void give(int limite)
    {
        const QString testo = avvisoTaglio(limite);
        if (!attivo_)
            proprio_ = control_->toolTip();
        attivo_ = true;
        daMostrare_ = true;
        control_->setToolTip(testo);
        show();
        daMostrare_ = true;
    }
    // The control's own tooltip back, once its text is another.
    void withdraw()
    {
        if (!attivo_)
            return;
        attivo_ = daMostrare_ = false;
        control_->setToolTip(proprio_);
    }
    void show()
    {
        if (!daMostrare_)
            return;
        daMostrare_ = false;
        if (control_->isVisible())
            QToolTip::showText(control_->mapToGlobal(QPoint(0, control_->height())), control_->toolTip(), control_);
    }
    // An event of the control after which a tooltip shown before is hidden.
    static bool hidesATip(const QEvent* e) { return e->type() == QEvent::KeyRelease || e->type() == QEvent::FocusIn; }

private:
    QWidget* control_;
    QString proprio_;
    bool attivo_ = false;
    bool daMostrare_ = false;
};

class BoxLimit : public QValidator {
public:
    BoxLimit(QLineEdit* box, int limit)
        : QValidator(box),
          box_(box),
          limit_(limit),
          allowed_(std::max(limit, int(box->text().size()))),
          last_(box->text()),
          avviso_(box)
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this] { edited_ = true; });
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!incollando_)
                avviso_.withdraw();
            // The box's text, not the signal's: a handler of textEdited may have set another
            // one in between.
            const int size = int(box_->text().size());
            if (rewritten_)
                allowed_ = std::min(allowed_, std::max(limit_, size));
            else if (!edited_)
                // A text the program set (not the user's edit): it stands whole and is the
                // new bound when longer than the limit.
                allowed_ = std::max(limit_, size);
            else if (!box_->isModified())
                // A paste cut below is set again by the box, which then forgets it was edited.
                box_->setModified(true);
            edited_ = false;
            last_ = box_->text();
        });
    }

    int limit() const { return limit_; }
    void setLimit(int limit)
    {
        limit_ = limit;
        allowed_ = std::max(limit, int(box_->text().size()));
    }

    void rewrite(const QString& text)
    {
        rewritten_ = true;
        box_->setText(text);
        rewritten_ = false;
    }

    State validate(QString& input, int& pos) const override
    {
        // setText() clears the box's undo history before its text is checked, while every
        // edit of the user's (typing, paste, drop, insert()) is on it: a text with no undo
        // behind it is the program's, and stands.
        if (!box_->isUndoAvailable())
            return Acceptable;
        // A text longer than the bound (a value written another way) is never lengthened.
        const qsizetype bound = std::max(qsizetype(allowed_), last_.size());
        const qsizetype excess = input.size() - bound;
        if (excess <= 0)
            return Acceptable;
        // What was typed or pasted ends at the cursor and is at least as long as the excess:
        // its end is dropped, so a paste keeps what fits, as with Qt's own limit.
        if (pos < excess)
            return Invalid;
        input.remove(pos - excess, excess);
        pos -= int(excess);
        return input == last_ ? Invalid : Acceptable;
    }

protected:
    // The user's pastes (the paste key, the context menu's command, the middle button's paste
    // of the selection) are cut before they reach the box, as Qt's own limit cuts them: the
    // box then keeps its undo history, which a text the validator shortens would clear.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A box being destroyed is no longer a QLineEdit, but still sends its focus out.
        if (qobject_cast<QLineEdit*>(watched) != box_)
            return false;
        if (Avviso::hidesATip(e))
            avviso_.show();
        if (box_->isReadOnly())
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            return static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste) && incollaTagliato(QClipboard::Clipboard);
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            if (!entra(QClipboard::Selection)) {
                box_->deselect();
                return incollaTagliato(QClipboard::Selection);
            }
            return false;
        case QEvent::ContextMenu:
            // A box of a class of its own may have a menu of its own.
            if (box_->metaObject() != &QLineEdit::staticMetaObject)
                return false;
            menu(static_cast<QContextMenuEvent*>(e));
            return true;
        default:
            return false;
        }
    }

private:
    // Whether the clipboard's text fits in place of the selection.
    bool entra(QClipboard::Mode modo) const { return QGuiApplication::clipboard()->text(modo).size() <= spazio(); }
    // The characters a paste may add in place of the selection.
    qsizetype spazio() const
    {
        const qsizetype bound = std::max(qsizetype(allowed_), box_->text().size());
        return bound - (box_->text().size() - box_->selectedText().size());
    }

    // A paste that does not fit, cut to what does, as one step of the undo history (the box
    // starts a step where its cursor moves). False when it fits: Qt's own paste does it.
    bool incollaTagliato(QClipboard::Mode modo)
    {
        const QString appunti = QGuiApplication::clipboard()->text(modo);
        // The bound the paste is cut to: a loaded value longer than the limit is the box's.
        const qsizetype bound = std::max(qsizetype(allowed_), box_->text().size());
        const qsizetype resta = spazio();
        if (appunti.size() <= resta)
            return false;
        QString parte = appunti.left(std::max(resta, qsizetype(0)));
        if (!parte.isEmpty() && parte.back().isHighSurrogate())
            parte.chop(1);
        if (!parte.isEmpty() || box_->hasSelectedText()) {
            incollando_ = true;
            nuovoPasso();
            box_->insert(parte);
            nuovoPasso();
            incollando_ = false;
        }
        avviso_.give(int(bound));
        return true;
    }

    // Moves the cursor away and back, selection and all, which ends the undo history's step.
    void nuovoPasso()
    {
        const int lunga = int(box_->text().size());
        if (lunga == 0)
            return;
        const int cursore = box_->cursorPosition();
        const int inizio = box_->selectionStart();
        const int selezione = int(box_->selectedText().size());
        box_->setCursorPosition(cursore > 0 ? cursore - 1 : cursore + 1);
        if (selezione == 0)
            box_->setCursorPosition(cursore);
        else if (cursore == inizio)
            box_->setSelection(inizio + selezione, -selezione);
        else
            box_->setSelection(inizio, selezione);
    }

    // The box's own menu, its paste command cut as the paste key's.
    void menu(QContextMenuEvent* e)
    {
        QMenu* m = box_->createStandardContextMenu();
        const QString tasto = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* a : m->actions()) {
            if (!a->text().endsWith(tasto))
                continue;
            disconnect(a, &QAction::triggered, box_, nullptr);
            connect(a, &QAction::triggered, box_, [box = box_] {
                auto* limite = dynamic_cast<BoxLimit*>(const_cast<QValidator*>(box->validator()));
                if (!limite || !limite->incollaTagliato(QClipboard::Clipboard))
                    box->paste();
            });
        }
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(e->globalPos());
    }

    QLineEdit* box_;
    int limit_;
    int allowed_;
    QString last_; // the text before the edit being checked
    bool edited_ = false;
    bool rewritten_ = false;
    bool incollando_ = false;
    Avviso avviso_;
};

// A text area's limit, a child of the area. setPlainText() and clear() clear the document's
// undo history, while every edit of the user's is on it: a text with no undo behind it is
// the program's, stands whole and is the new bound when longer than the limit. The characters
// an edit brings past the bound are taken away in the edit's own step of the undo history,
// so that an undo takes the edit back whole, not the cut alone (which the bound would cut
// again).
class AreaLimit : public QObject {
public:
    AreaLimit(QPlainTextEdit* area, int limit) : QObject(area), area_(area), avviso_(area)
    {
        setLimit(limit);
        area->installEventFilter(this);
        connect(area->document(), &QTextDocument::contentsChange, this, [this](int, int, int added) { aggiunti_ = added; });
        connect(area, &QPlainTextEdit::textChanged, this, [this] { check(); });
    }

    int limit() const { return limit_; }
    void setLimit(int limit)
    {
        limit_ = limit;
        allowed_ = std::max(limit, area_->document()->characterCount() - 1);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (qobject_cast<QPlainTextEdit*>(watched) == area_ && Avviso::hidesATip(e))
            avviso_.show();
        return false;
    }

private:
    void check()
    {
        QTextDocument* doc = area_->document();
        const int size = doc->characterCount() - 1; // without the closing paragraph mark
        if (!doc->isUndoAvailable()) {
            allowed_ = std::max(limit_, size);
            avviso_.withdraw();
            return;
        }
        const int excess = size - allowed_;
        if (excess <= 0) {
            if (!tagliando_)
                avviso_.withdraw();
            return;
        }
        // The characters past the bound are the ones just typed or pasted before the cursor.
        const int cursor = area_->textCursor().position();
        QTextCursor cut(doc);
        if (cursor >= excess) {
            cut.setPosition(cursor - excess);
            cut.setPosition(cursor, QTextCursor::KeepAnchor);
        } else {
            cut.setPosition(allowed_);
            cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        // More than a character added at once is a paste (or a drop): the user is told it was cut.
        const bool incollato = aggiunti_ > 1;
        tagliando_ = true;
        cut.joinPreviousEditBlock();
        cut.removeSelectedText();
        cut.endEditBlock();
        tagliando_ = false;
        if (incollato)
            avviso_.give(allowed_);
    }

    QPlainTextEdit* area_;
    int limit_ = 0;
    int allowed_ = 0;
    int aggiunti_ = 0; // the characters the document's last change added
    bool tagliando_ = false;
    Avviso avviso_;
};

AreaLimit* limitOf(const QPlainTextEdit* area)
{
    if (!area)
        return nullptr;
    for (QObject* child : area->children())
        if (auto* limit = dynamic_cast<AreaLimit*>(child))
            return limit;
    return nullptr;
}

BoxLimit* limitOf(const QLineEdit* box)
{
    return box ? const_cast<BoxLimit*>(dynamic_cast<const BoxLimit*>(box->validator())) : nullptr;
}

} // namespace

void setMaxLength(QLineEdit* box, int length)
{
    // Qt's own limit would cut the next setText(): it is never kept.
    if (box->maxLength() != kQtNoLimit)
        box->setMaxLength(kQtNoLimit);
    BoxLimit* limit = limitOf(box);
    if (length <= 0 || length >= kQtNoLimit) {
        if (limit) {
            box->setValidator(nullptr);
            delete limit;
        }
        return;
    }
    if (limit)
        limit->setLimit(length);
    else
        box->setValidator(new BoxLimit(box, length));
}

void rewriteText(QLineEdit* box, const QString& text)
{
    if (BoxLimit* limit = limitOf(box))
        limit->rewrite(text);
    else
        box->setText(text);
}

int maxLength(const QLineEdit* box)
{
    if (const BoxLimit* limit = limitOf(box))
        return limit->limit();
    return box->maxLength();
}

void setMaxLength(QPlainTextEdit* area, int length)
{
    AreaLimit* limit = limitOf(area);
    if (length <= 0 || length >= kQtNoLimit) {
        delete limit;
        return;
    }
    if (limit)
        limit->setLimit(length);
    else
        new AreaLimit(area, length);
}

int maxLength(const QPlainTextEdit* area)
{
    const AreaLimit* limit = limitOf(area);
    return limit ? limit->limit() : 0;
}

} // namespace fx::ui
