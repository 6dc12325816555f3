#include "platform/qt/paste.h"

#include "platform/core/text.h"
#include "platform/qt/controls.h"
#include "platform/qt/qt_window.h"

namespace rt::qt {
namespace {

bool Cp1250Has(char32_t cp) {
    const std::string cp1250 = rt::utf8_to_cp1250(QString::fromUcs4(&cp, 1).toStdString());
    return cp1250.size() == 1 && (cp1250[0] != '?' || cp == U'?');
}

// A character a rich text keeps although CP1250 has it not: one of the basic plane (the
// RTF writes \uN of 16 bits) that is a letter, an accent, a digit, punctuation, a symbol
// or a blank, and that the text's font can show.
bool RichTextKeeps(char32_t cp, const std::function<bool(char32_t)>& shows) {
    if (cp > 0xFFFF || cp == 0xFFFC) return false;  // nor an object (image): the RTF keeps none
    switch (QChar::category(cp)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned: return false;
        default: return shows && shows(cp);
    }
}

Pasted CleanRichText(const QString& text, const std::function<bool(char32_t)>& shows) {
    Pasted out;
    // Composed first, so that a letter and its accent are one character where Unicode has one.
    const QList<uint> points = text.normalized(QString::NormalizationForm_C).toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t cp = points[i];
        if (cp == '\r' || cp == '\n' || cp == 0x85 || cp == 0x2029) {
            if (cp == '\r' && i + 1 < points.size() && points[i + 1] == '\n') ++i;
            out.text += QLatin1Char('\n');
        } else if (cp == '\t' || cp == 0x2028) {
            out.text += QChar(cp);
        } else if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            // control characters: dropped, as in every entry
        } else if (Cp1250Has(cp) || RichTextKeeps(cp, shows)) {
            out.text += QString::fromUcs4(&cp, 1);
        } else {
            ++out.left_out;
        }
    }
    return out;
}

}  // namespace

Pasted CleanPaste(const QString& text, PasteRule rule, int room, int width,
                  const std::function<bool(char32_t)>& shows) {
    Pasted out;
    if (rule == PasteRule::RichText) {
        out = CleanRichText(text, shows);
    } else {
        const rt::EntryText t = rt::entry_text(text.toStdString(), rule == PasteRule::Lines);
        out.text = FromCp1250(t.cp1250);
        out.left_out = static_cast<long>(t.left_out);
    }
    if (room >= 0 && out.text.size() > room) {
        out.cut_text = out.text.mid(room);
        out.cut = static_cast<long>(out.cut_text.size());
        out.text.truncate(room);
        out.width = width;
    }
    return out;
}

ui::InputEvent PasteLeftOutEvent(int feq, const Pasted& pasted) {
    ui::InputEvent ev = Ev(ui::Event::PasteLeftOut, feq);
    ev.left_out = pasted.left_out;
    ev.cut = pasted.cut;
    ev.width = pasted.width;
    ev.cut_text = ToCp1250(pasted.cut_text);
    return ev;
}

}  // namespace rt::qt
