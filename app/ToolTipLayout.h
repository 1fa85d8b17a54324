#pragma once

#include <QObject>

// Lays out rich-text tooltips by their own line breaks. The toolkit gives a
// rich tooltip word wrap and guesses its width from the font's average
// character, which with the look's fonts breaks lines early; the text is
// then taller than the tip and runs out of its top and bottom. The system's
// rich tooltips all break their lines themselves, so the tip is sized to
// them and wraps nothing. Installed on the application.
class ToolTipLayout : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
