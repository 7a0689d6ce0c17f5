// Helpers that the dialog row kinds share (their sources only).
#pragma once

#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"

class CPU;
class DialogWidget;
class Font;

// The height of the text's bounding rectangle in the font; 0 without a font.
float RowTextHeight(Font* font, String text);
// The text wrapped to the width; the text itself without a font.
String RowWrap(Font* font, String text, float width);
// Plays the current dialog's click sound, when it has one.
void RowClick();
void RowSetColor(Color c);
// Dialog::DrawText of the current dialog.
void RowDrawText(Font* font, String text, ZarnPoint at);
// The value of a row in the clickable colour, ending at the next-panel arrow on the right.
void RowDrawValueAndArrow(DialogWidget* row, String value);
// The button rows' Initialize: the caption wrapped to the full width in the dialog's font, the
// height of the wrapped caption, the hand cursor.
void RowButtonInitialize(DialogWidget* row);
// Detaches a grab from the control that started it: the grabber no longer writes into the
// control's pointer slot and, with kill, ends without calling the control back.
void DetachGrabber(CPU*& slot, bool kill);
