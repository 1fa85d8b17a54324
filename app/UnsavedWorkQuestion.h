#pragma once

class QWidget;

// The question put as the window closes while presets hold unsaved edits:
// save them, discard them, or keep the window open. Return answers save,
// Escape cancel. It opens above the tool windows, with the keyboard on
// Save.
namespace UnsavedWorkQuestion {

enum class Answer { Save, Discard, Cancel };

Answer ask(QWidget *parent);

} // namespace UnsavedWorkQuestion
