#pragma once

class QDialog;
class QWidget;

// Shared look of the survey side's small windows.
namespace DialogLook {

// Title bar without a close box: the window is left only through its own buttons. Nothing
// moves the window, so Qt centres it over its owner (or the screen) when it first shows.
void noCloseBox(QDialog* dialog);

// Grey while disabled, the normal background once enabled.
void greyWhenDisabled(QWidget* box);
// Grey always: a box that only shows and is never typed in.
void greyAlways(QWidget* box);

} // namespace DialogLook
