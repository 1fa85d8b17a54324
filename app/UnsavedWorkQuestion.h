#pragma once

class QWidget;

// The question put as the window closes while presets hold unsaved edits:
// save them, discard them, or keep the window open. Return answers save,
// Escape cancel.
namespace UnsavedWorkQuestion {

enum class Answer { Save, Discard, Cancel };

Answer ask(QWidget *parent);

} // namespace UnsavedWorkQuestion
