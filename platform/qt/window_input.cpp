// The user's input to a window: keys and mouse buttons turned into runtime events, the
// hot keys, entries finished or refused as the focus leaves them (a refused entry holds
// the keys until its word is read), the runtime's own key presses, and the child's close
// box.
#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/qt/controls.h"
#include "platform/qt/keys.h"
#include "platform/qt/mdi_arrange.h"
#include "platform/qt/paste.h"
#include "platform/ui/control_kinds.h"
#include "platform/ui/window.h"
#include "platform/ui/wndproc.h"

namespace rt::qt {

namespace Ctl = ui::Ctl;
using ui::InputEvent;
namespace Event = ui::Event;
namespace Key = ui::Key;

// A text that a number, date or time picture cannot read, or cannot show again once read
// (a number too wide, a date of another century), is refused where it was typed.
bool QtWindow::Acceptable(const ui::ControlDef& d, const std::string& cp1250) {
    auto p = d.picture.empty() ? std::nullopt : rt::parse_picture(d.picture);
    return !p || p->kind == rt::PictureKind::String || rt::entry_value(cp1250, *p).has_value();
}

bool QtWindow::FinishEntry(Control& c) {
    auto* e = qobject_cast<QLineEdit*>(c.w);
    if (!e || e->isReadOnly()) return true;
    QString text = e->text();
    if (text == c.shown) return true;
    std::string cp = ToCp1250(text);
    const ui::ControlDef* d = c.st.def;
    if (d && !Acceptable(*d, cp)) {
        // A window that a box or a newer window just disabled takes the focus from the
        // entry: its text stays for when the window is back.
        if (!blocked_) Refuse(c);
        return false;
    }
    c.shown = text;
    // The control holds the user's text now: whatever the runtime shows next (the value
    // taken, or the old one when it refuses this one) differs from it and is shown.
    c.st.text = cp;
    InputEvent ev = Ev(Event::Accepted, c.st.feq);
    ev.text = cp;
    Deliver(ev);
    return true;
}

bool QtWindow::FinishFocusedEntry() {
    // The entry left for the cancel button is the one in use until Cancel is pressed.
    if (cancel_pending_) {
        Control* entry = Find(cancel_pending_);
        cancel_pending_ = 0;
        return !entry || FinishEntry(*entry);
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !top_ || !top_->isAncestorOf(focus)) return true;
    Control* c = ControlOf(focus);
    if (!c || !ui::KindTraits(c->st.kind).line_entry) return true;
    return FinishEntry(*c);
}

void QtWindow::SettleEntryForCancel() {
    Control* c = nullptr;
    if (refusing_) {
        c = Find(refusing_);
    } else if (cancel_pending_) {
        c = Find(cancel_pending_);
    } else {
        QWidget* focus = QApplication::focusWidget();
        if (focus && top_ && top_->isAncestorOf(focus)) c = ControlOf(focus);
    }
    refusing_ = cancel_pending_ = 0;
    if (!c || !ui::KindTraits(c->st.kind).line_entry) return;
    auto* e = qobject_cast<QLineEdit*>(c->w);
    if (!e || e->isReadOnly() || e->text() == c->shown) return;
    if (c->st.def && !Acceptable(*c->st.def, ToCp1250(e->text()))) {
        // The refused text stays on the screen and counts as a change: the cancel question
        // asks about it, and No leaves it to be mended. Without a text: nothing to tell.
        focus_wanted_ = c->st.feq;
        Deliver(Ev(Event::Rejected, c->st.feq));
    } else {
        FinishEntry(*c);
    }
}

bool QtWindow::PressCancel() {
    Control* c = cancel_button_ ? Find(cancel_button_) : nullptr;
    auto* button = c ? qobject_cast<QPushButton*>(c->w) : nullptr;
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
}

void QtWindow::Refuse(Control& c) {
    auto* e = qobject_cast<QLineEdit*>(c.w);
    const int feq = c.st.feq;
    // The focus stays on the entry, and the user is told why (Rejected with the text).
    // Until that word has been read, keys typed in the window go nowhere: they were meant
    // for where the user looked or clicked, never for the refused text.
    focus_wanted_ = feq;
    if (held_ != feq) {
        ui::Beep();
        held_ = feq;
        held_blocked_ = false;
        InputEvent ev = Ev(Event::Rejected, feq);
        ev.text = ToCp1250(e ? e->text() : FromCp1250(c.st.text));
        Deliver(ev);
    }
    if (e && e->hasFocus()) {
        e->selectAll();
        return;
    }
    refusing_ = feq;
    QTimer::singleShot(0, this, [this, feq] {
        if (refusing_ != feq) return;  // cancelled meanwhile
        Control* self = Find(feq);
        if (self && self->w) {
            self->w->setFocus(Qt::OtherFocusReason);
            if (auto* le = qobject_cast<QLineEdit*>(self->w)) le->selectAll();
        }
        last_selected_ = feq;
        refusing_ = 0;
    });
}

bool QtWindow::AnswersHotKey(const QKeySequence& key) const {
    for (const auto& [feq, c] : ctls_) {
        if (!c.w || c.in_toolbar || !c.w->isVisible() || !c.w->isEnabled()) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c.w)) {
            if (l->buddy()) text = l->text();  // a prompt without a control takes no hot key
        } else if (auto* b = qobject_cast<QAbstractButton*>(c.w)) {
            text = b->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(c.w)) {
            text = g->title();
        } else if (auto* t = qobject_cast<QTabWidget*>(c.w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabEnabled(i) && QKeySequence::mnemonic(t->tabText(i)) == key) return true;
        }
        if (!text.isEmpty() && QKeySequence::mnemonic(text) == key) return true;
    }
    return false;
}

// The toolkit offers Alt with a letter to every widget of the frame's top-level window
// that has it, the frame's menu bar among them, and gives it to one of them by turns. In
// the window the user works in, its own controls' hot keys come first: while the toolkit
// picks, the menu bar sits out when one of this window's controls answers the letter. The
// bar takes part again as soon as the key has been given (RestoreMenuBar).
void QtWindow::SetMenuBarAside(const QKeyEvent& event) {
    if (!parent_area_ || event.modifiers() != Qt::AltModifier) return;
    if (event.key() < Qt::Key_0 || event.key() > Qt::Key_Z) return;
    auto* frame = qobject_cast<QMainWindow*>(parent_area_->window());
    QWidget* bar = frame ? frame->menuWidget() : nullptr;
    if (!bar || !bar->isEnabled()) return;
    if (!AnswersHotKey(QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(event.key())))))
        return;
    bar->setEnabled(false);
    menu_bar_aside_ = bar;
    // Should no widget get the key at all, the bar is back once the key has been handled.
    QTimer::singleShot(0, this, [this] { RestoreMenuBar(); });
}

void QtWindow::RestoreMenuBar() {
    if (!menu_bar_aside_) return;
    QPointer<QWidget> bar = menu_bar_aside_;
    menu_bar_aside_ = nullptr;
    if (bar) bar->setEnabled(true);
}

bool QtWindow::OnKey(QWidget* receiver, QKeyEvent* event, bool shortcut_override) {
    QWidget* focus = QApplication::focusWidget();
    bool first =
        receiver == focus || receiver == pressing_ || (!focus && (receiver == top_ || receiver == client_));
    if (!shortcut_override) RestoreMenuBar();
    if (!first) return false;
    if (held_) {
        // A refused entry's word is on its way: the key is no one's.
        event->accept();
        return true;
    }
    int code = KeyCodeOf(*event);
    Control* c = ControlOf(receiver);
    // The printable character the key types (Š, ć, "/", "-" ...), in CP1250; a control
    // that alerts every such key (Key::Char) gets it whatever the key's code.
    std::string typed;
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QString text = event->text();
        bool printable = !text.isEmpty();
        for (QChar ch : text) printable = printable && ch.isPrint();
        if (printable) {
            typed = ToCp1250(text);
            if (FromCp1250(typed) != text) typed.clear();  // no such character in CP1250
        }
    }
    const bool char_alert = !typed.empty() && HasAlert(c, ui::Key::Char);
    if (!code && !char_alert) return false;
    bool control_alert = HasAlert(c, code) || char_alert;
    bool window_alert = std::find(state_.window_alerts.begin(), state_.window_alerts.end(), code) !=
                        state_.window_alerts.end();
    if (shortcut_override) {
        if (control_alert || window_alert || (code == Key::Escape && cancel_button_)) {
            event->accept();
            return true;
        }
        SetMenuBarAside(*event);
        return false;
    }
    if (blocked_) return true;
    last_key_ = code;
    by_mouse_ = false;
    if (control_alert || window_alert) {
        InputEvent ev = Ev(Event::AlertKey, control_alert ? c->st.feq : 0);
        ev.keycode = code ? code : static_cast<int>(ui::Key::Char);
        ev.keychar = typed;
        Deliver(ev);
        return true;
    }
    if (!code) return false;
    // Escape is Cancel in a window that has one (a form), unless a popup takes it.
    if (code == Key::Escape && cancel_button_ && !QApplication::activePopupWidget() && PressCancel())
        return true;
    if (c && c->st.kind == Ctl::List && ListEdgeKey(*c, code)) return true;
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        int kind = c ? c->st.kind : 0;
        // Enter presses the focused button, as on the desktop the program was made for.
        if (kind == Ctl::Button) {
            auto* button = qobject_cast<QPushButton*>(c->w);
            if (!button || !button->isVisible() || !button->isEnabled()) return false;
            button->click();
            return true;
        }
        if (ui::KindTraits(kind).enter_to_control) return false;
        if (c && ui::KindTraits(kind).line_entry && !FinishEntry(*c)) return true;
        if (Control* b = default_button_ ? Find(default_button_) : nullptr) {
            auto* button = qobject_cast<QPushButton*>(b->w);
            if (button && button->isVisible() && button->isEnabled()) button->click();
            return true;
        }
    }
    return false;
}

// A list shows a page of its rows: a key that would leave the page asks the procedure
// for the rows beyond it. Ctrl+Home and Ctrl+End ask for the first and the last page.
bool QtWindow::ListEdgeKey(Control& c, int code) {
    auto* v = qobject_cast<QTreeView*>(c.w);
    if (!v || !c.model) return false;
    int rows = c.model->rowCount();
    int row = v->currentIndex().isValid() ? v->currentIndex().row() : -1;
    bool first = rows == 0 || row <= 0, last = rows == 0 || row == rows - 1;
    int event = 0;
    switch (code) {
        case Key::Down:
            if (last) event = Event::ScrollDown;
            break;
        case Key::Up:
            if (first) event = Event::ScrollUp;
            break;
        case Key::PageDown:
            if (last) event = Event::PageDown;
            break;
        case Key::PageUp:
            if (first) event = Event::PageUp;
            break;
        case Key::Ctrl | Key::Home: event = Event::ScrollTop; break;
        case Key::Ctrl | Key::End: event = Event::ScrollBottom; break;
        default: break;
    }
    if (!event) return false;
    InputEvent ev = Ev(event, c.st.feq);
    ev.keycode = code;
    Deliver(ev);
    return true;
}

int QtWindow::ColumnAt(const Control& c, QPoint global) const {
    auto* v = qobject_cast<QTreeView*>(c.w);
    if (!v) return 0;
    int x = v->viewport()->mapFromGlobal(global).x();
    int logical = v->header()->logicalIndexAt(x);
    return logical >= 0 ? logical + 1 : 0;
}

bool QtWindow::OnMouse(QWidget* receiver, QMouseEvent* event) {
    if (blocked_) return false;
    Control* c = ControlOf(receiver);
    int code = 0;
    if (event->type() == QEvent::MouseButtonPress) {
        if (event->button() == Qt::LeftButton)
            code = Key::MouseLeft;
        else if (event->button() == Qt::RightButton)
            code = Key::MouseRight;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (event->button() == Qt::LeftButton) code = Key::MouseLeft2;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (event->button() == Qt::RightButton) code = Key::MouseRightUp;
    }
    if (!code) return false;
    QPoint global = event->globalPosition().toPoint();
    if (HasAlert(c, code) || std::find(state_.window_alerts.begin(), state_.window_alerts.end(), code) !=
                                 state_.window_alerts.end()) {
        InputEvent ev = Ev(Event::AlertKey, HasAlert(c, code) ? c->st.feq : 0);
        ev.keycode = code;
        if (c) ev.column = ColumnAt(*c, global);
        Deliver(ev);
        return true;
    }
    if (!c || c->st.kind != Ctl::List) return false;
    auto* v = qobject_cast<QTreeView*>(c->w);
    if (!v || (!v->viewport()->isAncestorOf(receiver) && receiver != v->viewport())) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        by_mouse_ = true;
        last_key_ = code;
        row_changed_in_press_ = false;
    } else if (code == Key::MouseRightUp) {
        QModelIndex index = v->indexAt(v->viewport()->mapFromGlobal(global));
        InputEvent ev = Ev(Event::NewSelection, c->st.feq);
        ev.keycode = code;
        ev.column = ColumnAt(*c, global);
        if (index.isValid()) {
            c->st.selected = index.row() + 1;
            ev.selected = c->st.selected;
        }
        Deliver(ev);
    } else if (code == Key::MouseLeft2) {
        InputEvent ev = Ev(Event::Accepted, c->st.feq);
        ev.keycode = code;
        ev.column = ColumnAt(*c, global);
        Deliver(ev);
        return true;
    }
    return false;
}

bool QtWindow::OnWheel(QWidget* receiver, QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return false;
    // A turn that no widget takes travels up to the parents: it goes through the chain once.
    if (wheel_seen_ == event && wheel_time_ == event->timestamp()) return false;
    wheel_seen_ = event;
    wheel_time_ = event->timestamp();
    Control* c = ControlOf(receiver);
    int feq = c && c->st.kind == Ctl::List ? c->st.feq : 0;
    QPoint g = event->globalPosition().toPoint();
    auto lparam = static_cast<std::intptr_t>((static_cast<std::uint32_t>(g.y() & 0xFFFF) << 16) |
                                             static_cast<std::uint32_t>(g.x() & 0xFFFF));
    bool pass = PassToWidget(feq, ui::WM_MOUSEWHEEL, ui::WheelWParam(ui::MK_CONTROL, event->angleDelta().y()),
                             lparam);
    if (!pass) event->accept();
    return !pass;
}

void QtWindow::OnFocusIn(QWidget* receiver, Qt::FocusReason) {
    Control* c = ControlOf(receiver);
    if (!c || c->in_toolbar) return;
    // Passing through on the way back to a refused entry: the entry stays the one wanted.
    if (refusing_ && c->st.feq != refusing_) return;
    if (ui::TakesFocus(c->st.kind) || c->st.kind == Ctl::Option) focus_wanted_ = c->st.feq;
    DeliverSelected(c->st.feq);
}

void QtWindow::OnFocusOut(QWidget* receiver, Qt::FocusReason reason) {
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    Control* c = ControlOf(receiver);
    if (c && c->st.feq == cancel_button_ && cancel_pending_) {
        // The focus left the cancel button without its press: the entry's text is taken now.
        Control* entry = Find(cancel_pending_);
        cancel_pending_ = 0;
        if (entry && !refusing_) FinishEntry(*entry);
        return;
    }
    if (!c || !ui::KindTraits(c->st.kind).line_entry || refusing_) return;
    // Leaving for the cancel button: its press settles the text (a refused one is dropped).
    if (Control* to = ControlOf(QApplication::focusWidget());
        to && cancel_button_ && to->st.feq == cancel_button_) {
        cancel_pending_ = c->st.feq;
        return;
    }
    FinishEntry(*c);
}

void QtWindow::ListRowChanged(Control& c, int row) {
    if (applying_) return;
    row_changed_in_press_ = true;
    c.st.selected = row + 1;
    InputEvent ev = Ev(Event::NewSelection, c.st.feq);
    ev.selected = c.st.selected;
    ev.keycode = by_mouse_ ? static_cast<int>(Key::MouseLeft) : last_key_;
    Deliver(ev);
}

void QtWindow::OptionClicked(Control& option, int radio_feq) {
    int index = 0;
    for (int feq : order_) {
        Control& r = ctls_[feq];
        if (r.st.parent != option.st.feq || r.st.kind != Ctl::Radio) continue;
        ++index;
        if (feq != radio_feq) continue;
        const ui::ControlDef* d = r.st.def;
        std::string value =
            d && !d->value.empty() ? d->value : ToCp1250(WithoutMnemonic(FromCp1250(r.st.text)));
        option.st.text = value;
        option.st.selected = index;
        InputEvent ev = Ev(Event::Accepted, option.st.feq);
        ev.text = value;
        ev.selected = index;
        Deliver(ev);
        return;
    }
}

void QtWindow::SheetChanged(Control& sheet, int index) {
    UpdateVisibility();
    if (applying_) return;
    Deliver(Ev(Event::TabChanging, sheet.st.feq));
    sheet.st.selected = index + 1;
    InputEvent ev = Ev(Event::NewSelection, sheet.st.feq);
    ev.selected = sheet.st.selected;
    Deliver(ev);
    // The tab change took the focus marks away: the control that has the focus now (the
    // one it kept, or the new tab's) is selected again after it.
    last_selected_ = 0;
    QWidget* focus = QApplication::focusWidget();
    if (focus && top_ && top_->isAncestorOf(focus))
        if (Control* f = ControlOf(focus); f && !f->in_toolbar) DeliverSelected(f->st.feq);
}

void QtWindow::MenuTriggered(Control& c) {
    Deliver(Ev(Event::Accepted, c.st.feq));
    const std::string label = c.st.def ? c.st.def->label : std::string();
    // The standard actions the toolkit carries out itself.
    if (mdi_area_ && EqualLabel(label, "?TILE")) {
        TileChildren(*mdi_area_);
    } else if (mdi_area_ && EqualLabel(label, "?CASCADE")) {
        CascadeChildren(*mdi_area_);
    } else if (mdi_area_ && EqualLabel(label, "?ARRANGE")) {
        ArrangeIcons(*mdi_area_);
    } else if (EqualLabel(label, "?CUT") || EqualLabel(label, "?COPY") || EqualLabel(label, "?PASTE")) {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            if (EqualLabel(label, "?CUT"))
                e->cut();
            else if (EqualLabel(label, "?COPY"))
                e->copy();
            else
                PasteClipboard(e);  // cleaned as the entry's own paste
        } else if (auto* t = qobject_cast<QTextEdit*>(QApplication::focusWidget())) {
            if (EqualLabel(label, "?CUT"))
                t->cut();
            else if (EqualLabel(label, "?COPY"))
                t->copy();
            else
                t->paste();
        }
    } else if (EqualLabel(label, "?EXIT")) {
        CloseRequested();
    }
}


void QtWindow::PressKeys(const std::vector<int>& keys) {
    for (int code : keys) {
        if (!top_) return;
        QWidget* target = top_ ? top_->focusWidget() : nullptr;
        if (!target) target = client_;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        if (!QtKeyOf(code, key, mods)) continue;
        QString text = KeyText(code);
        QPointer<QWidget> guard(target);
        pressing_ = target;
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        if (guard) {
            QKeyEvent release(QEvent::KeyRelease, key, mods, text);
            QApplication::sendEvent(guard, &release);
        }
        pressing_ = nullptr;
    }
}

// Where the style draws a child's close box, in the child's own coordinates (as the
// child lays out its title bar).
QRect QtWindow::CloseBox() const {
    if (!sub_) return {};
    QStyleOptionTitleBar opt;
    opt.initFrom(sub_);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub_->windowFlags();
    opt.titleBarState = sub_->windowState();
    opt.text = sub_->windowTitle();
    QStyle* style = sub_->style();
    const int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &opt, sub_) ? 0 : 4;
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub_) - border;
    opt.rect = QRect(border, border, sub_->width() - 2 * border, height);
    return style->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub_);
}

// A child's close box takes one click, whether the child is the active one or not: the
// toolkit's own handling makes the first click on another child's box only activate it.
bool QtWindow::CloseBoxClicked(QMouseEvent* event) {
    if (!sub_ || event->button() != Qt::LeftButton || sub_->isMaximized() ||
        !(sub_->windowFlags() & Qt::WindowCloseButtonHint))
        return false;
    const bool on = CloseBox().contains(event->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        close_box_pressed_ = on;
        return on;
    }
    if (event->type() != QEvent::MouseButtonRelease || !close_box_pressed_) return false;
    close_box_pressed_ = false;
    if (on) CloseRequested();
    return true;
}

}  // namespace rt::qt
