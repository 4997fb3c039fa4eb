#pragma once
// The facade's only contact with the UI toolkit: putting a text into a label and wiring a
// button's click. Everything else about the dialogs is finding objects and toggling them.
#include <functional>
#include <string>

namespace eng {
class Object;
}

/// Puts the text into the label on that object (through its registered "text" field).
void SetDialogLabelText(eng::Object& label, const std::string& text);
/// Runs onClick whenever the button on that object is clicked.
void WireDialogButton(eng::Object& button, std::function<void()> onClick);
