// What a paste (keys, menus, tool bars or a drop) puts into a control that takes text, and
// what it leaves out: one cleaning for the one-line entries, the multi-line text boxes and
// the rich texts, so that each keeps what it can store and the user hears of the rest.
#pragma once

#include <QString>
#include <functional>

#include "platform/ui/backend.h"

class QWidget;

namespace rt::qt {

// The kind of text a paste goes into.
enum class PasteRule {
    Line,      // one line of CP1250 text: line breaks and tabs become blanks
    Lines,     // CP1250 text of several lines: line breaks stay, tabs become blanks
    RichText,  // a rich text: line breaks and tabs stay; letters CP1250 has not stay where
               // they are shown (the RTF keeps them as \uN)
};

struct Pasted {
    QString text;       // what goes in
    long left_out = 0;  // characters the control cannot keep, left out
    long cut = 0;       // characters past the room the field had, left out
    QString cut_text;   // those characters
    int width = 0;      // the field's width, when characters were cut
    bool Lost() const { return left_out > 0 || cut > 0; }
};

// The pasted text as the control takes it: control characters (NUL, ESC, DEL, C1) dropped,
// a letter followed by a combining accent composed (c + U+030C is č), characters the
// control cannot keep left out and counted; then cut to `room` characters when `room` is
// not negative (`width` is the field's whole width, for the user's message). For a rich
// text, `shows` tells whether a character that CP1250 has not can be shown and printed.
Pasted CleanPaste(const QString& text, PasteRule rule, int room = -1, int width = 0,
                  const std::function<bool(char32_t)>& shows = {});

// The event that has the window tell the user what a paste into control `feq` left out.
ui::InputEvent PasteLeftOutEvent(int feq, const Pasted& pasted);

// Pastes the clipboard into the control `w` (an entry, a text box or a rich text) with its
// cleaning, as its own Paste does; false when `w` takes no paste.
bool PasteClipboard(QWidget* w);

}  // namespace rt::qt
